// The chart preview under a fake clock with fake engine calls: the delay
// against a moving cursor, loads overtaken by keys, the one-beat sound
// preload, the ducking of the select music, the stop, the course list, and
// a decision made while the preview loads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/library/list_store.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/course.h"
#include "engine/play_state.h"
#include "game/preview.h"
#include "game/song_road.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "screen/select_draw.h"
#include "screen/select_state.h"
#include "tests/screen/screen_fixture.h"

using namespace kvt;

namespace {

// Each test arms the preview delay with EnablePlayCurSongTimer, then calls Run, which moves the
// manual clock and pumps events so that timers fire inside it. The engine calls the preview makes
// go to the lambdas SetUp puts into previewcalls; they note paths, sound numbers, seeks and frames
// in the fixture and hand back a chart built from objects. The hooks duringLoad and duringWav run
// while a load is still on the stack, which is how a key press in the middle of it is played.
// Library, settings, play and screen state are globals, so a test sets what it needs before the
// delay runs out.
ObjRec Obj(int32_t pos, int32_t channel, int32_t value) {
  ObjRec o;
  o.Position = pos;
  o.Channel = channel;
  o.Value = value;
  return o;
}

class Preview : public ::testing::Test {
 protected:
  // One test also calls this by hand for each of its cases, so everything here is assigned anew
  // and nothing is appended.
  void SetUp() override {
    ClockSetManual(true);
    ClockSet(50000);
    SongRecord a, b;
    a.Path = "/charts/a.bms";
    a.Title = "A";
    b.Path = "/charts/b.bms";
    b.Title = "B";
    library.SongList = {a, b};
    // SongCount is the index of the last entry, not the number of entries: two songs give 1.
    library.SongCount = 1;
    library.SongIndex = 0;
    screenstate.ScreenMode = ModeSongSelect;
    settings.BMSPreview = 1;
    settings.PreviewDelay = 1000;
    settings.WAVLoadmode = 0;
    settings.NoBGA = false;
    // A background picture, silence, then the first sound at 96.
    objects = {Obj(0, 4, 1), Obj(96, 1, 1), Obj(100, 3, 9), Obj(120, 11, 2), Obj(144, 12, 3), Obj(145, 13, 4),
               Obj(400, 11, 5)};
    // The lambdas capture this fixture, and gtest makes a new one for each test, so the calls have
    // to be set again every time.
    PreviewCalls& c = previewcalls;
    c.BMSLoad = [this](const std::string& path) {
      loads.push_back(path);
      // Sampled inside the loader because the load changes these settings only for its own
      // duration; afterwards the tests see the player's values again.
      lightDuringLoad = settings.WAVLoadmode == 1 && settings.NoBGA && !options.CourseMode && options.PreviewLoad;
      chart.ObjList = objects;
      chart.ObjCount = static_cast<int32_t>(objects.size());
      // The chart is already filled when the hook runs, so an overtaken load has sounds it could
      // play, and its silence is due to the key alone.
      if (duringLoad) duringLoad();
      return loadResult;
    };
    c.BMSInit = [] {};
    c.UnloadBMS = [this] { unloads++; };
    c.LoadWav = [this](int32_t id) {
      wavs.push_back(id);
      if (duringWav) duringWav();
    };
    c.SeekPlayPosition = [this](int32_t at, bool) { seekAt = at; };
    c.ProcessPlayFrame = [this] {
      // With framesToEnd at 0 the chart never ends by itself; with 40 the fortieth frame ends it.
      frames++;
      if (framesToEnd > 0 && frames >= framesToEnd) play.ChartPlaying = false;
    };
    c.LoadCourseFile = [this](const std::string& path, bool headerOnly) {
      courseLoads.push_back(path);
      EXPECT_FALSE(headerOnly);
    };
  }

  // The pump in 10 ms passes for ms milliseconds.
  static void Run(uint32_t ms) {
    // The clock moves before the events are pumped, so a timer due at the new time fires in the
    // same pass. Run(1010) makes 101 passes and so gets past the 1000 ms delay.
    for (uint32_t t = 0; t < ms; t += 10) {
      ClockAdvance(10);
      DoEvents();
    }
  }
  // What a cursor move does to the preview (chexec).
  static void MoveCursor(int32_t index) {
    // The index changes first, then the timer is switched off and on, which starts the delay from
    // zero for the new entry.
    library.SongIndex = index;
    play.QuitPlay = true;
    EnablePlayCurSongTimer(false);
    EnablePlayCurSongTimer(true);
  }

