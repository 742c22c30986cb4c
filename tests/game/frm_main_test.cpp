// The main window over SDL's dummy video driver: SDL events pushed into the
// queue reach it through the event pump as window messages.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/key_map.h"
#include "app/library/list_store.h"
#include "app/start.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"
#include "game/frm_main.h"
#include "game/key_routing.h"
#include "media/display.h"
#include "media/input.h"
#include "media/window_fonts.h"
#include "platform/text.h"
#include "platform/display.h"
#include "platform/pump.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {

// Thrown by the exit hook in place of ending the process. It unwinds out of the exit procedure and
// the pump, and pump() turns it into a return value.
struct Exited : std::runtime_error {
  Exited() : std::runtime_error("exit") {}
};

// Static storage, because the EnterCourse handler captures nothing and still has to share its list
// with the tests. It outlives a single test, so SetUp clears it.
std::vector<int16_t>& typedCourse() {
  static std::vector<int16_t> v;
  return v;
}
// The same for the name entry; two lists show which of the two handlers got a character.
std::vector<int16_t>& typedName() {
  static std::vector<int16_t> v;
  return v;
}

// A target attached after the main window: what reaches it down the chain.
struct Watcher : clsSubclassing {
  // Message and wParam in order of arrival, so order and repeats can be checked as well.
  std::vector<std::pair<uint32_t, intptr_t>> seen;
  // Changes none of its reference arguments, so watching does not alter how a message is handled.
  void WindowProc(WindowHandle&, uint32_t& uMsg, intptr_t& wParam, intptr_t&, bool&, intptr_t&) override {
    seen.emplace_back(uMsg, wParam);
  }
};

// Each test gets its own folder, the default key map and a freshly installed window, but not a
// loaded one: tests that need the window in the chain call PrepareForm themselves.
struct MainWindowTest : ::testing::Test {
  int exits = 0;
  std::string savedAppPath;
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Events left by an earlier test or by the start of the video subsystem would otherwise reach
    // the window on the first pump.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    savedAppPath = AppPath;
    AppPath = test::MakeTempDir("frmmain");
    ResetKeyRouting();
    keymap.KeyFunctionMap = DefaultKeyMap();
    InstallMainWindow();
    typedCourse().clear();
    typedName().clear();
    mainwindowcalls.EnterCourse = [](int16_t& c) { typedCourse().push_back(c); };
    mainwindowcalls.EnterName = [](int16_t& c) { typedName().push_back(c); };
    // A real exit does not return to its caller. Throwing keeps that property, and the count is
    // raised first so that it survives the unwinding.
    SetExitHook([this](int) {
      exits++;
      throw Exited();
    });
  }
  void TearDown() override {
    // The hook captures the fixture, so it must be gone before the fixture is.
    SetExitHook(nullptr);
    ResetStart();
    ResetKeyRouting();
    AppPath = savedAppPath;
    // The queue is emptied while the subsystem that owns it is still up.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // SDL copies the event into its queue, so a local one is enough. A result of 0 means that it was
  // filtered out, which has to fail the test too.
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void windowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    push(e);
  }
  static void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so a longer string would be cut; the tests keep
    // theirs short.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    push(e);
  }
  // Sets the key symbol but no scan code, so what a test sees here depends on the symbol alone.
  static void keyDown(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    push(e);
  }
  // A grouped drop is enclosed in begin and complete events, as for several items dropped
  // together; otherwise the file events stand alone. Both forms have to work.
  static void drop(const std::vector<std::string>& paths, bool grouped) {
    SDL_Event e{};
    if (grouped) {
      e.type = SDL_DROPBEGIN;
      push(e);
    }
    for (const std::string& p : paths) {
      SDL_Event f{};
      f.type = SDL_DROPFILE;
      // Whoever takes a drop event frees its path with SDL_free, so the string must come from
      // SDL's allocator.
      f.drop.file = SDL_strdup(p.c_str());
      push(f);
    }
    if (grouped) {
      SDL_Event c{};
      c.type = SDL_DROPCOMPLETE;
      push(c);
    }
  }
  static void motion(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
  }
  // A press without a release, at the centre of the frame, where the pointer adds nothing to the
  // mouse sums.
  static void click(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.x = 320;
    e.button.y = 240;
    push(e);
  }
  // One pump pass; true when the exit procedure ended it.
  static bool pump() {
    try {
      // Delivers what the test has queued. An exception other than Exited passes through and fails
      // the test.
      DoEvents();
    } catch (const Exited&) {
      return true;
    }
    return false;
  }
  // The paths do not exist, so the titles stay empty; a list of n empty titles later shows that it
  // was left alone.
  static void listOf(int32_t n) {
    ClearList();
    for (int32_t i = 0; i < n; i++) AddSong("/nowhere/chart" + std::to_string(i) + ".bms");
  }
};

