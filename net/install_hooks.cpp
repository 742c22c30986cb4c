#include "net/install_hooks.h"

#include <string>

#include "app/menu.h"
#include "engine/common/net_play.h"
#include "engine/engine_hooks.h"
#include "game/key_routing.h"
#include "game/song_road.h"
#include "net/host_checks.h"
#include "net/net_send.h"
#include "net/net_session.h"
#include "net/net_state.h"

namespace kvt {

void InstallNetHooks() {
  EngineHooks::Net& h = enginehooks.net;
  h.SendNetMsgGaugeData = SendNetMsgGaugeData;
  h.SendNetMsgEnd = SendNetMsgEnd;
  h.NetEndSong = NetEndSong;
  h.UpdateLocalNetPlayer = UpdateLocalNetPlayer;

  // The song road and the select keys report to the battle.
  roadcalls.SendCurSongData = SendCurSongData;
  roadcalls.NetMsgStandby = SendNetMsgStandby;
  roadcalls.NetChkStartSong = NetChkStartSong;
  routinghooks.SendAttack = SendAttack;

  // The start-up menu hosts and joins.
  menuhooks.HostSession = NetStartHost;
  menuhooks.JoinSession = NetStartJoin;
  menuhooks.NetPlayerCount = NetSessionPlayerCount;
  menuhooks.IsHost = [] { return netplay.IsHost; };
  menuhooks.NetSendPlayerList = [] { NetSendInit(true, 0); };
  menuhooks.EndNetworkPlay = EndNetworkPlay;

  // What the battle's messages start in the game.
  netgame.ReadyBMS = [](const std::string& path) {
    std::string p = path;
    ReadyBMS(p);
  };
  netgame.StartPlay = StartPlay;
  netgame.cmdNorm_Click = [] { frmMenu.cmdNorm_Click(); };
  netgame.MenuVisible = [] { return frmMenu.Visible; };
}

}  // namespace kvt
