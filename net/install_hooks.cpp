#include "net/install_hooks.h"

#include "engine/engine_hooks.h"
#include "net/host_checks.h"
#include "net/net_send.h"

namespace kvt {

void InstallNetHooks() {
  EngineHooks::Net& h = enginehooks.net;
  h.SendNetMsgGaugeData = SendNetMsgGaugeData;
  h.SendNetMsgEnd = SendNetMsgEnd;
  h.NetEndSong = NetEndSong;
  h.UpdateLocalNetPlayer = UpdateLocalNetPlayer;
}

}  // namespace kvt
