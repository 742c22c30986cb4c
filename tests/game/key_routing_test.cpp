/*
 * Sends key codes through ButtonDown and ButtonUp and checks what they change for each screen
 * mode: settings, lanes, replay events and log messages. A code is first turned into the key its
 * map entry stands for, then handled by the global keys or by the current screen. Keys held
 * together are set in input.KeyState before the press, while exit, network and skin list are
 * reached through hooks that the tests fill in. Since most state is global, a test sets the mode,
 * and often the value to be changed, before each press.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/key_map.h"
#include "engine/common/log.h"
#include "game/key_routing.h"
#include "media/input.h"
#include "tests/engine/play_fixture.h"

using namespace kvt;

namespace {

// Counts exits and collects attacks instead of carrying them out, so pressing Shift+Esc or an
// attack key has no effect outside the test.
struct RoutingFixture : test::PlayFixture {
  int unloads = 0;
  std::vector<int32_t> attacks;
  void SetUp() override {
    PlayFixture::SetUp();
    ResetKeyRouting();
    ResetInput();
    keymap.KeyFunctionMap = DefaultKeyMap();
    logstate = LogState{};
    routinghooks.UnloadMainWindow = [this] { unloads++; };
    // Reports a network play, so that the attack keys have someone to send to.
    routinghooks.NetworkPlay = [] { return true; };
    routinghooks.SendAttack = [this](int32_t s) { attacks.push_back(s); };
    // A middle value of the range 0 to 15, from which a step either way shows.
    settings.SleepTime = 5;
    settings.DRAWLIMIT = 1;
  }
  void TearDown() override {
    // The hooks capture this fixture and must not outlive it.
    ResetKeyRouting();
    ResetInput();
    PlayFixture::TearDown();
  }
  // Takes the code by value, so a rewritten code is lost here. Tests that check the rewriting call
  // ButtonDown with a variable of their own.
  void down(int16_t code) { ButtonDown(code); }
  void up(int16_t code) { ButtonUp(code); }
  // Marks a key as held without sending a press, so it serves as a modifier and triggers nothing
  // itself.
  void hold(int16_t code) { input.KeyState[static_cast<size_t>(code)] = -1; }
  void release(int16_t code) { input.KeyState[static_cast<size_t>(code)] = 0; }
};

TEST_F(RoutingFixture, ShiftEscEndsTheProgramOnEveryScreen) {
  for (int32_t mode = 0; mode <= 12; mode++) {
    screenstate.ScreenMode = mode;
    // Right Shift on even modes, left Shift on odd ones. Both are released afterwards, so neither
    // can help the next round.
    hold(mode % 2 ? 42 : 54);
    down(1);
    release(42);
    release(54);
  }
  EXPECT_EQ(unloads, 13);
  // Esc alone on the play screen starts the quit hold instead.
  screenstate.ScreenMode = ModePlay;
  down(1);
  EXPECT_EQ(unloads, 13);
  EXPECT_TRUE(play.QuitHold);
  up(1);
  EXPECT_FALSE(play.QuitHold);
}

TEST_F(RoutingFixture, GlobalKeysRunByScreenMode) {
  // "2" raises the frame sleep wherever the global keys run.
  struct Case {
    int32_t mode;
    bool globals;
  };
  // Mode 5 is left out of the table; the result screen is tried separately below because it gives
  // keys another meaning.
  const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, true},  {4, true},   {6, true},  {7, true},
                        {8, true}, {9, true}, {10, false}, {11, false}, {12, true}};
  for (const Case& c : cases) {
    screenstate.ScreenMode = c.mode;
    settings.SleepTime = 5;
    down(3);
    EXPECT_EQ(settings.SleepTime, c.globals ? 6 : 5) << "mode " << c.mode;
  }
  // The result screen: a key with no function does nothing at all.
  screenstate.ScreenMode = ModeResult;
  settings.SleepTime = 5;
  down(3);
  EXPECT_EQ(settings.SleepTime, 5);
  // Esc ends the result screen as lane 11; a lane key sets its lane.
  down(1);
  EXPECT_TRUE(play.LaneHeld[0]);
  down(38);  // L: player 2 scratch
  EXPECT_TRUE(play.LaneHeld[15]);
}

// The new code is written back to the caller and then handled like the real key. So 261 becomes
// 28, and the map entry of 28, not that of 261, decides which lane is pressed.
TEST_F(RoutingFixture, RemappedMenuFunctions) {
  screenstate.ScreenMode = ModePlay;
  keymap.KeyFunctionMap[260] = KeyFnRight;  // a joystick button on entry 7
  int16_t k = 260;
  ButtonDown(k);
  EXPECT_EQ(k, 208);  // Down, not Right
  keymap.KeyFunctionMap[261] = KeyFnEnter;
  k = 261;
  ButtonDown(k);
  EXPECT_EQ(k, 28);
  // Enter presses player 2's key 7 with the default map.
  EXPECT_TRUE(play.LaneHeld[18]);
  keymap.KeyFunctionMap[262] = KeyFnShift;
  down(262);
  EXPECT_TRUE(mainkeys.FnShiftHeld);
  up(262);
  EXPECT_FALSE(mainkeys.FnShiftHeld);
}

TEST_F(RoutingFixture, InactiveWindowIgnoresPressesButNotReleases) {
  screenstate.ScreenMode = ModePlay;
  down(44);
  ASSERT_TRUE(play.LaneHeld[0]);
  mainkeys.WindowInactive = true;
  down(45);
  EXPECT_FALSE(play.LaneHeld[2]);
  // A release must get through even now: a lane held when the window lost focus would otherwise
  // stay held.
  up(44);
  EXPECT_FALSE(play.LaneHeld[0]);
}

// The flag lasts for one press, whichever key it is. Esc or Enter is swallowed by it; another key
// does its work and still uses the flag up.
TEST_F(RoutingFixture, IgnoreNextConfirmDropsOnlyOneEscOrEnter) {
  screenstate.ScreenMode = ModePlay;
  mainkeys.IgnoreNextConfirm = true;
  down(28);
  EXPECT_FALSE(play.LaneHeld[18]);
  EXPECT_FALSE(mainkeys.IgnoreNextConfirm);
  down(28);
  EXPECT_TRUE(play.LaneHeld[18]);
  mainkeys.IgnoreNextConfirm = true;
  down(44);  // another key: not dropped, flag cleared
  EXPECT_TRUE(play.LaneHeld[0]);
  EXPECT_FALSE(mainkeys.IgnoreNextConfirm);
}

TEST_F(RoutingFixture, HiSpeedRealHiSpeedAndSleepSteps) {
  screenstate.ScreenMode = ModeSongSelect;
  struct Case {
    float from;
    bool up;
    float to;
    bool random;
  };
  // Steps are 0.5 from 2.0 upwards and 0.25 below it, so 2.0 goes up to 2.5 but down to 1.75.
  // Values between steps land on one: 2.6 falls to 2.0, 1.1 rises to 1.25. Down from 0.5 goes past
  // 0.25 to 0 and turns random speed on; from 0 a further press changes nothing.
  const Case cases[] = {{2.0f, true, 2.5f, false}, {2.0f, false, 1.75f, false}, {0.5f, false, 0, true},
                        {0, true, 0.25f, false},   {0, false, 0, false},        {2.6f, false, 2.0f, false},
                        {1.1f, true, 1.25f, false}};
  // Code 5 is the "4" key. It stays held through the whole table and turns "1" and "2" from sleep
  // keys into hi-speed keys.
  hold(5);
  for (const Case& c : cases) {
    settings.HiSpeed = c.from;
    // Cleared per case, so a true value can only come from this press.
    settings.RandomSpeed = false;
    down(c.up ? 3 : 2);
    EXPECT_FLOAT_EQ(settings.HiSpeed, c.to) << c.from << (c.up ? " up" : " down");
    EXPECT_EQ(settings.RandomSpeed, c.random) << c.from;
  }
  EXPECT_EQ(logstate.MessageText, "[4+1,2] HiSpeed: 1.25 (1:Down/2:Up)");
  settings.HiSpeed = 1.5f;
  // Pressed alone, "4" reports the speed and leaves it as it is.
  down(5);
  EXPECT_EQ(logstate.MessageText, "[4] HiSpeed: 1.5 (1:Down/2:Up)");
  // Both "1" and "2" with "4": combo-linked hi-speed, nothing else.
  hold(3);
  down(2);
  EXPECT_TRUE(options.ComboLinkedHiSpeed);
  EXPECT_EQ(logstate.MessageText, "COMBO-LINKED HISPEED MODE!");
  // Both are let go here, or "2" would still count as held with "1" in the real hi-speed steps.
  release(3);
  release(5);
  // Real hi-speed stays inside 0.25..3.0 and sets NoRanking.
  hold(4);
  settings.RealHiSpeed = 2.98f;
  down(3);
  // The limit is tested before the step: 2.98 is below 3.0, so 0.05 is added; from 3.03 the next
  // press is refused.
  EXPECT_FLOAT_EQ(settings.RealHiSpeed, 3.03f);
  down(3);
  EXPECT_FLOAT_EQ(settings.RealHiSpeed, 3.03f);
  settings.RealHiSpeed = 0.25f;
  down(2);
  EXPECT_FLOAT_EQ(settings.RealHiSpeed, 0.25f);
  settings.RealHiSpeed = 1.0f;
  down(2);
  EXPECT_FLOAT_EQ(settings.RealHiSpeed, 0.95f);
  EXPECT_EQ(logstate.MessageText, "[3+1,2] Real HiSpeed: 0.95 (1:Down/2:Up)");
  EXPECT_TRUE(play.NoRanking);
  release(4);
  // Sleep 0..15.
  settings.SleepTime = 15;
  down(3);
  EXPECT_EQ(settings.SleepTime, 15);
  settings.SleepTime = 0;
  down(2);
  EXPECT_EQ(settings.SleepTime, 0);
  EXPECT_EQ(logstate.MessageText, "[1,2] Sleep: 0 (1:Down/2:Up)");
}

TEST_F(RoutingFixture, OtherGlobalKeys) {
  screenstate.ScreenMode = ModeJukeSelect;
  for (int i = 0; i < 3; i++) down(87);
  EXPECT_EQ(settings.DRAWLIMIT, 1);  // 2, 3, back to 1
  EXPECT_EQ(logstate.MessageText, "Draw Limit : 1");
  settings.ShowBGA = true;
  down(6);
  EXPECT_FALSE(settings.ShowBGA);
  // The two BGA settings are kept opposite to each other by the same key.
  EXPECT_TRUE(settings.NoBGA);
  EXPECT_EQ(logstate.MessageText, "[5] BGA: Off");
  down(65);
  EXPECT_EQ(settings.BMSPreview, 1);
  EXPECT_TRUE(play.QuitPlay);
  down(66);
  EXPECT_TRUE(settings.DEMOMode);
  EXPECT_TRUE(play.NoRanking);
  EXPECT_EQ(logstate.MessageText, "[F8] DEMO: On");
  // Number pad 0 to 4, whose codes do not run in order, so the attacks arrive as 0 to 4.
  for (int16_t c : {82, 79, 80, 81, 75}) down(c);
  EXPECT_EQ(attacks, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  RndSetHook([] { return 0.5; });  // 2.5 rounds to 2
  down(73);
  EXPECT_EQ(effects.AttackType, 3);
  // Without this, later tests would go on drawing 0.5.
  RndSetHook(nullptr);
  // Without a mixer the volume keys say the volume cannot be changed.
  down(9);
  EXPECT_EQ(logstate.MessageText, "Volume: can't be changed (no mixer)");
  down(8);
  EXPECT_EQ(logstate.MessageText, "Volume: can't be changed (no mixer)");
}

TEST_F(RoutingFixture, SkinChangeEndsAfterOneRoundWhenNoSkinFits) {
  // Static, because the hook captures nothing. It outlives the test, so it is set to 0 before use.
  static int asked;
  asked = 0;
  routinghooks.SkinList = [] {
    asked++;
    std::vector<SkinChoice> v(3);
    for (int i = 0; i < 3; i++) {
      v[static_cast<size_t>(i)].path = "/nowhere/skin" + std::to_string(i) + ".brd";
      v[static_cast<size_t>(i)].title = "skin" + std::to_string(i);
      v[static_cast<size_t>(i)].styles[1] = true;  // 1P only
    }
    return v;
  };
  screenstate.ScreenMode = ModeSongSelect;
  chart.ChartHeader.Player = 3;  // a DP chart: no skin fits
  settings.SkinIndex = 1;
  down(67);
  // The list is fetched once per key press and walked round once. With no skin that fits, the walk
  // ends where it began and the index stays.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(settings.SkinIndex, 1);
  chart.ChartHeader.Player = 1;
  down(67);
  EXPECT_EQ(settings.SkinIndex, 2);
  EXPECT_EQ(logstate.MessageText, "Skin Change: skin2");
}

// Each press flips the lane, so pressing key 5 again takes its autoplay off. Esc goes to
// ReturnScreenMode, here the juke screen, and not to a fixed one.
TEST_F(RoutingFixture, LaneOptionScreenTogglesAutoplayAndEscReturns) {
  screenstate.ScreenMode = ModeLaneOption;
  screenstate.ReturnScreenMode = ModeJukeSelect;
  down(46);  // key 5
  down(33);  // F: key 6
  keymap.KeyFunctionMap[100] = 17;
  down(100);  // scratch right counts as the scratch lane
  EXPECT_TRUE(play.LaneAutoplay[4]);
  EXPECT_TRUE(play.LaneAutoplay[7]);
  EXPECT_TRUE(play.LaneAutoplay[5]);
  down(46);
  EXPECT_FALSE(play.LaneAutoplay[4]);
  down(1);
  EXPECT_EQ(screenstate.ScreenMode, ModeJukeSelect);
}

TEST_F(RoutingFixture, ReleasesRecordKeyUpsOfLanesOnly) {
  settings.UserRec = true;
  ClearReplayEvents();
  screenstate.ScreenMode = ModeSongSelect;
  // Set by hand, since no press comes first: the release clears hold and light without asking how
  // they were set.
  play.LaneHeld[5] = true;
  play.LaneLitState[5] = 1;
  keymap.KeyFunctionMap[100] = 17;
  up(100);
  EXPECT_FALSE(play.LaneHeld[5]);
  EXPECT_EQ(play.LaneLitState[5], 0);
  keymap.KeyFunctionMap[101] = KeyFnUp;
  up(101);  // a menu function: no lane, no event
  up(2);    // unbound
  ASSERT_EQ(replay.PlayRecordEventCount, 1);
  // A lane is recorded as 11 plus its number, and a release as the negative of that: lane 5 gives
  // -16. Function 17 is the other scratch direction and counts as the same lane.
  EXPECT_EQ(replay.PlayRecordEvents[0].Code, -16);
}

// Play keys by play state.
const char* kChart = "#PLAYER 1\r\n#BPM 120\r\n#WAV01 a.wav\r\n#00111:01010101\r\n#00211:01\r\n";

TEST_F(RoutingFixture, PlayKeysJudgeTheArmedNoteAndRecord) {
  // The chart has five notes in the first key's lane: four spread evenly over measure 1, half a
  // second apart at 120 BPM, and one at the start of measure 2.
  LoadText(kChart);
  Start();
  screenstate.ScreenMode = ModePlay;
  settings.UserRec = true;
  ClearReplayEvents();
  // No armed note: sound, light, a grey record with value 0.
  play.LaneNextNote[0] = -1;
  down(44);
  EXPECT_TRUE(play.LaneHeld[0]);
  EXPECT_EQ(play.LaneLitState[0], 1);
  ASSERT_EQ(replay.PlayRecordEventCount, 1);
  EXPECT_EQ(replay.PlayRecordEvents[0].Code, 11);
  EXPECT_EQ(replay.PlayRecordEvents[0].Value, 0.0f);
  EXPECT_EQ(replay.PlayRecordEvents[0].Extra, 0x808080);
  up(44);
  // An armed note right on time is judged and the lane disarmed.
  ArmLane(0);
  int32_t note = play.LaneNextNote[0];
  ASSERT_GE(note, 0);
  // Runs to the note's own time, so the press has no timing error and falls into the first judge
  // count.
  RunUntil(static_cast<int32_t>(MsAt(chart.ObjList[static_cast<size_t>(note)].Position, 120)));
  down(44);
  EXPECT_EQ(play.LaneNextNote[0], -1);
  EXPECT_EQ(play.JudgeCounts[0][0], 1);
}

TEST_F(RoutingFixture, PausedFrozenReplayAndFailedPlays) {
  LoadText(kChart);
  Start();
  screenstate.ScreenMode = ModePlay;
  ArmLane(0);
  struct State {
    const char* name;
    bool paused, frozen, showRec, failed;
    bool lit, judged;
  };
  // A failed play still lights the lane, while the other three states keep it dark. In none of
  // them may the note be judged.
  const State states[] = {{"paused", true, false, false, false, false, false},
                          {"frozen", false, true, false, false, false, false},
                          {"replay", false, false, true, false, false, false},
                          {"failed", false, false, false, true, true, false}};
  int32_t note = play.LaneNextNote[0];
  for (const State& s : states) {
    play.Paused = s.paused;
    play.Frozen = s.frozen;
    settings.ShowRec = s.showRec;
    play.StageFailed = s.failed;
    play.LaneLitState[0] = 0;
    down(44);
    EXPECT_EQ(play.LaneLitState[0] == 1, s.lit) << s.name;
    // No state uses the note up, so arming it once before the loop serves all four rounds.
    EXPECT_EQ(play.LaneNextNote[0], note) << s.name;
    // F1 and Esc still act.
    bool side = settings.ScratchSide[0];
    down(59);
    // Compared with the value just read, since each round flips the side once more.
    EXPECT_NE(settings.ScratchSide[0], side) << s.name;
    down(1);
    EXPECT_TRUE(play.QuitHold) << s.name;
    // Ends the quit hold, so the next round has to start it anew.
    up(1);
    up(44);
  }
  // rfind from position 0 is a test for the beginning of the text; the message is the one left by
  // the last F1.
  EXPECT_EQ(logstate.MessageText.rfind("1P SCRATCH: ", 0), 0u);
}

TEST_F(RoutingFixture, AFullPlayRecordTakesNoMoreKeyEvents) {
  screenstate.ScreenMode = ModePlay;
  settings.UserRec = true;
  ClearReplayEvents();
  // Already the highest count allowed: one slot stays unused, so press and release must leave the
  // count and the size of the array alone. The lane itself is still pressed and released.
  replay.PlayRecordEventCount = REPLAY_CAPACITY - 1;
  down(44);
  up(44);
  EXPECT_EQ(replay.PlayRecordEventCount, REPLAY_CAPACITY - 1);
  EXPECT_EQ(replay.PlayRecordEvents.size(), static_cast<size_t>(REPLAY_CAPACITY));
  EXPECT_TRUE(play.LaneHeld[0] == false);
}

TEST_F(RoutingFixture, F12PausesAndResumes) {
  LoadText(kChart);
  Start();
  screenstate.ScreenMode = ModePlay;
  down(88);
  EXPECT_TRUE(play.Paused);
  down(88);
  EXPECT_FALSE(play.Paused);
}

TEST(ShortNumber, ShortestDecimalForms) {
  EXPECT_EQ(ShortNumber(1.5f), "1.5");
  EXPECT_EQ(ShortNumber(2.0f), "2");
  // 0.95 has no exact float value; the shortest digits that stand for the same float are wanted,
  // not its full expansion.
  EXPECT_EQ(ShortNumber(0.95f), "0.95");
  EXPECT_EQ(ShortNumber(0.25f), "0.25");
}

}  // namespace