TEST_F(MainWindowTest, TheLoadMakesTheFontsFromTheFaceSettingAndSubclassesTheWindow) {
  settings.FontName = "VL Gothic";
  frmMain.PrepareForm();
  EXPECT_TRUE(frmMain.Loaded);
  EXPECT_EQ(GetProp(kMainWindow, "vusbclscnt"), 1);
  // The properties on the window hold the chain: a count, and one pointer per target numbered from
  // 1.
  EXPECT_EQ(GetProp(kMainWindow, "vusbclsptr1"), reinterpret_cast<intptr_t>(&frmMain));
  const WindowFonts& f = windowfonts;
  const struct {
    const Font& font;
    const char* face;
    float size;
    bool bold;
  } want[] = {{f.NetFont, "VL Gothic", 7.5f, false},   {f.ListFont, "VL Gothic", 7.5f, false},
              {f.SubtitleFont, "VL Gothic", 7.5f, false}, {f.HeaderFont, "VL Gothic", 12.0f, true},
              {f.InfoFont, "VL Gothic", 9.0f, true},    {f.TitleFont, "VL Gothic", 19.5f, false},
              {f.OverlayFont, "Tahoma", 9.0f, false}};
  for (const auto& w : want) {
    EXPECT_EQ(w.font.name, w.face);
    EXPECT_FLOAT_EQ(w.font.size, w.size) << w.face;
    EXPECT_EQ(w.font.bold, w.bold) << w.size;
  }
  EXPECT_EQ(display.FullScreenRect.right, 640);
  EXPECT_EQ(display.FullScreenRect.bottom, 480);
  EXPECT_EQ(frmMain.BannerScreenRect.left, 304);
  EXPECT_EQ(frmMain.BannerScreenRect.bottom, 222);
  // A second preparation loads nothing again.
  frmMain.PrepareForm();
  // A second link would deliver each message to frmMain twice.
  EXPECT_EQ(GetProp(kMainWindow, "vusbclscnt"), 1);
}

TEST(MainWindowFonts, FaceNamesKeepAtMost31BytesOfTheSystemCodePageAtWholeCharacters) {
  // Seven double-byte characters and one blank are 15 bytes, well inside the limit.
  EXPECT_EQ(FontFaceName("ＭＳ Ｐゴシック"), "ＭＳ Ｐゴシック");
  // Sixteen double-byte characters are 32 bytes: the last one goes.
  std::string sixteen;
  for (int i = 0; i < 16; i++) sixteen += "ゴ";
  // 30 and not 31: byte 31 would be the first half of the sixteenth character.
  EXPECT_EQ(CP932ByteCount(FontFaceName(sixteen)), 30);
  EXPECT_EQ(FontFaceName(std::string(40, 'a')), std::string(31, 'a'));
}

