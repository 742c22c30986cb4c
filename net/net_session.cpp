/*
 * Opens, joins and leaves the TCP session, and runs the timer that feeds its messages to
 * NetReceive. InitDP has to come first, and a join also needs a successful ProbeNetSession;
 * NetStartHost and NetStartJoin make these calls in order and then set up the battle state. While
 * netstate holds a session, a second host or join is refused.
 */
#include "net/net_session.h"

#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/settings.h"
#include "net/net_receive.h"
#include "net/players.h"
#include "platform/pump.h"

namespace kvt {

namespace {
// A static inside a function is built at the first call, so the override can be used without
// regard to the start-up order of other globals.
std::function<TcpConfig()>& configOverride() {
  static std::function<TcpConfig()> f;
  return f;
}
}  // namespace

TcpConfig NetConfigFromSettings() {
  // An override replaces the whole configuration; the settings are then not read at all.
  if (configOverride()) return configOverride()();
  TcpConfig c;
  c.joinAddress = settings.NetJoinAddress;
  // The range is tested before the cast, which would otherwise turn 65537 into port 1. A value
  // outside 1 to 65535 falls back to 47624.
  c.port = static_cast<uint16_t>(settings.NetPort >= 1 && settings.NetPort <= 65535 ? settings.NetPort : 47624);
  c.bindAddress = std::string();  // a host is reachable on every address
  return c;
}

void SetNetConfigOverride(std::function<TcpConfig()> config) { configOverride() = std::move(config); }

void InitDP() {
  // TCP is always there; the session is made when hosting or joining.
  netstate.Initialised = true;
}

bool ProbeNetSession() {
  if (!netstate.Initialised) return false;
  // Each probe overwrites the last result, so a failed one also bars NetJoinSession until another
  // succeeds.
  netstate.SessionFound = TcpSession::Probe(NetConfigFromSettings());
  return netstate.SessionFound;
}

bool NetHostSession() {
  if (!netstate.Initialised || netstate.DPObject) return false;
  std::string why;
  auto s = TcpSession::Host(NetConfigFromSettings(), settings.MyName, &why);
  if (!s) {
    netstate.LastError = why;
    DebugLog("network: " + why, 0);
    return false;
  }
  // The id is read before the move, which leaves s empty.
  netstate.MyPlayerID = s->MyId();
  netstate.DPObject = std::move(s);
  return true;
}

bool NetJoinSession() {
  if (!netstate.Initialised || !netstate.SessionFound || netstate.DPObject) return false;
  std::string why;
  auto s = TcpSession::Join(NetConfigFromSettings(), settings.MyName, &why, &netstate.LastRefusal);
  if (!s) {
    netstate.LastError = why;
    DebugLog("network: " + why, 0);
    return false;
  }
  netstate.MyPlayerID = s->MyId();
  netstate.DPObject = std::move(s);
  return true;
}

void NetTimerProc(uintptr_t, uint32_t) { NetReceive(); }

namespace {
// Expects the session to be in place already, since the own id and the host's id come from it.
void startBattle(bool host) {
  netplay.NetworkPlay = true;
  netplay.IsHost = host;
  netstate.Phase = NetPhase::Select;
  netstate.KnownHostId = netstate.DPObject ? netstate.DPObject->HostId() : 0;
  ClearNetPlayers();
  netplay.MyPlayerIndex = 0;
  // The host is the first player of its table from the start, so that
  // players who join before the game starts come after it.
  if (host) NetAddPlayer(netstate.MyPlayerID, settings.MyName);
  // Started last, so that the first NetReceive finds the phase, the host id and the table set.
  SetTimer(kNetTimerWindow, kNetTimerId, kNetTimerPeriodMs, NetTimerProc);
}
}  // namespace

bool NetStartHost() {
  InitDP();
  if (!NetHostSession()) return false;
  startBattle(true);
  return true;
}

bool NetStartJoin() {
  InitDP();
  if (!ProbeNetSession()) {
    netstate.LastError = "no session answers";
    return false;
  }
  if (!NetJoinSession()) return false;
  startBattle(false);
  return true;
}

int32_t NetSessionPlayerCount() {
  if (!netstate.DPObject) return -1;
  return static_cast<int32_t>(netstate.DPObject->Players().size());
}

void EndNetworkPlay() {
  // The timer stops before the session goes, so no further tick is due for a battle being taken
  // down.
  KillTimer(kNetTimerWindow, kNetTimerId);
  netstate.DPObject.reset();
  netstate.MyPlayerID = 0;
  netplay.NetworkPlay = false;
  netplay.IsHost = false;
  netplay.NetGameActive = false;
  ClearNetPlayers();
  // A later host or join starts a battle afresh.
  netstate.InitTaken = false;
  netstate.SessionFound = false;
  netstate.Phase = NetPhase::Select;
}

void SetNetSession(std::unique_ptr<Session> session) {
  netstate.DPObject = std::move(session);
  netstate.MyPlayerID = netstate.DPObject ? netstate.DPObject->MyId() : 0;
  netstate.KnownHostId = netstate.DPObject ? netstate.DPObject->HostId() : 0;
}

// Assigning a fresh NetState destroys the session the old one owned. The calls into the game
// screens and the configuration override are dropped as well and must be put in again before
// further use.
void ResetNet() {
  netstate = NetState{};
  netgame = NetGameCalls{};
  configOverride() = nullptr;
}

}  // namespace kvt
