#include "net/net_receive.h"

#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/numfmt.h"
#include "engine/common/screen_state.h"
#include "engine/play_effects.h"
#include "net/messages.h"
#include "net/net_send.h"
#include "net/host_checks.h"
#include "net/net_state.h"
#include "net/players.h"
#include "net/wire.h"
#include "platform/clock.h"
#include "platform/pump.h"

namespace kvt {

namespace {

// A copy: adding a player asks the session again, which replaces the list.
std::vector<SessionPlayer> sessionPlayers() {
  RefreshNetPlayerEnum();
  return netstate.NetPlayerEnum;
}

void readyBMS() {
  if (netgame.ReadyBMS) netgame.ReadyBMS("");
}

void startPlay() {
  if (netgame.StartPlay) netgame.StartPlay();
}

// The host's command of a phase to one player who missed it (its host left
// after telling only some of the others).
void tellAgain(int32_t to, int32_t code) {
  if (netstate.DPObject) netstate.DPObject->Send(netstate.MyPlayerID, to, EncodeBare(code));
}

void systemNotice(const SessionMessage& msg) {
  NetReader r(msg.data);
  int32_t type, unused, id;
  if (!r.I32(type)) return;
  switch (type) {
    case DPSYS_CREATEPLAYERORGROUP:
      if (!r.I32(unused) || !r.I32(id)) return;
      RefreshNetPlayerEnum();
      NetAddPlayer(id, "");
      if (netplay.IsHost) NetSendSync(id);
      return;
    case DPSYS_DESTROYPLAYERORGROUP:
      if (!r.I32(unused) || !r.I32(id)) return;
      if (netgame.MenuVisible && netgame.MenuVisible() && netgame.UpdateUserList) netgame.UpdateUserList();
      RefreshNetPlayerEnum();
      NetRemovePlayer(id);
      if (netstate.DPObject && id == netstate.KnownHostId) {
        netstate.KnownHostId = netstate.DPObject->HostId();
        if (!netstate.InitTaken && !netplay.IsHost) {
          // The host went before its player list reached this machine: the
          // session's own list, in join order, takes its place.
          netstate.InitTaken = true;
          ClearNetPlayers();
          for (const SessionPlayer& e : sessionPlayers()) NetAddPlayer(e.id, e.name);
          const int32_t mine = NetPlayerSlot(netstate.MyPlayerID);
          if (mine >= 0) netplay.MyPlayerIndex = mine;
          DebugLog("Net: the host left before its player list came; the session's list is taken", 0);
          if (netgame.cmdNorm_Click) netgame.cmdNorm_Click();
        } else {
          NetResendOwnState();
        }
      }
      // Whatever screen the host is on, the round must not wait for the
      // player who left.
      if (netplay.IsHost) NetRunPhaseCheck();
      DebugLog("Player is out: " + std::to_string(id), 0);
      return;
    case DPSYS_HOST:
      netplay.IsHost = true;
      netstate.KnownHostId = netstate.MyPlayerID;
      DebugLog("I am host.", 0);
      // The old host may have left in the middle of a check.
      NetRunPhaseCheck();
      return;
    default:
      return;
  }
}

std::string slotText(int32_t slot) { return std::to_string(slot); }

void battleMessage(const SessionMessage& msg) {
  int32_t code;
  if (!MessageCode(msg.data, code)) return;
  const int32_t slot = NetPlayerSlot(msg.from);
  NetPlayer* p = slot >= 0 ? &netplay.NetPlayers[static_cast<size_t>(slot)] : nullptr;
  const bool hostCommand = code == NetMsgInit || code == NetMsgSongReady || code == NetMsgSongStart ||
                           code == NetMsgAllEnd;
  if (hostCommand && (!msg.fromHost || netplay.IsHost)) {
    DebugLog("Net: a host command from player " + std::to_string(msg.from) + ", who is not the host, is ignored", 0);
    return;
  }
  switch (code) {
    case NetMsgInit: {
      InitMsg m;
      if (netstate.InitTaken || !DecodeInit(msg.data, m)) {
        DebugLog("Net: a player list that cannot be taken is ignored", 0);
        return;
      }
      netstate.InitTaken = true;
      DebugLog("Receive: [Init] users:" + std::to_string(m.players.size()), 0);
      // The list replaces the table whole, index included, so every id
      // names its slot in the host's order.
      ClearNetPlayers();
      RefreshNetPlayerEnum();
      // The list was made when the host welcomed this player; the session
      // knows who has come and gone since (their notices may already have
      // been taken), so listed players who are gone are left out and
      // players who came later follow in the order they joined.
      auto inSession = [](int32_t id) {
        for (const SessionPlayer& e : netstate.NetPlayerEnum)
          if (e.id == id) return true;
        return false;
      };
      for (const InitEntry& e : m.players)
        if (inSession(e.id)) NetAddPlayer(e.id, e.name);
      for (const SessionPlayer& e : sessionPlayers()) NetAddPlayer(e.id, e.name);
      const int32_t mine = NetPlayerSlot(netstate.MyPlayerID);
      if (mine >= 0) netplay.MyPlayerIndex = mine;
      screenstate.ScreenMode = m.screenMode;
      if (netgame.cmdNorm_Click) netgame.cmdNorm_Click();
      return;
    }
    case NetMsgCurSong:
    case NetMsgDecideSong: {
      SongMsg m;
      if (!DecodeSong(msg.data, m)) return;
      if (p) {
        p->Genre = m.genre;
        p->Title = m.title;
        p->Artist = m.artist;
        p->PlayLevel = m.playLevel;
        p->Length = m.length;
        p->NoteCount = m.noteCount;
      }
      if (code == NetMsgDecideSong) {
        if (p) DebugLog("Receive [USERDETECTSONG] Command from " + slotText(slot), 0);
        DebugLog("[" + m.genre + "] " + m.title + " / " + m.artist, 0);
        if (p) p->Decided = true;
        if (netplay.IsHost && p && netstate.Phase != NetPhase::Select) tellAgain(msg.from, NetMsgSongReady);
        if (netplay.IsHost) NetChkDecideSong();
      }
      return;
    }
    case NetMsgSongReady:
      // Once per round: a repeat after a host change is not a second load.
      if (!DecodeBare(msg.data) || netstate.Phase != NetPhase::Select) return;
      DebugLog("Receive [READY] Command", 0);
      netplay.NetGameActive = true;
      netstate.Phase = NetPhase::Loading;
      NetUpdateJoinGate();
      readyBMS();
      screenstate.ScreenMode = 2;
      DebugLog("receive ready", 0);
      return;
    case NetMsgStandby:
      if (!DecodeBare(msg.data)) return;
      if (p) DebugLog("Receive [STANDBY] Command from " + slotText(slot), 0);
      if (p) p->Ready = true;
      screenstate.ScreenMode = 2;
      if (netplay.IsHost && p && netstate.Phase == NetPhase::Playing) tellAgain(msg.from, NetMsgSongStart);
      if (netplay.IsHost) NetChkStartSong();
      return;
    case NetMsgSongStart:
      if (!DecodeBare(msg.data) || netstate.Phase != NetPhase::Loading) return;
      DebugLog("Receive [STARTSONG] Command", 0);
      netplay.NetGameActive = true;
      netstate.Phase = NetPhase::Playing;
      screenstate.ScreenMode = 3;
      startPlay();
      return;
    case NetMsgEnd:
      if (!DecodeBare(msg.data)) return;
      if (p) DebugLog("Receive [END] Command from " + slotText(slot), 0);
      if (p) p->Ended = true;
      if (netplay.IsHost && p && netstate.Phase == NetPhase::Select) {
        // The chart is over for everybody else already.
        p->Decided = p->Ready = p->Ended = false;
        tellAgain(msg.from, NetMsgAllEnd);
      }
      if (netplay.IsHost) NetEndSong();
      return;
    case NetMsgAllEnd:
      if (!DecodeBare(msg.data) || netstate.Phase == NetPhase::Select) return;
      DebugLog("Receive [ALL-END] Command", 0);
      netplay.NetGameActive = false;
      netstate.Phase = NetPhase::Select;
      ClearNetRoundFlags();
      return;
    case NetMsgGaugeData: {
      GaugeMsg m;
      if (!DecodeGauge(msg.data, m) || !p) return;
      netplay.NetProgress[static_cast<size_t>(slot)] = m.progress;
      p->Gauge = m.gauge;
      p->JudgePoints = m.judgePoints;
      p->Score = m.score;
      for (size_t i = 0; i < 5; i++) p->JudgeCounts[i] = m.judgeCounts[i];
      DebugLog("NETusr[" + slotText(slot) + "] : " + Format(p->Gauge, "000") + "%" + " , jpts:" +
                   FloatText(p->JudgePoints),
               0);
      return;
    }
    case NetMsgAttack: {
      uint8_t type;
      // Only the five attacks there are.
      if (!DecodeAttack(msg.data, type) || type < 1 || type > 5) return;
      DebugLog("Receive [Attack] Command", 0);
      effects.AttackType = type;
      effects.AttackTime = static_cast<int32_t>(timeGetTime());
      return;
    }
    default:
      return;
  }
}

}  // namespace

void NetReceive() {
  if (!netstate.DPObject) return;
  // The messages waiting now; later ones wait for the next call. A nested
  // call (a load or a play started from here pumps the timer) may take
  // some of them, so each is fetched afresh and the loop stops when none
  // is left.
  size_t n = netstate.DPObject->MessageCount();
  while (n > 0) {
    SessionMessage msg;
    if (!netstate.DPObject || !netstate.DPObject->Receive(msg)) break;
    n--;
    if (msg.from == kSystemSender)
      systemNotice(msg);
    else
      battleMessage(msg);
    NetUpdateJoinGate();
  }
}

}  // namespace kvt