TEST_F(MainWindowTest, FocusLostAndGainedReachTheChainAsActivationAndGateTheKeys) {
  frmMain.PrepareForm();
  Watcher after;
  // Attached after frmMain, so what it sees has been passed on by the main window and not
  // swallowed there.
  SubclassWindow(kMainWindow, &after);
  screenstate.ScreenMode = 0;
  settings.SleepTime = 5;

  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_FALSE(pump());
  EXPECT_TRUE(mainkeys.WindowInactive);
  int16_t two = 3;  // "2": frame sleep up, when keys are taken
  ButtonDown(two);
  EXPECT_EQ(settings.SleepTime, 5);

  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_FALSE(pump());
  EXPECT_FALSE(mainkeys.WindowInactive);
  // ButtonDown takes the code by reference and may rewrite it, so it is set again before the
  // second press.
  two = 3;
  ButtonDown(two);
  EXPECT_EQ(settings.SleepTime, 6);

  EXPECT_EQ(after.seen, (std::vector<std::pair<uint32_t, intptr_t>>{{WM_ACTIVATE, 0}, {WM_ACTIVATE, 1}}));
  // The watcher is a local object; left in the chain it would be called after its end.
  UnsubclassWindow(kMainWindow, &after);
}

TEST_F(MainWindowTest, TypedCharactersReachOnlyTheTwoTextEntries) {
  frmMain.PrepareForm();
  // Text, then Backspace, Enter (both), Escape and a held Backspace; a
  // character beyond 16 bits is no character code.
  const std::vector<int16_t> typed = {'A', 'b', 0xE9, 8, 13, 13, 27, 8};
  for (int32_t mode = 0; mode <= 12; mode++) {
    SCOPED_TRACE(mode);
    typedCourse().clear();
    typedName().clear();
    screenstate.ScreenMode = mode;
    text("Ab\xC3\xA9\xF0\x9F\x8E\xB5");
    keyDown(SDLK_BACKSPACE);
    keyDown(SDLK_RETURN);
    keyDown(SDLK_KP_ENTER);
    keyDown(SDLK_ESCAPE);
    keyDown(SDLK_BACKSPACE, true);
    keyDown(SDLK_a);  // a key, not a character
    ASSERT_FALSE(pump());
    EXPECT_EQ(typedCourse(), mode == 9 ? typed : std::vector<int16_t>{});
    EXPECT_EQ(typedName(), mode == 11 ? typed : std::vector<int16_t>{});
  }
}

// The folder holds a chart, a second one in a subfolder and a text file, and each chart has its
// own title. The titles in the list therefore tell which folder was read, how deep, and what was
// passed over.
struct DropTest : MainWindowTest {
  std::string folder, other, file;
  void SetUp() override {
    MainWindowTest::SetUp();
    frmMain.PrepareForm();
    folder = test::MakeTempDir("dropped");
    test::WriteFile(folder + "/a.bms", "#TITLE first\r\n");
    test::WriteFile(folder + "/sub/b.bme", "#TITLE second\r\n");
    test::WriteFile(folder + "/notes.txt", "x");
    other = test::MakeTempDir("other");
    test::WriteFile(other + "/c.bms", "#TITLE third\r\n");
    file = folder + "/a.bms";
  }
  static std::vector<std::string> titles() {
    std::vector<std::string> t;
    // SongCount is the last index, hence <=; at -1 the loop does not run and the result is empty.
    for (int32_t i = 0; i <= library.SongCount; i++) t.push_back(library.SongList[static_cast<size_t>(i)].Title);
    return t;
  }
};

TEST_F(DropTest, AFolderIsTakenOnlyOnTheSelectScreens) {
  for (int32_t mode = 0; mode <= 12; mode++) {
    SCOPED_TRACE(mode);
    // Built again for each mode, since a drop that was taken has replaced it. Index 2 makes the
    // return to 0 visible.
    listOf(3);
    library.SongIndex = 2;
    screenstate.ScreenMode = mode;
    // The two drop forms alternate: of the modes that take a folder, 0 and 6 get a grouped drop
    // and 7 a lone one.
    drop({folder}, mode % 2 == 0);
    ASSERT_FALSE(pump());
    const bool taken = mode == 0 || mode == 6 || mode == 7;
    if (taken) {
      EXPECT_EQ(titles(), (std::vector<std::string>{"first", "second"}));
      EXPECT_EQ(library.SongIndex, 0);
      EXPECT_EQ(screenstate.ScreenMode, 0);
    } else {
      // Loading, play, result, name entry, course editor: the list the
      // running screen works on stays.
      EXPECT_EQ(titles(), std::vector<std::string>(3, ""));
      EXPECT_EQ(library.SongIndex, 2);
      EXPECT_EQ(screenstate.ScreenMode, mode);
    }
  }
}

