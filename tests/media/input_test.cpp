/*
 * Checks how key and joystick states become button codes passed to the game's hooks. A test
 * changes device states, runs one pass of InputEvent_Game or InputEvent_KeyConfig, and compares
 * the recorded calls with the expected list. A pass compares the current states with
 * input.KeyState from the pass before, so what happened in earlier passes matters. The hooks write
 * to globals in this file, which the fixture clears before each test. Joystick tests must attach
 * their virtual devices before InitDI_Joystick opens them.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/common/message_box.h"
#include "engine/common/settings.h"
#include "media/input.h"
#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/pump.h"

using namespace kvt;

namespace {

// The hook functions get no context argument, so they record here. The prefix of each entry tells
// which hook was called, and the order of entries is part of what the tests check.
std::vector<std::string> calls;
// The screen number that the ScreenMode hook reports; the cursor repeat depends on it.
int32_t mode = 0;

void down(int16_t& c) { calls.push_back("down " + std::to_string(c)); }
void up(int16_t& c) { calls.push_back("up " + std::to_string(c)); }
void cfgDown(int16_t& c) { calls.push_back("cfg " + std::to_string(c)); }
int32_t screenMode() { return mode; }

struct InputFixture : ::testing::Test {
  void SetUp() override {
    calls.clear();
    mode = 0;
    ResetInput();
    inputhooks = InputHooks{};
    inputhooks.ButtonDown = down;
    inputhooks.ButtonUp = up;
    inputhooks.ScreenMode = screenMode;
    settings = Settings{};
    // The clock stands still at 5000, so the start time of a key repeat can be compared exactly.
    ClockSetManual(true);
    ClockSet(5000);
    InitDI_Keyboard(0);
    // Lets go of all codes from 1 to 255, because a key left down by an earlier test would show up
    // as a press in the first pass.
    for (int c = 1; c < 256; c++) KeyboardSetKey(c, false);
  }
  void TearDown() override {
    for (int c = 1; c < 256; c++) KeyboardSetKey(c, false);
    TermDI();
    inputhooks = InputHooks{};
    ClockSetManual(false);
    settings = Settings{};
  }
};

// Codes are reported in numeric order, not in the order pressed: 57, 44, 1 come out as 1, 44, 57.
// Presses and releases share one sweep, so "down 31" precedes "up 44". A held key has state -1, a
// released one 0.
TEST_F(InputFixture, OnePassReportsKeyboardCodesInAscendingOrder) {
  KeyboardSetKey(57, true);
  KeyboardSetKey(44, true);
  KeyboardSetKey(1, true);
  InputEvent_Game();
  EXPECT_EQ(calls, (std::vector<std::string>{"down 1", "down 44", "down 57"}));
  calls.clear();
  KeyboardSetKey(44, false);
  KeyboardSetKey(31, true);
  InputEvent_Game();
  EXPECT_EQ(calls, (std::vector<std::string>{"down 31", "up 44"}));
  EXPECT_EQ(input.KeyState[31], -1);
  EXPECT_EQ(input.KeyState[44], 0);
}

// Only the states at the time of a pass count. Nothing is queued, so a press that is already over
// leaves no trace.
TEST_F(InputFixture, APressAndReleaseBetweenTwoPassesIsNotReported) {
  KeyboardSetKey(44, true);
  KeyboardSetKey(44, false);
  InputEvent_Game();
  EXPECT_TRUE(calls.empty());
}

TEST_F(InputFixture, TheInputEventIsRaisedOncePerPassWithAChange) {
  // Static because the hook is a lambda without captures; it is zeroed by hand since a static
  // keeps its value if the test is repeated.
  static int events;
  events = 0;
  inputhooks.InputEvent = [](int32_t) { events++; };
  KeyboardSetKey(44, true);
  KeyboardSetKey(45, true);
  RaiseInputEventIfChanged();
  EXPECT_EQ(events, 1);
  RaiseInputEventIfChanged();
  EXPECT_EQ(events, 1);  // nothing changed since
  KeyboardSetKey(45, true);  // already held: no change
  RaiseInputEventIfChanged();
  EXPECT_EQ(events, 1);
}

// Covers the whole path from SDL's queue through DoEvents to the game handler, including the
// translation of scancodes to DirectInput codes: Z is 44 and cursor up is 200. SDL_PushEvent
// copies the event, so one variable serves for all of them.
TEST_F(InputFixture, SdlKeyEventsThroughThePumpReachTheGameHandler) {
  static std::vector<std::string>* log = &calls;
  inputhooks.InputEvent = [](int32_t) { InputEvent_Game(); };
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_Z;
  SDL_PushEvent(&e);
  e.key.keysym.scancode = SDL_SCANCODE_UP;
  SDL_PushEvent(&e);
  DoEvents();
  EXPECT_EQ(*log, (std::vector<std::string>{"down 44", "down 200"}));
  log->clear();
  e.type = SDL_KEYUP;
  e.key.keysym.scancode = SDL_SCANCODE_Z;
  SDL_PushEvent(&e);
  DoEvents();
  EXPECT_EQ(*log, (std::vector<std::string>{"up 44"}));
  e.key.keysym.scancode = SDL_SCANCODE_UP;
  SDL_PushEvent(&e);
  DoEvents();
}

TEST_F(InputFixture, CursorRepeatStartsOnlyOnListScreensAndAnyReleaseStopsIt) {
  struct Case {
    int32_t mode, code;
    bool repeats;
  };
  // Codes 200, 201, 208 and 209 are up, page up, down and page down. They repeat on screens 0, 6,
  // 7, 8 and 10, but not on 3, 5 or 11. Left (203) and Z (44) do not repeat even on screen 0, so
  // both the screen and the key decide.
  const Case cases[] = {{0, 208, true},  {6, 200, true},  {7, 201, true},  {8, 209, true}, {10, 208, true},
                        {3, 208, false}, {5, 208, false}, {11, 200, false}, {0, 203, false}, {0, 44, false}};
  for (const Case& c : cases) {
    ResetInput();
    mode = c.mode;
    KeyboardSetKey(c.code, true);
    InputEvent_Game();
    EXPECT_EQ(input.KeyRepeatState, c.repeats ? 1 : 0) << c.mode << " " << c.code;
    if (c.repeats) {
      EXPECT_EQ(input.KeyRepeatCode, c.code);
      EXPECT_EQ(input.KeyRepeatTime, 5000u);
    }
    // The device state is separate from the input state, so the key has to be let go here;
    // otherwise the next case would see it as a second press.
    KeyboardSetKey(c.code, false);
    InputEvent_Game();
  }
  // The release of another key stops it.
  mode = 0;
  KeyboardSetKey(44, true);
  KeyboardSetKey(208, true);
  InputEvent_Game();
  ASSERT_EQ(input.KeyRepeatState, 1);
  // Key 208 is still held at this point, and yet the release of 44 ends its repeat and clears the
  // code.
  KeyboardSetKey(44, false);
  InputEvent_Game();
  EXPECT_EQ(input.KeyRepeatState, 0);
  EXPECT_EQ(input.KeyRepeatCode, 0);
}

TEST_F(InputFixture, KeyConfigHandlerClearsTheRepeatOnAnyRelease) {
  inputhooks.KeyConfigDown = cfgDown;
  KeyboardSetKey(208, true);
  InputEvent_KeyConfig(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"cfg 208"}));
  EXPECT_EQ(input.KeyRepeatState, 1);
  KeyboardSetKey(208, false);
  InputEvent_KeyConfig(0);
  EXPECT_EQ(input.KeyRepeatState, 0);
  EXPECT_EQ(input.KeyState[208], 0);
}

// Both handlers share input.KeyState. The configuration pass has already marked 44 as held, so the
// game sees no change until the key goes up; only then does a new press count.
TEST_F(InputFixture, AKeyHeldWhenTheGameStartsIsNotReportedAgain) {
  inputhooks.KeyConfigDown = cfgDown;
  KeyboardSetKey(44, true);
  InputEvent_KeyConfig(0);
  calls.clear();
  inputhooks.KeyConfigDown = nullptr;
  InputEvent_Game();
  EXPECT_TRUE(calls.empty());
  KeyboardSetKey(44, false);
  InputEvent_Game();
  KeyboardSetKey(44, true);
  InputEvent_Game();
  EXPECT_EQ(calls, (std::vector<std::string>{"up 44", "down 44"}));
}

// Joysticks through SDL's virtual devices.
struct JoystickFixture : InputFixture {
  std::vector<int> attached;
  void SetUp() override {
    InputFixture::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  }
  // Makes a virtual device with two axes, the given number of buttons and no hats, and keeps its
  // index for the teardown.
  int attach(int buttons) {
    int idx = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, buttons, 0);
    attached.push_back(idx);
    return idx;
  }
  void TearDown() override {
    JoystickCloseAll();
    // Detached from the last to the first, because removing a device moves the indexes of those
    // after it down by one.
    for (int i = static_cast<int>(attached.size()) - 1; i >= 0; i--) SDL_JoystickDetachVirtual(attached[static_cast<size_t>(i)]);
    InputFixture::TearDown();
  }
  // SDL finds a joystick by instance ID only while it is open, so this works only after
  // InitDI_Joystick.
  SDL_Joystick* dev(int j) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(j)); }
  void set(int j, int axisX, int axisY) {
    SDL_JoystickSetVirtualAxis(dev(j), 0, static_cast<Sint16>(axisX));
    SDL_JoystickSetVirtualAxis(dev(j), 1, static_cast<Sint16>(axisY));
    // Virtual values take effect at the next update; without this call a pass would still read the
    // old ones.
    SDL_JoystickUpdate();
  }
  void button(int j, int b, bool on) {
    SDL_JoystickSetVirtualButton(dev(j), b, on ? 1 : 0);
    SDL_JoystickUpdate();
  }
};

// Button codes start at 260 for joystick 0 and at 300 for joystick 1, so button 31 of the first is
// 291 and button 19 of the second is 319. That is the last code the game accepts.
TEST_F(JoystickFixture, ButtonsOfJoysticksZeroAndOneWithinTheGameTable) {
  attach(32);
  attach(32);
  InitDI_Joystick(0);
  ASSERT_EQ(input.JoystickCount, 2);
  EXPECT_EQ(input.JoystickCapsButtons[0], 32);
  button(0, 0, true);
  button(0, 31, true);
  button(1, 19, true);
  button(1, 20, true);  // code 320: past the game's table
  InputEvent_Game();
  EXPECT_EQ(calls, (std::vector<std::string>{"down 260", "down 291", "down 319"}));
  // The key configuration sees code 320 too.
  ResetInput();
  // The devices stay open across ResetInput, so only the counts are filled in again by hand.
  input.JoystickCount = 2;
  input.JoystickCapsButtons[0] = input.JoystickCapsButtons[1] = 32;
  calls.clear();
  inputhooks.KeyConfigDown = cfgDown;
  InputEvent_KeyConfig(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"cfg 260", "cfg 291", "cfg 319", "cfg 320"}));
}

// Pressed in mixed order on purpose. The pass reads the keyboard first, then joystick 0 (260 + 3 =
// 263), then joystick 1 (300).
TEST_F(JoystickFixture, KeyboardCodesComeBeforeEachJoystickInOrder) {
  attach(8);
  attach(8);
  InitDI_Joystick(0);
  button(1, 0, true);
  button(0, 3, true);
  KeyboardSetKey(208, true);
  KeyboardSetKey(2, true);
  InputEvent_Game();
  EXPECT_EQ(calls, (std::vector<std::string>{"down 2", "down 208", "down 263", "down 300"}));
}

TEST_F(JoystickFixture, AxesCountOnlyBeyondTheThresholdAndOnlyWithJoyXYEnable) {
  attach(4);
  InitDI_Joystick(0);
  ASSERT_EQ(input.JoystickCount, 1);
  // 100 scaled units: a raw value whose scaled value is exactly 100 is not
  // yet a direction.
  int32_t raw100 = 328;  // 328 * 10000 / 32767 = 100
  ASSERT_EQ(ScaleJoystickAxis(raw100), 100);
  settings.JoyXYEnable = true;
  set(0, raw100, -raw100);
  InputEvent_Game();
  EXPECT_TRUE(calls.empty());
  set(0, raw100 + 4, -(raw100 + 4));
  InputEvent_Game();
  // 332 * 10000 / 32767 gives 101, just over the limit of 100, and the same holds on the negative
  // side.
  EXPECT_EQ(calls, (std::vector<std::string>{"down 257", "down 258"}));
  calls.clear();
  // Switched off: moving reports nothing and held directions are released.
  settings.JoyXYEnable = false;
  set(0, -32768, 32767);
  InputEvent_Game();
  EXPECT_EQ(calls, (std::vector<std::string>{"up 257", "up 258"}));
  // The raw range has one more step below zero. -32768 scales to about -10000.3, and the fraction
  // is dropped, so both ends give the same size.
  EXPECT_EQ(ScaleJoystickAxis(-32768), -10000);
  EXPECT_EQ(ScaleJoystickAxis(32767), 10000);
}

TEST_F(JoystickFixture, AVanishedJoystickReleasesItsCodes) {
  attach(8);
  InitDI_Joystick(0);
  button(0, 2, true);
  InputEvent_Game();
  ASSERT_EQ(calls, (std::vector<std::string>{"down 262"}));
  calls.clear();
  SDL_JoystickDetachVirtual(attached.back());
  // Taken off the list because the device is already gone and the teardown must not detach it
  // again.
  attached.pop_back();
  InputEvent_Game();
  EXPECT_EQ(calls, (std::vector<std::string>{"up 262"}));
}

// The third device is counted and opened, but only joysticks 0 and 1 have codes, so its button
// must not reach the hooks. The message hook counts boxes and answers at once, so an unexpected
// box would fail the test instead of stopping it.
TEST_F(JoystickFixture, AThirdJoystickIsOpenedWithoutAMessageAndReportsNothing) {
  static int boxes;
  boxes = 0;
  SetMsgBoxHook([](const std::string&, int, const std::string&) {
    boxes++;
    return vbOK;
  });
  attach(4);
  attach(4);
  attach(4);
  InitDI_Joystick(0);
  EXPECT_EQ(input.JoystickCount, 3);
  EXPECT_EQ(boxes, 0);
  button(2, 0, true);
  InputEvent_Game();
  EXPECT_TRUE(calls.empty());
  SetMsgBoxHook(nullptr);
}

}  // namespace
