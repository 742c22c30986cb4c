/*
 * Builds this player's messages from the table, the song list and the loaded chart, and passes
 * them to the session. The senders that report a decision, standby or end mark the own row first,
 * so the table already agrees when the message goes out. A host that decides or stands by then
 * runs the matching check itself. The same row flags let NetResendOwnState repeat the reports
 * after a host change.
 */
#include "net/net_send.h"

#include <cmath>

#include "app/library/list_store.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "net/messages.h"
#include "net/host_checks.h"
#include "net/net_state.h"
#include "net/players.h"
#include "platform/clock.h"

namespace kvt {

namespace {

// Null while MyPlayerIndex names no row in use, as with a cleared table, where index 0 is not
// below a count of 0. Callers must test for it.
NetPlayer* ownRecord() {
  int32_t i = netplay.MyPlayerIndex;
  if (i < 0 || i >= netplay.NetPlayerCount) return nullptr;
  return &netplay.NetPlayers[static_cast<size_t>(i)];
}

// Every failing send is passed over.
void send(int32_t to, const std::vector<uint8_t>& msg, int32_t from = 0) {
  if (!netstate.DPObject) return;
  // A from of 0 stands for this player. NetSendSync gives another player's id instead, because the
  // receiver picks the table row by the sender.
  netstate.DPObject->Send(from ? from : netstate.MyPlayerID, to, msg);
}

SongMsg songOf(const NetPlayer& p) {
  SongMsg m;
  m.genre = p.Genre;
  m.title = p.Title;
  m.artist = p.Artist;
  m.playLevel = p.PlayLevel;
  m.length = p.Length;
  m.noteCount = p.NoteCount;
  return m;
}

}  // namespace

namespace {
// The chart under the cursor, as the song messages carry it.
SongMsg currentSong() {
  SongMsg m;
  const int32_t i = library.SongIndex;
  // With no valid song index the texts stay empty and level and length stay 0; the note count is
  // still taken from the loaded chart.
  if (i >= 0 && static_cast<size_t>(i) < library.SongList.size()) {
    const SongRecord& r = library.SongList[static_cast<size_t>(i)];
    m.genre = r.Genre;
    m.title = r.Title;
    m.artist = r.Artist;
    m.playLevel = static_cast<uint8_t>(r.PlayLevel & 0xFF);
    m.length = r.Length;
  }
  // Keeps the low 16 bits as a signed value, so 40000 notes travel as -25536.
  m.noteCount = static_cast<int16_t>(static_cast<uint16_t>(chart.TotalNotes[0] & 0xFFFF));
  return m;
}
}  // namespace

void SendCurSongData(bool decided) {
  if (!netplay.NetworkPlay) return;
  const SongMsg m = currentSong();
  // The own row of the status overlay shows the own chart as the others see it.
  if (NetPlayer* p = ownRecord()) {
    p->Genre = m.genre;
    p->Title = m.title;
    p->Artist = m.artist;
    p->PlayLevel = m.playLevel;
    p->Length = m.length;
    p->NoteCount = m.noteCount;
  }
  if (!decided) {
    send(0, EncodeSong(NetMsgCurSong, m));
    return;
  }
  // Set before NetChkDecideSong below, so that the host's table already shows its own decision
  // when the check runs.
  if (NetPlayer* p = ownRecord()) p->Decided = true;
  send(0, EncodeSong(NetMsgDecideSong, m));
  NetUpdateJoinGate();
  if (netplay.IsHost) NetChkDecideSong();
}

// The ownInit flag changes the log line and nothing else.
void NetSendInit(bool ownInit, int32_t toPlayer) {
  DebugLog(std::string("[Net:SendInit]") + (ownInit ? " (own-init)" : "") + " to " + std::to_string(toPlayer), 0);
  RefreshNetPlayerEnum();
  InitMsg m;
  // A copy: each add asks the session again, which replaces the list.
  const std::vector<SessionPlayer> players = netstate.NetPlayerEnum;
  for (const SessionPlayer& e : players) {
    if (m.players.size() >= static_cast<size_t>(kMaxNetPlayers)) break;
    m.players.push_back({e.id, e.name});
    // Players already in the table keep their row and its data, since NetAddPlayer returns early
    // for a known id.
    NetAddPlayer(e.id, e.name);
  }
  const int32_t mine = NetPlayerSlot(netstate.MyPlayerID);
  if (mine >= 0) netplay.MyPlayerIndex = mine;
  m.screenMode = screenstate.ScreenMode;
  send(toPlayer, EncodeInit(m));
}

// The player list must go first: the newcomer drops chart data from a sender who has no row yet,
// and the list is what gives it the rows.
void NetSendSync(int32_t playerId) {
  InitMsg m;
  for (int32_t i = 0; i < netplay.NetPlayerCount; i++) {
    const NetPlayer& p = netplay.NetPlayers[static_cast<size_t>(i)];
    m.players.push_back({p.DPID, p.Name});
  }
  m.screenMode = screenstate.ScreenMode;
  send(playerId, EncodeInit(m));
  for (int32_t i = 0; i < netplay.NetPlayerCount; i++) {
    const NetPlayer& p = netplay.NetPlayers[static_cast<size_t>(i)];
    // The code carries the state too: a decide message marks that player as decided in the
    // newcomer's table.
    send(playerId, EncodeSong(p.Decided ? NetMsgDecideSong : NetMsgCurSong, songOf(p)), p.DPID);
  }
}

// A draw of 0.125 gives 0.5, which rounds to 0 and so type 1; 0.375 gives 1.5, rounded to 2, type
// 3; 0.9 gives 3.6, type 5. Types 1 and 5 each cover half as wide a range of draws as the three
// between them.
int32_t AttackTypeForDraw(double draw) { return static_cast<int32_t>(std::nearbyint(draw * 4.0)) + 1; }

void SendAttack(int32_t slot) {
  if (slot < 0 || slot >= netplay.NetPlayerCount) return;
  const NetPlayer& p = netplay.NetPlayers[static_cast<size_t>(slot)];
  const int32_t type = AttackTypeForDraw(rnd());
  send(p.DPID, EncodeAttack(static_cast<uint8_t>(type)));
  ShowMessage("ATTACK! to " + std::to_string(slot) + ":" + p.Name);
}

void SendNetMsgGaugeData(int32_t progress, uint8_t gauge, float judgePoints, float score,
                         const int32_t judgeCounts[5]) {
  GaugeMsg m;
  m.progress = static_cast<uint8_t>(progress & 0xFF);
  m.gauge = gauge;
  m.judgePoints = judgePoints;
  m.score = score;
  for (size_t i = 0; i < 5; i++)
    m.judgeCounts[i] = static_cast<int16_t>(static_cast<uint16_t>(judgeCounts[i] & 0xFFFF));
  send(0, EncodeGauge(m));
}

void SendNetMsgEnd() {
  if (NetPlayer* p = ownRecord()) p->Ended = true;
  send(0, EncodeBare(NetMsgEnd));
}

void SendNetMsgStandby() {
  if (NetPlayer* p = ownRecord()) p->Ready = true;
  send(0, EncodeBare(NetMsgStandby));
  if (netplay.IsHost) NetChkStartSong();
}

// Goes by the flags of the own row and sends in the order of a round: decision, standby, end. The
// flags are left set, and nothing is sent before the own row exists.
void NetResendOwnState() {
  const NetPlayer* p = ownRecord();
  if (!p) return;
  if (p->Decided) send(0, EncodeSong(NetMsgDecideSong, currentSong()));
  if (p->Ready) send(0, EncodeBare(NetMsgStandby));
  if (p->Ended) send(0, EncodeBare(NetMsgEnd));
}

// Changes the local table only; the others learn these values from SendNetMsgGaugeData.
void UpdateLocalNetPlayer(uint8_t gauge, float judgePoints, float score) {
  NetPlayer* p = ownRecord();
  if (!p) return;
  p->Gauge = gauge;
  p->JudgePoints = judgePoints;
  p->Score = score;
}

}  // namespace kvt
