/*
 * Moves a battle round from select to loading to playing and back, each step taken once all
 * counted players have set the flag for it. A check logs its count, leaves if anyone is
 * outstanding, and otherwise sends the command, changes the phase and lets events run. Changing
 * the phase before events run matters: a check called again from there stops at its phase test and
 * sends nothing twice.
 */
#include "net/host_checks.h"

#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/screen_state.h"
#include "net/messages.h"
#include "net/net_state.h"
#include "platform/pump.h"

namespace kvt {

namespace {

void sendAll(int32_t code) {
  if (netstate.DPObject) netstate.DPObject->Send(netstate.MyPlayerID, 0, EncodeBare(code));
}

void clearRoundFlags() {
  for (NetPlayer& p : netplay.NetPlayers) p.Decided = p.Ready = p.Ended = false;
}

void readyBMS() {
  if (netgame.ReadyBMS) netgame.ReadyBMS("");
}

void startPlay() {
  if (netgame.StartPlay) netgame.StartPlay();
}

int32_t countFlags(bool NetPlayer::*flag) {
  int32_t c = 0;
  for (int32_t i = 0; i < netplay.NetPlayerCount; i++)
    if (netplay.NetPlayers[static_cast<size_t>(i)].*flag) c++;
  return c;
}
std::string ratio(int32_t c) { return std::to_string(c) + "/" + std::to_string(netplay.NetPlayerCount); }

}  // namespace

void NetChkDecideSong() {
  // Each check acts once per round, in its own phase.
  if (netstate.Phase != NetPhase::Select) return;
  const int32_t c = countFlags(&NetPlayer::Decided);
  DebugLog("NetChkDecideSong: " + ratio(c), 0);
  // With three of four players decided the round waits. The second test is needed for an empty
  // list, where 0 of 0 would otherwise pass as complete.
  if (c < netplay.NetPlayerCount || netplay.NetPlayerCount <= 0) return;
  sendAll(NetMsgSongReady);
  DebugLog("Send [SONG READY] Command", 0);
  netstate.Phase = NetPhase::Loading;
  NetUpdateJoinGate();
  DoEvents();
  screenstate.ScreenMode = 2;
  readyBMS();
}

void NetChkStartSong() {
  if (netstate.Phase != NetPhase::Loading) return;
  const int32_t c = countFlags(&NetPlayer::Ready);
  DebugLog("NetChkStartSong: " + ratio(c), 0);
  if (c < netplay.NetPlayerCount || netplay.NetPlayerCount <= 0) return;
  sendAll(NetMsgSongStart);
  DebugLog("Send [SONGSTART] Command", 0);
  // The join gate needs no update here: it closed when the round left Select, and Playing keeps it
  // closed.
  netstate.Phase = NetPhase::Playing;
  DoEvents();
  screenstate.ScreenMode = 3;
  netplay.NetGameActive = true;
  startPlay();
}

void NetEndSong() {
  if (netstate.Phase != NetPhase::Playing) return;
  const int32_t c = countFlags(&NetPlayer::Ended);
  DebugLog("NetEndSong: " + ratio(c), 0);
  if (c < netplay.NetPlayerCount || netplay.NetPlayerCount <= 0) return;
  DebugLog("Send [ALL-END] Command", 0);
  sendAll(NetMsgAllEnd);
  // Cleared before events run, so that a decision for the next chart that
  // arrives meanwhile is kept.
  clearRoundFlags();
  netplay.NetGameActive = false;
  // Flags, NetGameActive and phase are all reset before the gate is updated, because it reads all
  // three and would stay shut if one were still old.
  netstate.Phase = NetPhase::Select;
  NetUpdateJoinGate();
  DoEvents();
}

void ClearNetRoundFlags() { clearRoundFlags(); }

void NetRunPhaseCheck() {
  // Only this entry tests for the host. The three checks look at the phase alone, so whoever calls
  // them directly must know that this machine is the host.
  if (!netplay.IsHost) return;
  switch (netstate.Phase) {
    case NetPhase::Select: NetChkDecideSong(); break;
    case NetPhase::Loading: NetChkStartSong(); break;
    case NetPhase::Playing: NetEndSong(); break;
  }
}

void NetUpdateJoinGate() {
  if (!netstate.DPObject) return;
  bool decided = false;
  for (int32_t i = 0; i < netplay.NetPlayerCount; i++)
    if (netplay.NetPlayers[static_cast<size_t>(i)].Decided) decided = true;
  netstate.DPObject->SetJoinsOpen(netstate.Phase == NetPhase::Select && !decided && !netplay.NetGameActive);
}

}  // namespace kvt
