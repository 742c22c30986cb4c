// The select screens' pure rules as tables, the select keys and the list
// navigation, and the bad lists and titles a song library can hold.
#include <filesystem>
#include <fstream>

#include "engine/common/log.h"
#include "media/input.h"
#include "platform/text.h"
#include "tests/screen/screen_fixture.h"
#include "engine/course.h"
#include "app/key_map.h"
#include "game/main_window_keys.h"
#include "media/input.h"
#include "screen/bga.h"
#include "screen/select_text.h"
#include "tests/game/select_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// The SelectRules tests call plain functions with tables of input and wanted result, and need no
// display. The other groups use the SelectScreen fixture: they fill the library's lists, send key
// codes to ProcessKey_SongSelect and run passes of the select loop with Frames, 16 ms of fake
// clock each. Results are read from the global library, screen, play and option state, which keys
// and passes share, so the order of keys and frames within a test matters. List counts are the
// index of the last entry, which makes -1 an empty list.
TEST(SelectRules, TitleSplit) {
  struct Case {
    const char* title;
    const char* main;
    const char* sub;
  } cases[] = {
      {"Song -Remix-", "Song", "-Remix-"},
      {"Song(Long)", "Song", "(Long)"},
      {"A - B", "A", "- B"},
      {"[Intro]", "[Intro]", ""},
      {"Title \"Live\"", "Title", "\"Live\""},
      {"Tune <Short>", "Tune", "<Short>"},
      {"曲名（ピアノ版）", "曲名", "（ピアノ版）"},
      {"曲名 ～夜～", "曲名", "～夜～"},
      {"Name [A] (B)", "Name", "[A] (B)"},  // square brackets are tried before round ones
      {"One -a- two -b-", "One -a- two", "-b-"},
      {"", "", ""},
      {")))", ")))", ""},
      {"]]]）））", "]]]）））", ""},
      {"-", "-", ""},
      {"No marks at all", "No marks at all", ""},
  };
  // A split needs text before the opening mark, so "[Intro]" stays whole. With several pairs of
  // the same mark the last one wins, and a lone hyphen between words splits as well. The blank
  // between the two parts is dropped.
  for (const Case& c : cases) {
    TitleParts p = SplitTitle(c.title);
    EXPECT_EQ(p.MainTitle, c.main) << c.title;
    EXPECT_EQ(p.SubTitle, c.sub) << c.title;
  }
}

TEST(SelectRules, TitleSplitOfLongAndBrokenTitles) {
  // 9990 letters and 11 more characters make 10001, so the split must work on titles far longer
  // than the screen can show.
  const std::string longTitle = std::string(9990, 'x') + " (sub part)";
  TitleParts p = SplitTitle(longTitle);
  EXPECT_EQ(p.MainTitle, std::string(9990, 'x'));
  EXPECT_EQ(p.SubTitle, "(sub part)");
  // Bytes that are no characters stay as they are, each counted as one.
  const std::string broken = "Bad\xFF\xFE (x\x80)";
  p = SplitTitle(broken);
  EXPECT_EQ(p.MainTitle, "Bad\xFF\xFE");
  EXPECT_EQ(p.SubTitle, "(x\x80)");
}

TEST(SelectRules, WrapListIndex) {
  struct Case {
    int64_t i;
    int32_t last, want;
  } cases[] = {{-1, 9, 9}, {10, 9, 0}, {13, 9, 3}, {-23, 9, 7}, {5, -1, 0}, {0, 0, 0}, {-7, 0, 0},
               {int64_t{INT32_MAX} + 5, 99999, static_cast<int32_t>((int64_t{INT32_MAX} + 5) % 100000)}};
  for (const Case& c : cases) EXPECT_EQ(WrapListIndex(c.i, c.last), c.want) << c.i << " in 0.." << c.last;
}

TEST(SelectRules, ScrollEasingFactorAndRest) {
  struct Case {
    double fps;
    int32_t want;
  } cases[] = {{60, 80}, {100, 92}, {110, 95}, {240, 95}, {0, 62}, {65, 82}, {75, 84}};
  for (const Case& c : cases) EXPECT_EQ(ScrollEaseFactor(c.fps), c.want) << c.fps;
  // A one-row step is at rest after 21 frames at 60 frames a second.
  float off = 1.0f;
  int frames = 0;
  // 0.8 to the 20th power is 0.0115, still above the limit; the 21st gives 0.0092.
  while (std::fabs(off) >= 0.01f) {
    off = off * ScrollEaseFactor(60) / 100.0f;
    frames++;
  }
  EXPECT_EQ(frames, 21);
}

