// The receiving half of the battle. The host's checks it runs are in
// net/host_checks.h.
#pragma once
#include "net/host_checks.h"

namespace kvt {

// Applies the messages waiting at the moment of the call.
void NetReceive();

}  // namespace kvt
