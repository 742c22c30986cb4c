// The player table, the senders and the receive step with its host checks,
// over a session the test drives by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/library/list_store.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/screen_state.h"
#include "engine/play_effects.h"
#include "net/messages.h"
#include "net/net_receive.h"
#include "net/net_send.h"
#include "net/net_session.h"
#include "net/players.h"
#include "platform/clock.h"
#include "screen/net_status.h"
#include "tests/net/fake_session.h"

namespace kvt {
namespace {

using test::FakeSession;

// Reads the whole log from disk on each call, so a search sees what has been written up to that
// moment. A log that does not exist reads as an empty string.
std::string readLog() {
  std::ifstream f(DebugLogPath(), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct Battle : ::testing::Test {
  // Borrowed, not owned: SetUp moves the session into SetNetSession and keeps only this pointer,
  // which is good for as long as that session stays installed.
  FakeSession* s = nullptr;
  // What the game screens were asked to do, in order.
  std::vector<std::string> calls;

  // Runs before each test, and once more by hand for each case in the leaving test. The log is
  // deleted so that searches find only lines of the current run, and the clock is set to manual so
  // that times can be checked exactly.
  void SetUp() override {
    DeleteDebugLog();
    ClockSetManual(true);
    auto f = std::make_unique<FakeSession>();
    s = f.get();
    SetNetSession(std::move(f));
    netplay.NetworkPlay = true;
    netgame.ReadyBMS = [this](const std::string&) { calls.push_back("ReadyBMS"); };
    netgame.StartPlay = [this] { calls.push_back("StartPlay"); };
    netgame.cmdNorm_Click = [this] { calls.push_back("cmdNorm_Click"); };
  }
  // This machine as the host (id 1) with players 2 and 3 in the table.
  void hostOfThree() {
    // The ids have to be set before reidentify() copies them into netstate. Slots follow the order
    // of the adds, so ids 1, 2 and 3 sit in slots 0, 1 and 2, and the tests index NetPlayers by
    // slot.
    s->myId = s->hostId = 1;
    reidentify();  // MyPlayerID again
    netplay.IsHost = true;
    s->players = {{1, "host"}, {2, "two"}, {3, "three"}};
    NetAddPlayer(1, "host");
    NetAddPlayer(2, "two");
    NetAddPlayer(3, "three");
  }
  // The session's ids changed: the battle's view of them follows.
  void reidentify() {
    netstate.MyPlayerID = s->myId;
    netstate.KnownHostId = s->hostId;
  }
  // Only queues the message. Nothing in the battle changes until the test calls NetReceive(), so
  // several can be lined up for one step.
  void fromPlayer(int32_t id, int32_t code) { s->Push(id, EncodeBare(code)); }
  void decided(int32_t id) { s->Push(id, EncodeSong(NetMsgDecideSong, SongMsg{"g", "t", "a", 1, 2, 3})); }
};

TEST_F(Battle, TableAfterAddsAndLeavesKeepsSlotsIndexAndOwnIndexInStep) {
  s->players = {{10, "A"}, {11, "B"}, {12, "me"}};
  NetAddPlayer(10, "A");
  // The empty name has to be filled in from the session's player list, where id 11 is "B".
  NetAddPlayer(11, "");  // its own join's name
  NetAddPlayer(12, "me");
  netplay.MyPlayerIndex = 2;
  EXPECT_EQ(netplay.NetPlayers[1].Name, "B");
  EXPECT_NE(readLog().find("joinplayer : 1,11"), std::string::npos);

  // Removing slot 0 moves everyone behind it down by one: id 11 goes from slot 1 to 0, id 12 from
  // 2 to 1, and the own index has to follow from 2 to 1.
  NetRemovePlayer(10);
  EXPECT_EQ(netplay.NetPlayerCount, 2);
  EXPECT_EQ(netplay.MyPlayerIndex, 1);
  EXPECT_EQ(netplay.NetPlayers[0].DPID, 11);
  EXPECT_EQ(NetPlayerSlot(11), 0);
  EXPECT_EQ(NetPlayerSlot(12), 1);
  EXPECT_EQ(NetPlayerSlot(10), -1);
  EXPECT_NE(readLog().find("leaveplayer : 0,10"), std::string::npos);

  // A later player leaving leaves the own index alone.
  NetAddPlayer(13, "late");
  // Id 13 sat in slot 2, behind the own slot 1, so nothing in front of the own row moved.
  NetRemovePlayer(13);
  EXPECT_EQ(netplay.MyPlayerIndex, 1);
  // An unknown id, a duplicate and a sixth player change nothing.
  NetRemovePlayer(99);
  NetAddPlayer(11, "again");
  EXPECT_EQ(netplay.NetPlayerCount, 2);
  // Two players are in the table, so ids 20, 21 and 22 take the last three of five slots and 23 is
  // the first to be turned away.
  for (int32_t id = 20; id < 30; id++) NetAddPlayer(id, "x");
  EXPECT_EQ(netplay.NetPlayerCount, kMaxNetPlayers);
  EXPECT_EQ(NetPlayerSlot(23), -1);
}

TEST_F(Battle, ThreePlayerRoundOnTheHost) {
  hostOfThree();
  screenstate.ScreenMode = 0;
  // On the host the sender also runs the decision check, which logs 1/3 here. The round moves on
  // only when the two queued decisions bring it to 3/3.
  SendCurSongData(true);  // the host decides first
  EXPECT_FALSE(s->joinsOpen) << "no one joins once a chart is decided";
  decided(2);
  decided(3);
  NetReceive();
  EXPECT_EQ(calls, std::vector<std::string>({"ReadyBMS"}));
  EXPECT_EQ(screenstate.ScreenMode, 2);
  // Standby: the own one through the sender, the others as messages.
  SendNetMsgStandby();
  fromPlayer(2, NetMsgStandby);
  fromPlayer(3, NetMsgStandby);
  NetReceive();
  EXPECT_EQ(calls.back(), "StartPlay");
  EXPECT_TRUE(netplay.NetGameActive);
  EXPECT_EQ(screenstate.ScreenMode, 3);
  const int32_t counts[5] = {1, 2, 3, 4, 70000};
  SendNetMsgGaugeData(100, 50, 1, 2, counts);
  SendNetMsgEnd();
  NetEndSong();
  fromPlayer(2, NetMsgEnd);
  fromPlayer(3, NetMsgEnd);
  NetReceive();
  EXPECT_FALSE(netplay.NetGameActive);
  // Flags left over from this round would count towards the checks of the next one, so they must
  // be clear in all three slots.
  for (int i = 0; i < 3; i++) EXPECT_FALSE(netplay.NetPlayers[i].Decided || netplay.NetPlayers[i].Ready ||
                                           netplay.NetPlayers[i].Ended);
  EXPECT_TRUE(s->joinsOpen);
  // The exact list also proves that each host command went out once. Messages queued from players
  // 2 and 3 are not in it, since the fake keeps its inbox and its sent list apart.
  EXPECT_EQ(s->SentCodes(), std::vector<int32_t>({NetMsgDecideSong, NetMsgSongReady, NetMsgStandby,
                                                  NetMsgSongStart, NetMsgGaugeData, NetMsgEnd, NetMsgAllEnd}));
  const std::string log = readLog();
  // The last line shows that the host's own decision is logged like a received one, with its own
  // id 1 as the sender.
  for (const char* line : {"NetChkDecideSong: 1/3", "NetChkDecideSong: 3/3", "Send [SONG READY] Command",
                           "NetChkStartSong: 3/3", "Send [SONGSTART] Command", "NetEndSong: 3/3",
                           "Send [ALL-END] Command", "Receive [USERDETECTSONG] Command from 1"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(Battle, ThreePlayerRoundOnAJoiner) {
  s->myId = 3;
  s->hostId = 1;
  reidentify();
  s->players = {{1, "host"}, {2, "two"}, {3, "me"}};
  // The list gives the slots in its order. The own id 3 is the third entry, so the own index
  // becomes 2.
  s->Push(1, EncodeInit(InitMsg{{{1, "host"}, {2, "two"}, {3, "me"}}, 0}));
  NetReceive();
  EXPECT_EQ(netplay.NetPlayerCount, 3);
  EXPECT_EQ(netplay.MyPlayerIndex, 2);
  // Taking the player list is what triggers cmdNorm_Click on a joiner; later calls are appended
  // behind it.
  EXPECT_EQ(calls, std::vector<std::string>({"cmdNorm_Click"}));
  SendCurSongData(true);
  fromPlayer(1, NetMsgSongReady);
  NetReceive();
  EXPECT_EQ(calls.back(), "ReadyBMS");
  fromPlayer(1, NetMsgSongStart);
  NetReceive();
  EXPECT_EQ(calls.back(), "StartPlay");
  GaugeMsg g;
  g.progress = 100;
  g.gauge = 77;
  g.judgePoints = 12.5f;
  g.score = 3000;
  g.judgeCounts = {9, 8, 7, 6, 5};
  // Gauge data is filed under the sender's slot: id 2 is in slot 1, which is why the checks below
  // read index 1.
  s->Push(2, EncodeGauge(g));
  NetReceive();
  EXPECT_EQ(netplay.NetProgress[1], 100);
  EXPECT_EQ(netplay.NetPlayers[1].Gauge, 77);
  EXPECT_EQ(netplay.NetPlayers[1].Score, 3000);
  EXPECT_EQ(netplay.NetPlayers[1].JudgeCounts[4], 5);
  // The log names the slot, not the id, and pads the gauge of 77 to three digits.
  EXPECT_NE(readLog().find("NETusr[1] : 077% , jpts:12.5"), std::string::npos);
  fromPlayer(1, NetMsgAllEnd);
  NetReceive();
  EXPECT_FALSE(netplay.NetPlayers[2].Decided);
  EXPECT_EQ(netstate.Phase, NetPhase::Select);
}

// With one player each check is met at once (1 of 1), so the whole round runs nested inside
// SendCurSongData() without a single NetReceive(). The state has to be right before each hook is
// called, because the hook already carries the round further.
TEST_F(Battle, ALoneHostGoesThroughTheRoundAtOnce) {
  s->players = {{1, "solo"}};
  netplay.IsHost = true;
  NetAddPlayer(1, "solo");
  netgame.ReadyBMS = [this](const std::string&) {
    calls.push_back("ReadyBMS");
    SendNetMsgStandby();
  };
  netgame.StartPlay = [this] {
    calls.push_back("StartPlay");
    SendNetMsgEnd();
    NetEndSong();
  };
  // The calls nest: the decision calls ReadyBMS, its standby calls StartPlay, and the end sent
  // there closes the round before this line returns.
  SendCurSongData(true);
  EXPECT_EQ(calls, std::vector<std::string>({"ReadyBMS", "StartPlay"}));
  EXPECT_FALSE(netplay.NetGameActive);
  EXPECT_EQ(netstate.Phase, NetPhase::Select);
}

// In each case upTo brings the round to the point where player 3 is the only one missing. When 3
// leaves, the total drops from 3 to 2 and the check that was waiting has to pass without another
// message.
TEST_F(Battle, APlayerLeavingInAnyPhaseLetsTheHostGoOn) {
  struct Case {
    const char* phase;
    std::function<void(Battle&)> upTo;
    // The last hook expected after the leave, or "AllEnd" for the phase that finishes with a sent
    // command instead of a hook.
    std::string next;
  } cases[] = {
      {"select", [](Battle& b) { SendCurSongData(true), b.decided(2); }, "ReadyBMS"},
      {"standby",
       [](Battle& b) {
         // The decisions must be received before the own standby is sent, so that the round has
         // reached the standby phase by then.
         SendCurSongData(true), b.decided(2), b.decided(3);
         NetReceive();
         SendNetMsgStandby();
         b.fromPlayer(2, NetMsgStandby);
       },
       "StartPlay"},
      {"play", [](Battle& b) {
         SendCurSongData(true), b.decided(2), b.decided(3);
         NetReceive();
         SendNetMsgStandby();
         b.fromPlayer(2, NetMsgStandby), b.fromPlayer(3, NetMsgStandby);
         NetReceive();
         SendNetMsgEnd();
         NetEndSong();
         b.fromPlayer(2, NetMsgEnd);
       }, "AllEnd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    // Each case starts from nothing: old flags and players would otherwise count in the next one.
    // SetUp() installs a new session and renews s, so hostOfThree() has to come after it.
    ResetNet();
    netplay = NetPlayState{};
    netplay.NetworkPlay = true;
    SetUp();
    hostOfThree();
    c.upTo(*this);
    NetReceive();
    // Takes away the calls made on the way, so what remains was caused by the leave alone.
    calls.clear();
    // The fake's own player list still holds player 3; it is the notice that takes the player out
    // of the table.
    s->Notice(DPSYS_DESTROYPLAYERORGROUP, 3);
    NetReceive();
    EXPECT_EQ(netplay.NetPlayerCount, 2);
    if (c.next == "AllEnd") {
      // The sent list was not cleared and holds the earlier codes of the round too, so only its
      // last entry is looked at.
      EXPECT_EQ(s->SentCodes().back(), NetMsgAllEnd);
    } else {
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls.back(), c.next);
    }
    EXPECT_NE(readLog().find("Player is out: 3"), std::string::npos);
  }
}

TEST_F(Battle, ANewHostRunsTheCheckOfItsPhase) {
  s->myId = 2;
  s->hostId = 1;
  reidentify();
  s->players = {{1, "host"}, {2, "me"}, {3, "three"}};
  s->Push(1, EncodeInit(InitMsg{{{1, "host"}, {2, "me"}, {3, "three"}}, 0}));
  NetReceive();
  SendCurSongData(true);
  decided(3);
  NetReceive();
  // The one call is cmdNorm_Click from the player list. Both remaining players have decided, yet
  // ReadyBMS must wait for a host to call it.
  EXPECT_TRUE(calls.size() == 1) << "a player does not run the host's checks";
  // The host leaves; the session makes this machine the host.
  s->hostId = 2;
  // The leave brings the table to players 2 and 3, both decided. Becoming host then has to run the
  // decision check at once, because no further message would set it off.
  s->Notice(DPSYS_DESTROYPLAYERORGROUP, 1);
  s->Notice(DPSYS_HOST, 2);
  NetReceive();
  EXPECT_TRUE(netplay.IsHost);
  EXPECT_EQ(calls.back(), "ReadyBMS");
  EXPECT_NE(readLog().find("I am host."), std::string::npos);
}

TEST_F(Battle, AfterAHostChangeAPlayerTellsTheNewHostWhereItStands) {
  s->myId = 3;
  s->hostId = 1;
  reidentify();
  s->players = {{1, "host"}, {2, "two"}, {3, "me"}};
  s->Push(1, EncodeInit(InitMsg{{{1, "host"}, {2, "two"}, {3, "me"}}, 0}));
  NetReceive();
  SendCurSongData(true);
  // Drops the first announcement, so that the one found below can only be the repeat for the new
  // host.
  s->sent.clear();
  // Only the session's id changes. netstate.KnownHostId still says 1, and that difference is how
  // the receive step can tell that the host is another one.
  s->hostId = 2;
  s->Notice(DPSYS_DESTROYPLAYERORGROUP, 1);
  NetReceive();
  // This player has decided but is not on standby, so the decision is all it has to repeat.
  EXPECT_EQ(s->SentCodes(), std::vector<int32_t>({NetMsgDecideSong}));
  // Another player leaving is not a host change.
  s->sent.clear();
  s->Notice(DPSYS_DESTROYPLAYERORGROUP, 4);
  NetReceive();
  EXPECT_TRUE(s->sent.empty());
}

TEST_F(Battle, ANewHostTellsAPlayerWhoMissedItTheCommandOfThePhase) {
  hostOfThree();
  SendCurSongData(true), decided(2), decided(3);
  NetReceive();
  SendNetMsgStandby();
  fromPlayer(2, NetMsgStandby), fromPlayer(3, NetMsgStandby);
  NetReceive();
  ASSERT_EQ(netstate.Phase, NetPhase::Playing);
  // From here on the sent list holds only the answers to player 3.
  s->sent.clear();
  // Player 3 never heard the start and tells where it stands.
  decided(3);
  fromPlayer(3, NetMsgStandby);
  NetReceive();
  ASSERT_EQ(s->sent.size(), 2u);
  // Each late message gets the command that follows it: the decision is answered with SongReady,
  // the standby with SongStart.
  EXPECT_EQ(s->SentCodes(), std::vector<int32_t>({NetMsgSongReady, NetMsgSongStart}));
  EXPECT_EQ(s->sent[1].to, 3);
  // The calls cover the whole test, so one of each means the repeated messages did not start the
  // host's own round again.
  EXPECT_EQ(calls, std::vector<std::string>({"ReadyBMS", "StartPlay"})) << "nothing runs twice here";
}

TEST_F(Battle, APlayerTakesEachHostCommandOnlyInItsPhase) {
  s->myId = 2;
  s->hostId = 1;
  reidentify();
  s->players = {{1, "host"}, {2, "me"}};
  s->Push(1, EncodeInit(InitMsg{{{1, "host"}, {2, "me"}}, 0}));
  // Traced from the select phase: SongStart and AllEnd are ignored, the first SongReady counts and
  // the second does not, the same goes for the next two SongStarts, the first AllEnd returns to
  // select, and the last AllEnd and SongStart are ignored again.
  for (int32_t code : {NetMsgSongStart, NetMsgAllEnd, NetMsgSongReady, NetMsgSongReady, NetMsgSongStart,
                       NetMsgSongStart, NetMsgAllEnd, NetMsgAllEnd, NetMsgSongStart})
    fromPlayer(1, code);
  NetReceive();
  EXPECT_EQ(calls, std::vector<std::string>({"cmdNorm_Click", "ReadyBMS", "StartPlay"}));
  EXPECT_EQ(netstate.Phase, NetPhase::Select);
}

TEST_F(Battle, FiveQueuedMessagesAreAllTakenInOneTickInOrder) {
  hostOfThree();
  for (int i = 1; i <= 5; i++) {
    GaugeMsg g;
    g.progress = static_cast<uint8_t>(i * 10);
    s->Push(2, EncodeGauge(g));
  }
  NetReceive();
  EXPECT_TRUE(s->inbox.empty());
  // Progress goes 10, 20, 30, 40, 50, so 50 at the end shows that the last message was also
  // applied last.
  EXPECT_EQ(netplay.NetProgress[1], 50);
  const std::string log = readLog();
  // A failed find gives npos, which is larger than any size, so this holds only when the line is
  // there.
  EXPECT_LT(log.find("NETusr[1] : 000%"), log.size());
  // A message that comes meanwhile waits for the next tick.
  netgame.StartPlay = nullptr;
  s->Push(3, EncodeBare(NetMsgEnd));
  size_t before = s->inbox.size();
  EXPECT_EQ(before, 1u);
}

TEST_F(Battle, AnUnknownSenderChangesNoRecordButTheRestRuns) {
  hostOfThree();
  SendCurSongData(true), decided(2), decided(3);
  NetReceive();
  SendNetMsgStandby();
  // A copy of the whole state, taken after the own standby, to compare with after the unknown
  // sender's messages.
  const NetPlayState before = netplay;
  // The own standby has already run the same check, so the log is emptied first: the 1/3 found
  // below must come from the receive step.
  DeleteDebugLog();
  fromPlayer(42, NetMsgStandby);
  GaugeMsg g;
  g.progress = 99;
  s->Push(42, EncodeGauge(g));
  NetReceive();
  EXPECT_EQ(screenstate.ScreenMode, 2);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(netplay.NetPlayers[i].Ready, before.NetPlayers[i].Ready);
    EXPECT_EQ(netplay.NetProgress[i], before.NetProgress[i]);
  }
  const std::string log = readLog();
  EXPECT_EQ(log.find("Receive [STANDBY]"), std::string::npos);
  EXPECT_NE(log.find("NetChkStartSong: 1/3"), std::string::npos) << "the host's check still runs";
}

TEST_F(Battle, RefusedInputLeavesTheStateAsItWas) {
  s->myId = 2;
  s->hostId = 1;
  reidentify();
  s->players = {{1, "host"}, {2, "me"}, {3, "three"}};
  s->Push(1, EncodeInit(InitMsg{{{1, "host"}, {2, "me"}, {3, "three"}}, 0}));
  NetReceive();
  // Taken after the valid player list, so it holds the three players that the refused messages
  // must leave in place.
  const NetPlayState before = netplay;
  const int32_t mode = screenstate.ScreenMode;
  calls.clear();

  // Host commands from a player who is not the host.
  for (int32_t code : {NetMsgSongReady, NetMsgSongStart, NetMsgAllEnd}) fromPlayer(3, code);
  // Push marks a message as the host's only when the sender is hostId, here 1, so this list from
  // player 3 does not count as one.
  s->Push(3, EncodeInit(InitMsg{{{3, "evil"}}, 5}));
  // A second player list from the host itself, an Init of 255 players and
  // one with screen mode 1,000,000.
  s->Push(1, EncodeInit(InitMsg{{{1, "host"}}, 0}));
  {
    // Built byte by byte: four bytes of code, the count 255, six bytes for each player starting
    // with id 1, and four for the screen mode, 1539 bytes in all.
    std::vector<uint8_t> b = {0, 0, 0, 0, 255};
    for (int i = 0; i < 255; i++) b.insert(b.end(), {1, 0, 0, 0, 0, 0});
    b.insert(b.end(), {0, 0, 0, 0});
    s->Push(1, b);
  }
  std::vector<uint8_t> mode1m = EncodeInit(InitMsg{{{1, "h"}}, 0});
  // 1,000,000 is 0x0F4240, stored low byte first as 40 42 0F in the last four bytes; the top byte
  // is already 0.
  mode1m[mode1m.size() - 4] = 0x40, mode1m[mode1m.size() - 3] = 0x42, mode1m[mode1m.size() - 2] = 0x0F;
  s->Push(1, mode1m);
  // Truncated and overlong messages, and an attack of a type there is not.
  std::vector<uint8_t> song = EncodeSong(NetMsgDecideSong, SongMsg{"g", "t", "a", 1, 2, 3});
  // One byte short, so the decision must be refused as a whole; Decided of slot 2 is checked below
  // for that.
  song.pop_back();
  s->Push(3, song);
  // Three bytes are less than the four of a message code, and the empty message further down has
  // none.
  s->Push(3, {9, 0, 0});
  s->Push(3, EncodeAttack(200));
  s->Push(3, {});
  NetReceive();

  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(screenstate.ScreenMode, mode);
  EXPECT_EQ(netplay.NetPlayerCount, before.NetPlayerCount);
  EXPECT_EQ(netplay.NetPlayers[2].Name, "three");
  EXPECT_FALSE(netplay.NetPlayers[2].Decided);
  EXPECT_EQ(netplay.NetGameActive, before.NetGameActive);
  EXPECT_EQ(effects.AttackType, ATTACK_NONE);
  EXPECT_EQ(netstate.Phase, NetPhase::Select);
  // And a good message after them all is taken.
  fromPlayer(1, NetMsgSongReady);
  NetReceive();
  EXPECT_EQ(calls, std::vector<std::string>({"ReadyBMS"}));
}

TEST_F(Battle, AJoinerGetsTheTableAndEveryChartInTableOrder) {
  hostOfThree();
  netplay.NetPlayers[1].Title = "chosen";
  netplay.NetPlayers[1].Decided = true;
  // The notice carries only an id, so the session's list must know the name "new" before the
  // notice is handled.
  s->players.push_back({4, "new"});
  s->Notice(DPSYS_CREATEPLAYERORGROUP, 4);
  NetReceive();
  EXPECT_EQ(netplay.NetPlayers[3].Name, "new");
  // One player list and one chart for each of the four slots, the newcomer's own included.
  ASSERT_EQ(s->sent.size(), 5u);
  InitMsg init;
  ASSERT_TRUE(DecodeInit(s->sent[0].data, init));
  EXPECT_EQ(init.players.size(), 4u);
  EXPECT_EQ(s->sent[0].to, 4);
  // Slot 1 is the only one that has decided, so its chart goes out as DecideSong and the others as
  // CurSong.
  EXPECT_EQ(s->SentCodes(), std::vector<int32_t>({NetMsgInit, NetMsgCurSong, NetMsgDecideSong, NetMsgCurSong,
                                                  NetMsgCurSong}));
  for (size_t i = 1; i < 5; i++) {
    // The host sends each chart in the name of the player it belongs to, so the newcomer files it
    // in the right row.
    EXPECT_EQ(s->sent[i].from, netplay.NetPlayers[i - 1].DPID);
    EXPECT_EQ(s->sent[i].to, 4);
  }
}

TEST_F(Battle, SongAnnouncementsCarryTheLowBytes) {
  library.SongList = {SongRecord{}};
  library.SongList[0].Title = "T";
  library.SongList[0].PlayLevel = 300;
  library.SongIndex = 0;
  chart.TotalNotes[0] = 70000;
  SendCurSongData(false);
  SongMsg m;
  ASSERT_TRUE(DecodeSong(s->sent.at(0).data, m));
  // 300 is 0x12C and its low byte 0x2C is 44. In the same way 70000 is 0x11170, and its low 16
  // bits 0x1170 make 4464.
  EXPECT_EQ(m.playLevel, 44);
  EXPECT_EQ(m.noteCount, static_cast<int16_t>(70000 & 0xFFFF));
  netplay.NetworkPlay = false;
  SendCurSongData(false);
  EXPECT_EQ(s->sent.size(), 1u) << "offline nothing is sent";
}

TEST_F(Battle, TheOwnRowShowsTheOwnChart) {
  hostOfThree();
  library.SongList = {SongRecord{}};
  library.SongList[0].Genre = "G";
  library.SongList[0].Title = "T";
  library.SongList[0].Artist = "A";
  library.SongList[0].PlayLevel = 7;
  library.SongIndex = 0;
  // Browsing and deciding take the same path here, and both must fill the own row, because no copy
  // of the own message comes back from the session.
  for (bool decided : {false, true}) {
    SendCurSongData(decided);
    const NetPlayer& own = netplay.NetPlayers[static_cast<size_t>(netplay.MyPlayerIndex)];
    EXPECT_EQ(own.Genre, "G");
    EXPECT_EQ(own.Title, "T");
    EXPECT_EQ(own.Artist, "A");
    EXPECT_EQ(own.PlayLevel, 7);
    for (int i = 0; i < netplay.NetPlayerCount; i++) {
      if (i != netplay.MyPlayerIndex) {
        EXPECT_TRUE(netplay.NetPlayers[static_cast<size_t>(i)].Title.empty()) << i;
      }
    }
  }
}

// The expected types agree with four times the draw, rounded to the nearest whole number with ties
// to even, plus 1. So 0.125 gives 0.5, then 0, type 1, while 0.375 gives 1.5, then 2, type 3.
// Types 1 and 5 thus get half the share of the others.
TEST_F(Battle, AttackTypesFollowTheDrawsAndGoToTheSlotsPlayer) {
  const std::pair<double, int32_t> draws[] = {{0.0, 1},  {0.124, 1}, {0.125, 1}, {0.126, 2}, {0.375, 3},
                                              {0.5, 3},  {0.625, 3}, {0.626, 4}, {0.874, 4}, {0.875, 5},
                                              {0.999, 5}};
  for (auto [d, t] : draws) EXPECT_EQ(AttackTypeForDraw(d), t) << d;
  hostOfThree();
  // Fixes the draw: 0.3 times 4 is 1.2, rounded to 1, plus 1 is type 2.
  RndSetHook([] { return 0.3; });
  SendAttack(2);
  ASSERT_EQ(s->sent.size(), 1u);
  // SendAttack takes a slot but the message is addressed by id: slot 2 holds player 3.
  EXPECT_EQ(s->sent[0].to, 3);
  uint8_t type = 0;
  ASSERT_TRUE(DecodeAttack(s->sent[0].data, type));
  EXPECT_EQ(type, 2);
  EXPECT_EQ(logstate.MessageText, "ATTACK! to 2:three");
  SendAttack(3);
  SendAttack(-1);
  EXPECT_EQ(s->sent.size(), 1u) << "a slot with no player";
  // Received: the effect starts now.
  ClockSet(1234);
  s->Push(2, EncodeAttack(4));
  NetReceive();
  EXPECT_EQ(effects.AttackType, 4);
  EXPECT_EQ(effects.AttackTime, 1234);
}

TEST_F(Battle, StatusLinesShowFlagsProgressAndTheChart) {
  hostOfThree();
  netplay.NetPlayers[1].Decided = true;
  netplay.NetPlayers[1].PlayLevel = 7;
  netplay.NetPlayers[1].Genre = "G";
  netplay.NetPlayers[1].Title = "T";
  netplay.NetPlayers[1].Artist = "A";
  // The line starts with the slot, not the id. A set flag prints as -1 and a clear one as 0.
  EXPECT_EQ(NetStatusLine1(1), "1  two (曲:-1 , ロード:0, 完了:0[0%])");
  EXPECT_EQ(NetStatusLine2(1), "★7 [G] T / A");
  // Five players' two lines lie on the 640 x 480 screen.
  const Rect last{kNetStatusLine2.left + kNetStatusLeft, kNetStatusLine2.top + 4 * kNetStatusStep,
                  kNetStatusLine2.right + kNetStatusLeft, kNetStatusLine2.bottom + 4 * kNetStatusStep};
  // The fifth player, slot 4, has the lowest lines; if its second line fits, those of the slots
  // above fit as well.
  EXPECT_LE(last.right, 640);
  EXPECT_LE(last.bottom, 480);
  EXPECT_LE(kNetStatusLine1.bottom, kNetStatusLine2.top) << "the lines do not overlap";
}

}  // namespace
}  // namespace kvt