// The gap is 150000 divided by the time held, cut to whole milliseconds and never below 50: 150000
// / 388 is 386.6 and gives 386, while 60000 would give 2 and is raised to 50. A time of 0 is
// divided as if it were 1.
TEST(SelectRules, ScratchRepeatGap) {
  EXPECT_EQ(ScratchRepeatGap(388), 386);  // first repeat about 388 ms after the press
  EXPECT_EQ(ScratchRepeatGap(1000), 150);
  EXPECT_EQ(ScratchRepeatGap(3000), 50);
  EXPECT_EQ(ScratchRepeatGap(60000), 50);
  EXPECT_EQ(ScratchRepeatGap(0), 150000);
}

// Positive rows lie above the cursor row and negative ones below it. The rows are about 24 pixels
// apart and move to the right the further they are from the middle. A positive offset shifts a row
// upwards: half a row takes the top from 230 to 218.
TEST(SelectRules, RowGeometry) {
  struct Case {
    int32_t L;
    float offset;
    Rect want;
  } cases[] = {
      {0, 0.0f, {40, 230, 230, 246}},
      {6, 0.0f, {75, 84, 265, 100}},
      {-6, 0.0f, {75, 377, 265, 393}},
      {1, 0.0f, {41, 206, 231, 222}},
      // Half a row of glide puts a row half-way between its two places.
      {0, 0.5f, {40, 218, 230, 234}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListRowRect(c.L, c.offset), c.want) << "row " << c.L << " offset " << c.offset;
}

// The fade value falls by one each millisecond from 1000. The top row brightens between 600 and
// 400 and the bottom row between 0 and -200, so the list lights up from top to bottom. The darkest
// value is 1, not 0.
TEST(SelectRules, RowFade) {
  struct Case {
    float fade;
    int32_t L, want;
  } cases[] = {
      {1000, 6, 1},      // just entered: dark
      {600, 6, 1},       // top row visible after 400 ms
      {500, 6, 128},     // half-way
      {400, 6, 255},     // full at 600 ms
      {0, -6, 1},        // bottom row visible at 1000 ms
      {-200, -6, 255},   // full at 1200 ms
      {-50000, 0, 255},  // after a play: at once at full brightness
  };
  for (const Case& c : cases) EXPECT_EQ(ListRowBrightness(c.fade, c.L), c.want) << c.fade << " row " << c.L;
}

// Up to five stages stay on the first page whatever the time. Longer courses turn a page of five
// every 1000 ms: seven stages start at 0, 5, 0, and ten at 0, 5, 10, 0. A negative time still
// gives a valid page.
TEST(SelectRules, CoursePaging) {
  struct Case {
    int32_t elapsed, stages, want;
  } cases[] = {{0, 3, 0},     {5000, 5, 0},   {0, 7, 0},       {1000, 7, 5},   {2000, 7, 0},
               {1000, 10, 5}, {2000, 10, 10}, {3000, 10, 0},   {-1000, 7, 5},  {999, 7, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(CoursePageStart(c.elapsed, c.stages), c.want) << c.stages << " stages at " << c.elapsed;
}

// Steps are 0.25 below 2 and 0.5 from there up, so 2.0 goes down to 1.75 but up to 2.5. A speed
// between the steps lands on one: 2.7 goes down to 2.0. Reaching 0 turns random speed on, and
// leaving 0 turns it off.
TEST(SelectRules, HiSpeedSteps) {
  struct Case {
    float from;
    bool up;
    float want;
    bool random;
  } cases[] = {{2.0f, false, 1.75f, false}, {0.5f, false, 0.0f, true}, {0.0f, true, 0.25f, false},
               {2.0f, true, 2.5f, false},   {3.0f, false, 2.5f, false}, {1.8f, true, 2.0f, false},
               {2.7f, false, 2.0f, false},  {0.3f, false, 0.0f, true},  {1.0f, false, 0.75f, false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the wanted value, so the case fails if the function does not write
    // the flag.
    bool random = !c.random;
    EXPECT_FLOAT_EQ(HiSpeedStep(c.from, c.up, random), c.want) << c.from << (c.up ? " up" : " down");
    EXPECT_EQ(random, c.random) << c.from;
  }
  bool random = true;
  EXPECT_FLOAT_EQ(HiSpeedStep(0.0f, false, random), 0.0f);  // at 0 nothing changes
  EXPECT_TRUE(random);
}

TEST(SelectRules, PlayCountAndHiSpeedText) {
  EXPECT_EQ(PlayCountText(12, true), "012!");
  EXPECT_EQ(PlayCountText(0, false), "000");
  EXPECT_EQ(PlayCountText(1234, false), "1234");
  EXPECT_EQ(ShortDecimal(1.5f), "1.5");
  EXPECT_EQ(ShortDecimal(2.0f), "2");
  EXPECT_EQ(ShortDecimal(0.25f), "0.25");
}

// A byte that is no character becomes U+FFFD and a tab becomes a blank, while valid Japanese text
// stays as it is. Text is cut to 240 characters, which bounds what is drawn for a title of any
// length.
TEST(SelectRules, TextForRendering) {
  EXPECT_EQ(SelectTextForRendering("Bad\xFFx"), "Bad\xEF\xBF\xBDx");
  EXPECT_EQ(SelectTextForRendering("a\tb"), "a b");
  EXPECT_EQ(SelectTextForRendering("曲"), "曲");
  EXPECT_EQ(Len(SelectTextForRendering(std::string(10000, 'y'))), 240);
}

// --- keys ---------------------------------------------------------------

class SelectKeys : public SelectScreen {
 protected:
  // These tests need no pictures or font, so they also run where the default data folder is
  // missing.
  void SetUp() override { Start(false); }
  void Key(int16_t code) { ProcessKey_SongSelect(code); }
  void TenSongs() {
    std::vector<SongRecord> l;
    for (int i = 0; i < 10; ++i) l.push_back(Entry("Song " + std::to_string(i)));
    // This also puts the cursor back on entry 0, but leaves the scroll offset and the options as
    // earlier keys set them.
    SetSongList(l);
    screenstate.ScreenMode = 0;
  }
};

TEST_F(SelectKeys, OptionCycles) {
  int sides[4];
  for (int& s : sides) {
    Key(68);
    s = options.ForcedPlayerSide;
  }
  EXPECT_EQ(sides[0], 1);
  EXPECT_EQ(sides[1], 2);
  EXPECT_EQ(sides[2], 3);
  EXPECT_EQ(sides[3], 0);

  int hide[5];
  for (int& h : hide) {
    Key(59);
    // Packs the three flags into one number. The key counts through hidden, sudden, both together,
    // stealth and none, which read 1, 2, 3, 4, 0.
    h = (settings.Hidden ? 1 : 0) + (settings.Sudden ? 2 : 0) + (settings.Stealth ? 4 : 0);
  }
  EXPECT_EQ(hide[0], 1);
  EXPECT_EQ(hide[1], 2);
  EXPECT_EQ(hide[2], 3);
  EXPECT_EQ(hide[3], 4);
  EXPECT_EQ(hide[4], 0);

  Key(60);
  EXPECT_TRUE(options.RandomMode);
  Key(60);
  EXPECT_TRUE(options.ExRandomMode);
  EXPECT_FALSE(options.RandomMode);
  Key(60);
  EXPECT_FALSE(options.ExRandomMode || options.RandomMode);

  Key(62);
  EXPECT_TRUE(settings.Kelv);
  Key(62);
  EXPECT_TRUE(options.SplitMode);
  EXPECT_FALSE(settings.Kelv);
  Key(62);
  EXPECT_FALSE(options.SplitMode || settings.Kelv);

  Key(64);
  EXPECT_TRUE(settings.ShowRec);
  Key(64);
  EXPECT_TRUE(settings.UserRec);
  EXPECT_FALSE(settings.ShowRec);
  Key(64);
  EXPECT_FALSE(settings.UserRec || settings.ShowRec);

  Key(63);
  EXPECT_TRUE(options.Mode4D);
  EXPECT_EQ(logstate.MessageText.rfind("4DMODE: True", 0), 0u) << logstate.MessageText;
}

TEST_F(SelectKeys, CursorWrapsAndGlides) {
  TenSongs();
  Key(200);
  EXPECT_EQ(library.SongIndex, 9);
  // The new entry stood one row above the cursor, so it starts there at +1 and glides to the
  // middle.
  EXPECT_FLOAT_EQ(selectscreen.ScrollOffset, 1.0f);
  library.SongIndex = 8;
  Key(209);
  EXPECT_EQ(library.SongIndex, 3);
  // Offsets add up: the 1 left from the step up and the -5 of this page make -4. The index goes
  // from 8 to 13 and wraps to 3.
  EXPECT_FLOAT_EQ(selectscreen.ScrollOffset, -4.0f);
  Key(201);
  EXPECT_EQ(library.SongIndex, 8);
  // The title of the entry under the cursor is split for the title block.
  library.SongList[2].Title = "Song -Remix-";
  library.SongIndex = 1;
  Key(208);
  EXPECT_EQ(selectscreen.MainTitle, "Song");
  EXPECT_EQ(selectscreen.SubTitle, "-Remix-");
  EXPECT_TRUE(play.QuitPlay);
  EXPECT_EQ(selectscreen.CursorMoveTime, static_cast<int32_t>(timeGetTime()));
}

TEST_F(SelectKeys, TabIntoTheCourseListAndOutToTheJukeboxes) {
  library.JukeList = {Entry("A"), Entry("B"), Entry("C")};
  library.JukeCount = 2;
  library.CourseList = {Entry("[MAKE NEW COURSE]"), Entry("Course")};
  library.CourseCount = 1;
  selectscreen.JukeCursor = 2;
  TenSongs();
  Key(15);
  EXPECT_EQ(screenstate.ScreenMode, 7);
  EXPECT_TRUE(options.CourseMode);
  EXPECT_EQ(library.SongCount, 1);
  // The flags beside the list must be resized along with it; ten songs are replaced by two courses
  // here.
  EXPECT_EQ(library.SongCleared.size(), 2u);
  EXPECT_EQ(play.TransitionState, TRANS_COURSE_WIPE_IN);
  Key(15);
  EXPECT_EQ(screenstate.ScreenMode, 6);
  EXPECT_FALSE(options.CourseMode);
  // The cursor comes back from JukeCursor, not from its place in the course list.
  EXPECT_EQ(library.SongIndex, 2);
  EXPECT_EQ(library.SongList[2].Title, "C");
  EXPECT_EQ(play.TransitionState, TRANS_COURSE_WIPE_OUT);
  // Left on the song list goes back to the jukeboxes, elsewhere nothing.
  TenSongs();
  Key(203);
  EXPECT_EQ(screenstate.ScreenMode, 6);
  Key(203);
  EXPECT_EQ(screenstate.ScreenMode, 6);
}

TEST_F(SelectKeys, AnEmptyJukeboxStaysOnTheListOfLists) {
  library.JukeList = {Entry("Nothing here", 0, "", "", "/nonexistent/kvt/empty.kls")};
  library.JukeCount = 0;
  JukeReady();
  Key(28);
  // No songs can be read from this path, so the key must leave both the mode and the list on
  // screen unchanged; switching first would show an empty song list.
  EXPECT_EQ(screenstate.ScreenMode, 6);
  EXPECT_EQ(library.SongCount, 0);
  EXPECT_EQ(library.SongList[0].Title, "Nothing here");
  EXPECT_FALSE(logstate.MessageText.empty());
  Frames(3);  // and the screen still draws
}

TEST_F(SelectKeys, DecisionNeedsTheChartAndTheRecord) {
  const std::string dir = MakeTempDir("select_decide");
  const std::string chartPath = dir + "/a.bms";
  { std::ofstream(chartPath) << "#TITLE a\r\n"; }
  // The first entry has no chart file and the second has one but no record, so each refusal can be
  // seen by itself before the decision goes through.
  SetSongList({Entry("gone", 1, "", "", dir + "/missing.bms"), Entry("a", 1, "", "", chartPath)});
  screenstate.ScreenMode = 0;
  Key(28);
  EXPECT_EQ(play.FadeEndPending, 0);
  library.SongIndex = 1;
  settings.ShowRec = true;
  Key(28);
  EXPECT_EQ(play.FadeEndPending, 0);
  EXPECT_EQ(logstate.MessageText.rfind("RECORD NOT EXISTS. CAN'T START PLAYING!", 0), 0u);
  settings.ShowRec = false;
  // The high bit marks a key as held. With key 42 down, the decision also turns the hard gauge on.
  input.KeyState[42] = 0x80;
  Key(28);
  EXPECT_EQ(play.FadeEndPending, 1);
  EXPECT_TRUE(options.HardGauge);
}

TEST_F(SelectKeys, EscapeInTheCourseEditorsSongPickGoesBack) {
  TenSongs();
  selectscreen.courseMaking = true;
  Key(1);
  EXPECT_EQ(screenstate.ScreenMode, 10);
  // Enter in the song pick puts the entry into the stage being edited.
  TenSongs();
  // Only ten songs are set up and no stages, so the pick into row 2 has to grow the stage list to
  // at least three before it stores the entry.
  selectscreen.CourseEditRow = 2;
  library.SongIndex = 4;
  Key(28);
  ASSERT_GE(course.CourseSongs.size(), 3u);
  EXPECT_EQ(course.CourseSongs[2].Title, "Song 4");
  EXPECT_EQ(screenstate.ScreenMode, 10);
}

TEST_F(SelectKeys, JoystickButtons) {
  TenSongs();
  const int16_t scratch = 300, other = 301, key4 = 302, key6 = 303, key1 = 304, key2 = 305;
  // Codes from 300 up stand for joystick buttons here; the map gives each one a lane function, and
  // the conversion turns that into a keyboard code.
  keymap.KeyFunctionMap[scratch] = 16;
  keymap.KeyFunctionMap[other] = 27;
  keymap.KeyFunctionMap[key4] = 14;
  keymap.KeyFunctionMap[key6] = 18;
  keymap.KeyFunctionMap[key1] = 11;
  keymap.KeyFunctionMap[key2] = 12;
  int16_t k = scratch;
  EXPECT_EQ(ssKeyCvt_Joy(k), 200);
  EXPECT_EQ(selectscreen.ScratchRepeat, 200);
  k = other;
  EXPECT_EQ(ssKeyCvt_Joy(k), 208);
  k = key4;
  EXPECT_EQ(ssKeyCvt_Joy(k), 203);
  k = key6;
  EXPECT_EQ(ssKeyCvt_Joy(k), 15);
  k = key1;
  EXPECT_EQ(ssKeyCvt_Joy(k), 28);
  k = key2;
  EXPECT_EQ(ssKeyCvt_Joy(k), 42);
  k = 399;  // not a lane: unchanged
  EXPECT_EQ(ssKeyCvt_Joy(k), 399);

  // While this is held the same buttons do something else: the scratch changes the speed and
  // passes its code on unchanged, and the others reach an option key and the lane option screen.
  // The screen they leave is kept in ReturnScreenMode.
  mainkeys.FnShiftHeld = true;
  settings.HiSpeed = 2.0f;
  k = scratch;
  ssKeyCvt_Joy(k);
  EXPECT_FLOAT_EQ(settings.HiSpeed, 1.75f);
  EXPECT_EQ(k, scratch);
  k = key1;
  EXPECT_EQ(ssKeyCvt_Joy(k), 59);
  k = key2;
  ssKeyCvt_Joy(k);
  EXPECT_EQ(screenstate.ScreenMode, 12);
  EXPECT_EQ(screenstate.ReturnScreenMode, 0);
}

TEST_F(SelectKeys, ScratchRepeatComesFasterTheLongerItIsHeld) {
  TenSongs();
  keymap.KeyFunctionMap[300] = 17;
  int16_t k = 300;
  ProcessKey_SongSelect(k);  // the press itself steps once
  EXPECT_EQ(library.SongIndex, 1);
  std::vector<int32_t> steps;
  const int32_t start = static_cast<int32_t>(timeGetTime());
  int32_t last = library.SongIndex;
  for (int i = 0; i < 250; ++i) {  // 4 s at 16 ms a pass
    Frames(1);
    if (library.SongIndex != last) {
      steps.push_back(static_cast<int32_t>(timeGetTime()) - start);
      last = library.SongIndex;
    }
  }
  // Must be an assertion that stops the test, since the lines below read the first and the last
  // two steps.
  ASSERT_GE(steps.size(), 10u);
  EXPECT_GE(steps[0], 388);
  // A step can only come on a pass, so the first may be up to 16 ms later than the 388 ms.
  EXPECT_LE(steps[0], 388 + 16);
  const int32_t lateGap = steps.back() - steps[steps.size() - 2];
  // The gap has shrunk to its lower limit of 50 ms by then, and the first multiple of 16 above
  // that is 64.
  EXPECT_LE(lateGap, 64);
  selectscreen.ScratchRepeat = 0;  // the release
  const int32_t before = library.SongIndex;
  Frames(30);
  EXPECT_EQ(library.SongIndex, before);
}

TEST_F(SelectKeys, CursorKeyRepeatStartsAfter300ms) {
  TenSongs();
  input.KeyRepeatState = 1;
  input.KeyRepeatCode = 208;
  input.KeyRepeatTime = timeGetTime();
  const uint32_t pressed = input.KeyRepeatTime;
  Frames(18);  // 288 ms
  EXPECT_EQ(input.KeyRepeatState, 1);
  Frames(1);  // 304 ms: more than 300
  EXPECT_EQ(input.KeyRepeatState, 2);
  const uint32_t entered = input.KeyRepeatTime;
  EXPECT_EQ(entered - pressed, 304);
  // Then a repeat on the first pass more than 50 ms later (64 ms at 16 ms a pass).
  Frames(3);
  // 48 ms have passed since the repeat began, so the time has not moved; it is set again when the
  // next repeat fires.
  EXPECT_EQ(input.KeyRepeatTime, entered);
  Frames(1);
  EXPECT_EQ(input.KeyRepeatTime - entered, 64u);
}

TEST_F(SelectKeys, NoSmoothScrollRestsOnTheNextPass) {
  TenSongs();
  settings.NOSMOOTHSCROLL = true;
  Key(208);
  Frames(1);
  EXPECT_EQ(selectscreen.ScrollOffset, 0.0f);
  settings.NOSMOOTHSCROLL = false;
  Key(208);
  Frames(1);
  EXPECT_LT(selectscreen.ScrollOffset, 0.0f);
  EXPECT_GT(selectscreen.ScrollOffset, -1.0f);
  // At the 60 frames a second set in Start a one-row glide rests after 21 frames, so 40 are
  // enough.
  Frames(40);
  EXPECT_EQ(selectscreen.ScrollOffset, 0.0f);
}

TEST_F(SelectKeys, LaneOptionScreenIsDrawnUntilItIsLeft) {
  screenstate.ScreenMode = 12;
  const int32_t before = capture_->presents;
  Frames(5);
  EXPECT_EQ(capture_->presents, before + 5);
}

// --- bad lists ---------------------------------------------------------

class SelectBadLists : public SelectScreen {
 protected:
  // With the data folder the pictures and the font are really drawn; without it these tests are
  // skipped.
  void SetUp() override { Start(true); }
  // Every key of the select screens and a few frames of each screen.
  void Everything() {
    for (int32_t mode : {0, 6, 7, 1, 2}) {
      screenstate.ScreenMode = mode;
      // A key may change the mode, and the mode is not put back between keys, so later keys also
      // run on whatever screen an earlier one led to.
      for (int16_t code : {200, 208, 201, 209, 203, 57, 211, 79, 80, 81, 75}) {
        int16_t c = code;
        ProcessKey_SongSelect(c);
        Frames(2);
      }
      // Set again because the keys above may have left this screen, and its own frames are still
      // to be drawn.
      screenstate.ScreenMode = mode;
      Frames(3);
    }
  }
};

TEST_F(SelectBadLists, EmptyListsDrawAnEmptyScreen) {
  SetSongList({});
  library.JukeCount = -1;
  library.CourseCount = -1;
  Everything();
  int16_t enter = 28;
  for (int32_t mode : {0, 6, 7}) {
    screenstate.ScreenMode = mode;
    ProcessKey_SongSelect(enter);
  }
  EXPECT_EQ(library.SongCount, -1);
  EXPECT_EQ(play.FadeEndPending, 0);
  // A count the vectors do not hold, and a cursor far outside.
  library.SongCount = 50;
  library.SongIndex = -12345;
  screenstate.ScreenMode = 0;
  // A huge offset with a cursor far outside the list: the draw has to bring both into range before
  // it uses them as an index or a position.
  selectscreen.ScrollOffset = 1e9f;
  Frames(3);
  chexec();
  Frames(3);
}

TEST_F(SelectBadLists, OneEntryAndTheLongestTitles) {
  settings.ShowClearedOnList = true;
  // The level is close to the largest 32-bit value, so its text is far wider than that of a normal
  // level.
  SetSongList({Entry(std::string(10000, 'W'), 2000000000, std::string(10000, 'a'), std::string(10000, 'g'))});
  library.JukeList = library.SongList;
  library.JukeCount = 0;
  library.CourseList = library.SongList;
  library.CourseCount = 0;
  Everything();
  SetSongList({Entry("\xFF\xFE\x80 bad bytes \xC3"), Entry(")))]]]）））"), Entry("～～～"), Entry("")});
  screenstate.ScreenMode = 0;
  chexec();
  Frames(5);
  // The cache of drawn texts must stay bounded however many titles pass through it.
  EXPECT_LE(SelectTextCacheSize(), 2048u);
}

TEST_F(SelectBadLists, AHundredThousandEntries) {
  std::vector<SongRecord> l(100000);
  for (int i = 0; i < 100000; ++i) l[static_cast<size_t>(i)] = Entry("曲 " + std::to_string(i), i % 12);
  SetSongList(std::move(l));
  screenstate.ScreenMode = 0;
  // Twenty single steps and twenty pages of five, all upwards, move the cursor 120 back from 0, so
  // it wraps at once and ends near 99880.
  for (int i = 0; i < 40; ++i) {
    int16_t c = i % 2 ? 201 : 200;
    ProcessKey_SongSelect(c);
    Frames(1);
  }
  EXPECT_GE(library.SongIndex, 0);
  EXPECT_LE(library.SongIndex, 99999);
  Frames(30);
}

TEST_F(SelectBadLists, ClearMarkScannerReadsOneEntryAFrame) {
  const std::string dir = MakeTempDir("select_scan");
  // A score file of 446 bytes whose byte 444 is set counts as cleared; the five bytes of c.ksd do
  // not reach that far.
  std::string score(446, '\0');
  score[444] = 1;
  { std::ofstream(dir + "/a.ksd", std::ios::binary) << score; }
  { std::ofstream(dir + "/b.kpd", std::ios::binary) << "x"; }
  { std::ofstream(dir + "/c.ksd", std::ios::binary) << "short"; }  // too short: no flag
  SetSongList({Entry("a", 1, "", "", dir + "/a.bms"), Entry("b", 1, "", "", dir + "/b.bms"),
               Entry("c", 1, "", "", dir + "/c.bms")});
  screenstate.ScreenMode = 0;
  settings.ShowClearedOnList = false;
  // With the marks switched off the scan must not start, so no file is read however long the list
  // is shown.
  Frames(40);
  EXPECT_FALSE(library.SongCleared[0]);
  EXPECT_EQ(selectscreen.ClearScanIndex, 0);

  settings.ShowClearedOnList = true;
  selectscreen.ListSettle = 3.0f;
  selectscreen.ListSettleTarget = 1;
  Frames(24);  // the list settles first
  EXPECT_EQ(selectscreen.ClearScanIndex, 0);
  Frames(1);
  EXPECT_EQ(selectscreen.ClearScanIndex, 1);
  EXPECT_TRUE(library.SongCleared[0]);
  EXPECT_EQ(logstate.MessageText.rfind("clear check... 0", 0), 0u);
  // The index goes from 1 through 2 and 3 to 4: two passes read the remaining entries and the
  // third steps past the end.
  Frames(3);
  EXPECT_TRUE(library.SongHasRecord[1]);
  // The clear mark and the record come from different files, so a score file alone does not count
  // as a record.
  EXPECT_FALSE(library.SongHasRecord[0]);
  EXPECT_FALSE(library.SongCleared[2]);
  EXPECT_EQ(selectscreen.ClearScanIndex, 4);  // past the end: the scan is over
}

// What follows the last dot of the file name is replaced. A dot in a folder name does not count,
// so a name without an extension gets one added.
TEST(SelectRules, SiblingFiles) {
  EXPECT_EQ(SiblingFile("/a/b/song.bms", "ksd"), "/a/b/song.ksd");
  EXPECT_EQ(SiblingFile("/a/b.c/song", "kpd"), "/a/b.c/song.kpd");
  EXPECT_EQ(SiblingFile("/a/b/x.y.bme", "ksd"), "/a/b/x.y.ksd");
}

}  // namespace