TEST_F(DropTest, OnlyTheFirstItemCountsAndWhatIsNoFolderChangesNothing) {
  screenstate.ScreenMode = 6;
  // Were the second item read as well, or instead, "first" and "second" would show up in the list.
  drop({other, folder}, true);
  ASSERT_FALSE(pump());
  EXPECT_EQ(titles(), (std::vector<std::string>{"third"}));

  const struct {
    std::string path;
    const char* message;
  } cases[] = {{file, "is not a folder"}, {folder + "/missing", "can't read"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    screenstate.ScreenMode = 7;
    // Emptied per case, so the message found below belongs to this drop.
    logstate = LogState{};
    drop({c.path}, false);
    ASSERT_FALSE(pump());
    EXPECT_EQ(titles(), (std::vector<std::string>{"third"}));
    EXPECT_EQ(screenstate.ScreenMode, 7);
    EXPECT_NE(logstate.MessageText.find(c.message), std::string::npos) << logstate.MessageText;
  }

  // A folder without charts gives an empty list, and says so.
  std::string empty = test::MakeTempDir("nocharts");
  logstate = LogState{};
  drop({empty}, true);
  ASSERT_FALSE(pump());
  EXPECT_EQ(library.SongCount, -1);
  EXPECT_NE(logstate.MessageText.find("no charts"), std::string::npos);
}

TEST_F(MainWindowTest, ClosingRunsTheExitProcedureOnceAndDetachesTheWindow) {
  frmMain.PrepareForm();
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  EXPECT_TRUE(pump());
  EXPECT_EQ(exits, 1);
  // The exception has left the exit procedure by now, so the window was detached before the hook
  // was called.
  EXPECT_EQ(GetProp(kMainWindow, "vusbclscnt"), 0);

  // Another close, Shift+Esc and the menu's unload while the exit runs.
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(pump());
  // Left Shift counts as held; together with Esc this asks for the exit by way of the key routing.
  input.KeyState[42] = -1;
  int16_t esc = 1;
  EXPECT_NO_THROW(ButtonDown(esc));
  EXPECT_NO_THROW(UnloadMainWindow());
  // The first request has already claimed the exit, so later ones return without reaching the
  // hook, which would have thrown.
  EXPECT_EQ(exits, 1);
}

// PrepareForm is not called here: InstallMainWindow alone must be enough for a quit to be heard.
TEST_F(MainWindowTest, AQuitRequestBeforeTheGameStartsEndsTheProgramToo) {
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  EXPECT_TRUE(pump());
  EXPECT_EQ(exits, 1);
}

// Full screen, because the mouse is ignored in a window. Index 10 of 20 songs leaves room to move
// both ways.
struct MouseTest : MainWindowTest {
  void SetUp() override {
    MainWindowTest::SetUp();
    frmMain.PrepareForm();
    settings.Windowed = false;
    listOf(20);
    library.SongIndex = 10;
    screenstate.ScreenMode = 0;
  }
};

// Each event adds its distance from y = 240. Four times 4 is 16, which is not past the limit; the
// fifth makes 20, steps the list once and sets the sum to 0, so the remaining 4 is dropped.
TEST_F(MouseTest, TheCursorOffTheCentreAddsUpAndStepsTheListPastSixteen) {
  // Four pixels below the centre: 16 after four events is not yet past.
  for (int i = 0; i < 4; i++) motion(320, 244);
  ASSERT_FALSE(pump());
  EXPECT_EQ(library.SongIndex, 10);
  EXPECT_EQ(frmMain.MouseMoveY, 16);
  motion(320, 244);
  ASSERT_FALSE(pump());
  EXPECT_EQ(library.SongIndex, 9);
  EXPECT_EQ(frmMain.MouseMoveY, 0);

  // One large motion moves several entries at once; upwards moves down.
  frmMain.Form_MouseMove(0, 0, 320, 240 + 50);
  // 50 / 16 gives three whole steps, 9 to 6. The next motion of -33 gives two, 6 to 8; had a rest
  // of 2 been kept, -31 would have moved only one.
  EXPECT_EQ(library.SongIndex, 6);
  frmMain.Form_MouseMove(0, 0, 320, 240 - 33);
  EXPECT_EQ(library.SongIndex, 8);

  // Elsewhere than the three list screens the motion only adds up, and
  // the sum stays inside its range.
  screenstate.ScreenMode = 3;
  // 200 times 239 is 47800, more than 16 bits with a sign can hold; the sum stops at 32767 instead
  // of wrapping round.
  for (int i = 0; i < 200; i++) frmMain.Form_MouseMove(0, 0, 320, 479);
  EXPECT_EQ(frmMain.MouseMoveY, 32767);
  EXPECT_EQ(library.SongIndex, 8);

  // In a window the mouse does nothing.
  settings.Windowed = true;
  screenstate.ScreenMode = 0;
  // The sum still stands at its upper limit from the loop above.
  frmMain.MouseMoveY = 0;
  frmMain.Form_MouseMove(0, 0, 320, 400);
  EXPECT_EQ(frmMain.MouseMoveY, 0);
  EXPECT_EQ(library.SongIndex, 8);
}

TEST_F(MouseTest, FullScreenPointsAreTakenInFramePixels) {
  DisplayConfig cfg;
  cfg.windowed = false;
  int32_t err = -1;
  auto d = CreateSdlDisplay(cfg, &err);
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(pump());  // what opening the window queued
  int32_t fx = 0, fy = 0;
  SDL_DisplayMode mode{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  // The centre of the desktop is the centre of the frame.
  WindowPointToFrame(mode.w / 2, mode.h / 2, &fx, &fy);
  EXPECT_EQ(fx, 320);
  EXPECT_EQ(fy, 240);
  frmMain.MouseMoveY = 0;
  // 20 frame pixels below the centre, in window pixels.
  motion(mode.w / 2, mode.h / 2 + mode.h * 20 / 480);
  ASSERT_FALSE(pump());
  EXPECT_EQ(library.SongIndex, 9);
  d.reset();
}

TEST_F(MouseTest, ButtonsPressEnterAndLeftAndTheLaneStaysHeldUntilTheKeyIsReleased) {
  screenstate.ScreenMode = 3;
  keymap.KeyFunctionMap[28] = 11;   // Enter plays lane 0
  keymap.KeyFunctionMap[203] = 12;  // Left plays lane 1
  // No lane has a note waiting, so a press only holds the lane and judges nothing.
  play.LaneNextNote.fill(-1);
  click(SDL_BUTTON_LEFT);
  click(SDL_BUTTON_RIGHT);
  ASSERT_FALSE(pump());
  EXPECT_TRUE(play.LaneHeld[0]);
  EXPECT_TRUE(play.LaneHeld[1]);
  // No release comes from the mouse; the key's own release clears it.
  ASSERT_FALSE(pump());
  EXPECT_TRUE(play.LaneHeld[0]);
  int16_t enter = 28;
  ButtonUp(enter);
  EXPECT_FALSE(play.LaneHeld[0]);

  // In a window clicks do nothing.
  settings.Windowed = true;
  // Lane 1 is still held from the right click, as nothing has released its key.
  play.LaneHeld[0] = play.LaneHeld[1] = false;
  click(SDL_BUTTON_LEFT);
  ASSERT_FALSE(pump());
  EXPECT_FALSE(play.LaneHeld[0]);
}

}  // namespace
