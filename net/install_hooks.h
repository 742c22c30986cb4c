// Puts the network battle's senders into the hooks of the layers below it
// (the chart engine's status and end messages). Every program calls it once
// at start.
#pragma once

namespace kvt {

void InstallNetHooks();

}  // namespace kvt