  std::vector<ObjRec> objects;
  std::vector<std::string> loads, courseLoads;
  std::vector<int32_t> wavs;
  std::function<void()> duringLoad, duringWav;
  // A seekAt of -1 means that no seek took place.
  int32_t loadResult = 1, seekAt = -1, unloads = 0, frames = 0, framesToEnd = 0;
  bool lightDuringLoad = false;
};

TEST_F(Preview, ACursorFasterThanTheDelayNeverLoadsAndARestLoadsOnce) {
  EnablePlayCurSongTimer(true);
  // Ten moves 500 ms apart take five seconds, yet no rest lasts 1000 ms. The last move has i = 9,
  // so the cursor rests on entry 1.
  for (int i = 0; i < 10; ++i) {
    Run(500);
    MoveCursor(i % 2);
  }
  EXPECT_TRUE(loads.empty());
  Run(990);
  EXPECT_TRUE(loads.empty());
  Run(20);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0], "/charts/b.bms");  // where the cursor came to rest
  // The delay fires once per rest.
  framesToEnd = 3;
  // The preview ends after three frames, and the rest of the 3000 ms would let a repeating delay
  // load again.
  Run(3000);
  EXPECT_EQ(loads.size(), 1u);
}

// A beat is 48 positions here, so the preload covers 96 to 144 with both ends included. The object
// at 100 lies inside that range but is on channel 3, which does not count as a sound.
TEST_F(Preview, TheLightLoadReadsOneBeatOfSoundsAndStartsAtTheFirstSound) {
  EnablePlayCurSongTimer(true);
  Run(1010);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_TRUE(lightDuringLoad);
  // 96 starts it; 120 and 144 are within a beat; 145 and 400 load on demand.
  EXPECT_EQ(wavs, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(seekAt, 96);
  EXPECT_TRUE(play.ChartPlaying);
  EXPECT_TRUE(settings.PlayKeySound);
  EXPECT_FALSE(settings.UserPlay);
  EXPECT_EQ(settings.WAVLoadmode, 0);
  EXPECT_FALSE(settings.NoBGA);
  EXPECT_EQ(logstate.MessageText.rfind("load:/charts/a.bms", 0), 0u) << logstate.MessageText;
  Run(100);
  // A playing preview asks for one frame every 20 ms, so ten passes of 10 ms give five.
  EXPECT_EQ(frames, 5);
}

TEST_F(Preview, AChartWithoutSoundsStartsAtItsFirstObject) {
  objects = {Obj(30, 4, 1), Obj(60, 3, 2)};
  EnablePlayCurSongTimer(true);
  Run(1010);
  EXPECT_TRUE(wavs.empty());
  EXPECT_EQ(seekAt, 30);
  EXPECT_TRUE(play.ChartPlaying);
}

TEST_F(Preview, AMissingChartEndsTheLoadQuietly) {
  loadResult = -1;
  EnablePlayCurSongTimer(true);
  Run(1010);
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_TRUE(options.LoadAbort);
  EXPECT_TRUE(wavs.empty());
  EXPECT_FALSE(play.ChartPlaying);
  Run(200);
  EXPECT_EQ(frames, 0);
}

// Whatever overtakes the load, it never plays, and the screen the player
// went to stays.
TEST_F(Preview, ALoadOvertakenByAKeyNeverStarts) {
  struct Case {
    const char* name;
    std::function<void()> key;
    int32_t mode;
    bool courseMode;
  };
  // The move there and back ends on the entry being loaded, so comparing the index alone would not
  // notice that the load was overtaken.
  const Case cases[] = {
      {"cursor move", [] { MoveCursor(1); }, ModeSongSelect, false},
      {"cursor there and back", [] { MoveCursor(1), MoveCursor(0); }, ModeSongSelect, false},
      {"decision", [] { KillTimer(kMainWindow, 5), EnablePlayCurSongTimer(false); }, ModeSongSelect, false},
      {"Left to the jukebox lists", [] { screenstate.ScreenMode = ModeJukeSelect; }, ModeJukeSelect, false},
      {"Tab to the courses",
       [] {
         screenstate.ScreenMode = ModeCourseSelect;
         options.CourseMode = true;
       },
       ModeCourseSelect, true},
  };
  for (const Case& c : cases) {
    for (bool inSoundLoad : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inSoundLoad ? " during the sound preload" : " during the chart load"));
      ResetPreview();
      SetUp();
      // SetUp leaves these fields alone, so the values of the previous case are cleared by hand.
      play.ChartPlaying = false;
      play.QuitPlay = false;
      wavs.clear();
      seekAt = -1;
      // LoadWav runs the hook for each sound; the flag keeps the key to a single press.
      bool once = false;
      auto key = [&] {
        if (!once) c.key();
        once = true;
      };
      (inSoundLoad ? duringWav : duringLoad) = key;
      (inSoundLoad ? duringLoad : duringWav) = nullptr;
      EnablePlayCurSongTimer(true);
      Run(1010);
      EXPECT_FALSE(play.ChartPlaying);
      EXPECT_EQ(seekAt, -1);
      // The fake notes the sound before it runs the key, so a key during the preload leaves one
      // entry, and a key during the chart load none.
      EXPECT_LE(wavs.size(), inSoundLoad ? 1u : 0u);
      EXPECT_EQ(screenstate.ScreenMode, c.mode);
      EXPECT_EQ(options.CourseMode, c.courseMode);
      EXPECT_FALSE(PreviewLoadRunning());
      const int32_t before = frames;
      // The cursor cases arm a new delay, but only about 110 of its 1000 ms have passed by the end
      // of this run, so no second load mixes in.
      Run(100);
      EXPECT_EQ(frames, before);
    }
  }
}

