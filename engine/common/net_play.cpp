#include "engine/common/net_play.h"

namespace kvt {
NetPlayState netplay;
}  // namespace kvt