TEST_F(Preview, ADecisionDuringTheLoadRunsTheRoadOnlyAfterIt) {
  play.FadeEndPending = 0;  // the road's handler then returns at once
  // Starts as true so that the check fails if the hook never runs. The run timer switches itself
  // off when it fires, so a timer still enabled has not fired.
  bool firedInside = true;
  duringLoad = [&] {
    KillTimer(kMainWindow, 5);
    EnablePlayCurSongTimer(false);
    timRunFESub().SetEnabled(true);
    // Loading lets events through; the run timer is due many times over.
    Run(100);
    firedInside = !timRunFESub().Enabled();
  };
  EnablePlayCurSongTimer(true);
  // Exactly 1000 ms, not 1010: the load comes in the last pass, and one more pass could fire the
  // run timer before the checks below.
  Run(1000);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_FALSE(firedInside);
  EXPECT_TRUE(timRunFESub().Enabled());
  Run(20);
  EXPECT_FALSE(timRunFESub().Enabled());
  EXPECT_FALSE(play.ChartPlaying);
}

TEST_F(Preview, TheMusicDucksWhileItPlaysAndTheChartStopsByItself) {
  selectscreen.SelectSoundVolume = 0;
  framesToEnd = 40;
  EnablePlayCurSongTimer(true);
  Run(1000);
  ASSERT_TRUE(play.ChartPlaying);
  // 31 ticks of 20 ms lower the volume by 50 each, which gives -1550; the ticks after that leave
  // it there.
  Run(31 * 20);
  EXPECT_EQ(selectscreen.SelectSoundVolume, -1550);
  Run(200);
  EXPECT_EQ(selectscreen.SelectSoundVolume, -1550);
  Run(200);
  EXPECT_EQ(frames, 40);
  EXPECT_FALSE(play.ChartPlaying);
  EXPECT_FALSE(settings.PlayKeySound);
  EXPECT_TRUE(settings.UserPlay);
  EXPECT_EQ(unloads, 2);  // before the load and at the stop
  EXPECT_EQ(logstate.MessageText.rfind("PLAY STOP", 0), 0u) << logstate.MessageText;

  // The select frame brings the music back by 50 a frame.
  test::StartHeadlessDisplay();
  for (int i = 0; i < 10; ++i) DrawList();
  EXPECT_EQ(selectscreen.SelectSoundVolume, -1050);
  // From -1050 the music needs 21 frames to reach 0; the other 19 show that it does not rise above
  // that.
  for (int i = 0; i < 40; ++i) DrawList();
  EXPECT_EQ(selectscreen.SelectSoundVolume, 0);
}

TEST_F(Preview, AStopRequestEndsThePreviewAtTheNextTick) {
  EnablePlayCurSongTimer(true);
  Run(1010);
  ASSERT_TRUE(play.ChartPlaying);
  screenstate.ScreenMode = ModeJukeSelect;  // Left: the list change asks it to stop
  play.QuitPlay = true;
  Run(20);
  EXPECT_FALSE(play.ChartPlaying);
  const int32_t stopped = frames;
  Run(200);
  EXPECT_EQ(frames, stopped);
  EXPECT_EQ(screenstate.ScreenMode, ModeJukeSelect);
}

TEST_F(Preview, OffItLoadsNoChartButTheCourseListStillLoadsItsStages) {
  settings.BMSPreview = 0;
  EnablePlayCurSongTimer(true);
  Run(1010);
  EXPECT_TRUE(loads.empty());

  // In the course list the path under the cursor is a course file, so it goes to LoadCourseFile
  // and not to BMSLoad.
  screenstate.ScreenMode = ModeCourseSelect;
  library.SongIndex = 1;
  settings.BMSPreview = 1;
  EnablePlayCurSongTimer(true);
  Run(1010);
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(courseLoads, (std::vector<std::string>{"/charts/b.bms"}));
  EXPECT_EQ(selectscreen.courseName, "B");

  // The new-course entry clears the stages.
  course.CourseSongs.resize(3);
  library.SongIndex = 0;
  EnablePlayCurSongTimer(true);
  Run(1010);
  EXPECT_TRUE(course.CourseSongs.empty());
  EXPECT_EQ(courseLoads.size(), 1u);
}

TEST_F(Preview, ARunningPreviewIsNotLoadedAgainAndAZeroDelayNeverFires) {
  EnablePlayCurSongTimer(true);
  Run(1010);
  ASSERT_EQ(loads.size(), 1u);
  // The delay runs out again while the preview plays, and that must not load the chart a second
  // time.
  EnablePlayCurSongTimer(true);
  Run(1010);
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_TRUE(play.ChartPlaying);

  settings.PreviewDelay = 0;
  // The running preview is stopped first; otherwise it would hold back the load by itself and the
  // zero delay would prove nothing.
  play.QuitPlay = true;
  Run(20);
  EnablePlayCurSongTimer(true);
  Run(3000);
  EXPECT_EQ(loads.size(), 1u);
}

}  // namespace
