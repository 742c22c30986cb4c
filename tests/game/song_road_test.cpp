// The song road as the screen modes it goes through, under a fake clock,
// with fakes for the load, the play, the result screen and the files: a
// chart, a course and a jukebox run; failed, aborted and stale loads; the
// jukebox order; the loading screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/library/list_store.h"
#include "engine/chart.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/course.h"
#include "engine/play_effects.h"
#include "engine/play_state.h"
#include "game/song_road.h"
#include "media/pictures.h"
#include "platform/pump.h"
#include "screen/bga.h"
#include "tests/screen/screen_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// How a faked play of one chart ends.
struct Outcome {
  // The default is a play that reaches the end, so a test lists only the plays that should stop
  // early.
  bool reachedEnd = true;
};

// Fixture that replaces the road's outside calls with fakes writing to two records: `events` holds
// the calls in order, `modes` the screen modes passed through. A test arranges globals and the
// maps below, runs Decide, then compares the records.
class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessDisplay();
    ASSERT_TRUE(display.BackBuffer);
    ClockSetManual(true);
    ClockSet(100000);
    // One 60 Hz frame per pass of the pump; every mode the road shows is
    // noted as it goes.
    AddPumpSource([this] {
      // The mode is noted before the hook runs and the clock moves, so a mode that lasts a single
      // frame is still recorded even if the hook changes state.
      note(screenstate.ScreenMode);
      if (onFrame) onFrame();
      // The clock is manual, so this is what moves time on while the road waits. Without it a
      // timed loading screen would never end.
      ClockAdvance(16);
    });
    dir_ = MakeTempDir("road");
    RoadCalls& c = roadcalls;
    // The result codes follow the failure test below: 1 is loaded, 0 aborted and -1 not found. The
    // time is taken before the failure check, so failed loads are stamped too.
    c.BMSLoad = [this](const std::string& path) {
      log("load " + path);
      loadAt_ = timeGetTime();
      note(screenstate.ScreenMode);
      if (failLoad.count(path)) return failLoad[path];
      chart.ObjCount = 0;
      chart.ChartHeader.Player = 1;
      return int32_t{1};
    };
    c.LoadCourse = [this](const std::string& path) {
      log("course " + path);
      // These two are copied at the moment of the call because the road may change or restore the
      // globals before the test can look at them.
      abortAtCourseLoad = options.LoadAbort;
      wavLoadmodeAtLoad = settings.WAVLoadmode;
      chart.ObjCount = 0;
      chart.ChartHeader.Player = 1;
    };
    c.PlayLoop = [this] {
      log("play " + std::to_string(library.SongIndex));
      // Taken during the play, since the gauge setting is put back once the run is over.
      hardGaugeInPlay.push_back(options.HardGauge);
      note(screenstate.ScreenMode);
      // Outcomes are keyed by the number of the play, counted from 0 over the whole run, not by
      // the chart's index. A jukebox order is shuffled, so the index would not tell which play
      // comes when.
      const Outcome o = outcomes.count(plays_) ? outcomes[plays_] : Outcome{};
      plays_++;
      // The play ran over ten objects; a quit or failed play stops short.
      chart.ObjCount = 10;
      // A full play has passed 10 of 10 objects, a cut one 4 of 10. ReachedEnd is set to match, so
      // the two never contradict each other.
      play.NextObjIndex = o.reachedEnd ? 10 : 4;
      play.ReachedEnd = o.reachedEnd;
      play.QuitPlay = true;
      // The fakes for the play, the result and the ranking set these modes themselves. The
      // expected mode lists therefore check which of them the road calls and in what order, and
      // the return to the select screen is the road's own.
      screenstate.ScreenMode = ModePlayEnd;
      note(screenstate.ScreenMode);
    };
    c.ShowResult = [this] {
      screenstate.ScreenMode = ModeResult;
      note(screenstate.ScreenMode);
      log("result");
    };
    c.LoadScoreDat = [this] { log("loadscore"); };
    c.AddScoreDat = [this] {
      screenstate.ScreenMode = ModeNameEntry;
      note(screenstate.ScreenMode);
      log("ranking");
    };
    c.SaveScoreDat = [this] { log("savescore"); };
    c.LoadUserRec = [this](const std::string& p) {
      log("loadrec " + p);
      return true;
    };
    c.SaveUserRec = [this](const std::string& p) { log("saverec " + p); };
    c.JukeReady = [this] { log("jukeready"); };
    c.SendCurSongData = [this](bool d) { log(std::string("sendsong ") + (d ? "1" : "0")); };
    c.NetMsgStandby = [this] { log("standby"); };
  }
  void TearDown() override { ClockSetManual(false); }

  void note(int32_t mode) {
    // Repeats in a row are folded into one entry, so a list does not depend on how many frames a
    // mode lasted. Coming back to an earlier mode still adds a new entry.
    if (modes.empty() || modes.back() != mode) modes.push_back(mode);
  }
  void log(const std::string& s) { events.push_back(s); }

  // A song list of charts c0.bms.. in the temp folder (files not needed:
  // the load is faked), each with its #PLAYER.
  void MakeList(const std::vector<int32_t>& players) {
    library.SongList.clear();
    for (size_t i = 0; i < players.size(); ++i) {
      SongRecord r;
      r.Path = dir_ + "/c" + std::to_string(i) + ".bms";
      r.Title = "chart " + std::to_string(i);
      r.Player = players[i];
      library.SongList.push_back(r);
    }
    // SongCount is the last valid index, not the number of songs: three charts give 2 and an empty
    // list gives -1.
    library.SongCount = static_cast<int32_t>(players.size()) - 1;
    library.SongIndex = 0;
  }
  std::string PathOf(int32_t i) const { return dir_ + "/c" + std::to_string(i) + ".bms"; }

  // The decision on screen `from`: the run timer armed, then the select
  // loop's frames until the run is over.
  void Decide(int32_t from) {
    screenstate.ScreenMode = from;
    // Only the modes start afresh here; `events` keeps growing, so a test that calls this more
    // than once and compares whole lists clears them itself.
    modes.clear();
    note(from);
    decidedAt_ = timeGetTime();
    // Both the pending flag and the armed timer are needed; with the flag at 0 the timer fires
    // without starting a run.
    play.FadeEndPending = 1;
    timRunFESub().SetEnabled(true);
    // A whole run, with its half second of loading per chart, happens inside these few calls,
    // because the road pumps further frames while it waits.
    for (int i = 0; i < 3; ++i) DoEvents();
    note(screenstate.ScreenMode);
  }
  // Matches by prefix, so "load" also counts "loadscore" and "loadrec". A count of 0 for "load"
  // thus rules those out as well.
  size_t Count(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                             [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }

  std::vector<int32_t> modes;
  std::vector<std::string> events;
  std::map<std::string, int32_t> failLoad;
  std::map<int, Outcome> outcomes;
  std::vector<bool> hardGaugeInPlay;
  std::function<void()> onFrame;
  // Starts as true, and the load mode below as -1, so that a course load which never happens fails
  // the checks instead of passing them.
  bool abortAtCourseLoad = true;
  int32_t wavLoadmodeAtLoad = -1;
  std::string dir_;
  int plays_ = 0;
  uint32_t loadAt_ = 0, decidedAt_ = 0;
};

TEST_F(Road, AChartRunGoesThroughLoadingPlayResultAndRankingBackToTheSongList) {
  MakeList({1, 1, 1});
  library.SongIndex = 1;
  Decide(ModeSongSelect);
  EXPECT_EQ(modes, (std::vector<int32_t>{ModeSongSelect, ModePlay, ModePlayEnd, ModeResult, ModeNameEntry,
                                         ModeSongSelect}));
  EXPECT_EQ(events, (std::vector<std::string>{"load " + PathOf(1), "play 1", "result", "loadscore", "ranking",
                                              "savescore"}));
  // At least half a second of loading screen before the chart is read.
  EXPECT_GE(loadAt_ - decidedAt_, 500u);
  // The upper bound leaves about six frames of 16 ms after the half second, enough for frame
  // rounding but not for a second wait.
  EXPECT_LT(loadAt_ - decidedAt_, 600u);
  EXPECT_EQ(hardGaugeInPlay, std::vector<bool>{false});
  // The select screen opens again with its shutter.
  EXPECT_EQ(play.TransitionState, TRANS_SHUTTER_OPEN);
  EXPECT_EQ(play.FadeEndPending, 0);
  EXPECT_FALSE(timRunFESub().Enabled());
  EXPECT_TRUE(settings.UserPlay);
  EXPECT_EQ(chart.CourseStage, 1);
}

TEST_F(Road, WithoutAPendingDecisionTheTimerDoesNothing) {
  MakeList({1});
  play.FadeEndPending = 0;
  screenstate.ScreenMode = ModeSongSelect;
  timRunFESub().SetEnabled(true);
  for (int i = 0; i < 3; ++i) DoEvents();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(screenstate.ScreenMode, ModeSongSelect);
}

TEST_F(Road, ACourseRunPlaysOnTheHardGaugeAndReturnsToTheCourseList) {
  MakeList({1});
  library.SongList[0].Path = dir_ + "/course.lst";
  options.CourseMode = true;
  settings.WAVLoadmode = 2;
  Decide(ModeCourseSelect);
  EXPECT_EQ(modes, (std::vector<int32_t>{ModeCourseSelect, ModePlay, ModePlayEnd, ModeResult, ModeNameEntry,
                                         ModeCourseSelect}));
  EXPECT_EQ(events.front(), "course " + dir_ + "/course.lst");
  EXPECT_EQ(screenstate.ReturnScreenMode, ModeCourseSelect);
  // The load sees mode 1 although the setting is 2, and the next check shows the user's 2
  // restored. The hard gauge is borrowed in the same way: on during the play, off afterwards.
  EXPECT_EQ(wavLoadmodeAtLoad, 1);
  EXPECT_EQ(settings.WAVLoadmode, 2);
  EXPECT_EQ(hardGaugeInPlay, std::vector<bool>{true});
  EXPECT_FALSE(options.HardGauge);
}

TEST_F(Road, AStaleAbortFromAnEarlierLoadDoesNotStopTheNextRun) {
  MakeList({1});
  options.CourseMode = true;
  options.LoadAbort = true;  // left by a failed preview load
  Decide(ModeCourseSelect);
  // The flag was true before the decision, so the road has to clear it before it calls the course
  // load.
  EXPECT_FALSE(abortAtCourseLoad);
  EXPECT_EQ(Count("play"), 1u);
}

TEST_F(Road, AJukeboxRunPlaysEveryChartOncePerPassAndEndsWithTheFirstPlayCutShort) {
  MakeList({1, 1, 1, 1, 1});
  play.JukeAutoPlay = true;
  // Keys count from 0, so 7 is the eighth play. With five charts that is the third play of the
  // second pass.
  outcomes[7] = Outcome{false};  // the eighth play is quit
  Decide(ModeJukeSelect);
  std::vector<int32_t> played;
  for (const std::string& e : events)
    if (e.rfind("play ", 0) == 0) played.push_back(std::stoi(e.substr(5)));
  ASSERT_EQ(played.size(), 8u);
  // Plays 0 to 4 form the first pass and must be five different charts. The remaining three belong
  // to the second pass and must differ from one another, though they may repeat charts of the
  // first.
  EXPECT_EQ(std::set<int32_t>(played.begin(), played.begin() + 5).size(), 5u);
  EXPECT_EQ(std::set<int32_t>(played.begin() + 5, played.end()).size(), 3u);
  // Only the last play gets the result screen and the score file; being
  // cut short, it enters no ranking.
  EXPECT_EQ(Count("result"), 1u);
  EXPECT_EQ(Count("savescore"), 1u);
  EXPECT_EQ(Count("ranking"), 0u);
  EXPECT_EQ(events.back(), "jukeready");
  EXPECT_EQ(modes.back(), ModeJukeSelect);
  // The stage goes up with each chart of the run, so eight plays end at 8, while a single chart
  // ends at 1.
  EXPECT_EQ(chart.CourseStage, 8);
  EXPECT_FALSE(play.JukeAutoPlay);
  for (bool hard : hardGaugeInPlay) EXPECT_TRUE(hard);
}

TEST_F(Road, EndlessModePlaysOnlySinglePlayerCharts) {
  MakeList({3, 1, 2, 1, 3});
  play.JukeAutoPlay = true;
  settings.ENDLESSMODE = 1;
  outcomes[6] = Outcome{false};
  Decide(ModeJukeSelect);
  std::set<int32_t> played;
  for (const std::string& e : events)
    if (e.rfind("play ", 0) == 0) played.insert(std::stoi(e.substr(5)));
  // Only indexes 1 and 3 have Player 1. Seven plays over two charts make three full passes and one
  // more, so the filter is tested across reshuffles too.
  EXPECT_EQ(played, (std::set<int32_t>{1, 3}));
  EXPECT_EQ(Count("play"), 7u);
}

TEST_F(Road, EndlessModeWithNoSinglePlayerChartStopsWithAMessage) {
  // With no chart to accept, a search that kept reshuffling would never return. The run has to end
  // before any load.
  MakeList({2, 3, 3});
  play.JukeAutoPlay = true;
  settings.ENDLESSMODE = 1;
  Decide(ModeJukeSelect);
  EXPECT_EQ(Count("play"), 0u);
  EXPECT_EQ(Count("load"), 0u);
  EXPECT_FALSE(play.JukeAutoPlay);
  EXPECT_EQ(screenstate.ScreenMode, ModeJukeSelect);
  EXPECT_NE(logstate.MessageText.find("No single-play chart"), std::string::npos) << logstate.MessageText;
}

TEST_F(Road, AnEmptyListPlaysNothing) {
  // The empty list leaves SongIndex at 0 with SongCount at -1, so the index alone does not show
  // that there is a chart to take.
  MakeList({});
  Decide(ModeSongSelect);
  EXPECT_EQ(Count("play"), 0u);
  EXPECT_EQ(screenstate.ScreenMode, ModeSongSelect);
  play.JukeAutoPlay = true;
  Decide(ModeJukeSelect);
  EXPECT_EQ(Count("play"), 0u);
  EXPECT_EQ(screenstate.ScreenMode, ModeJukeSelect);
}

TEST_F(Road, AChartThatFailsToLoadIsNotPlayedNorScoredAndTheRoadGoesBackWithAMessage) {
  struct Case {
    int32_t loadResult;
    const char* message;
  };
  for (const Case& c : {Case{-1, "Chart not found: c0.bms"}, Case{0, "Load aborted: c0.bms"}}) {
    SCOPED_TRACE(c.message);
    events.clear();
    MakeList({1});
    failLoad[PathOf(0)] = c.loadResult;
    settings.UserRec = true;
    // Emptied before each case, so a surface found afterwards must have been loaded again by the
    // road.
    pictures = PictureState{};
    Decide(ModeSongSelect);
    EXPECT_EQ(events, (std::vector<std::string>{"load " + PathOf(0)}));
    EXPECT_EQ(modes, (std::vector<int32_t>{ModeSongSelect, ModePlay, ModeSongSelect}));
    EXPECT_EQ(logstate.MessageText, c.message);
    // The select screen has its pictures again and takes the next decision.
    EXPECT_TRUE(pictures.SSObjSurface || !FileExists(AppPath + "/_kvtfiles/ssobj.bmp"));
    EXPECT_EQ(play.FadeEndPending, 0);
    EXPECT_EQ(play.TransitionState, TRANS_SHUTTER_OPEN);
    EXPECT_FALSE(options.HardGauge);
  }
}

TEST_F(Road, AFailedLoadEndsAJukeboxRun) {
  MakeList({1, 1, 1});
  play.JukeAutoPlay = true;
  // All three charts fail because the shuffled order decides which comes first. Exactly one load
  // shows that the run stops there instead of trying the next chart.
  failLoad[PathOf(0)] = failLoad[PathOf(1)] = failLoad[PathOf(2)] = -1;
  Decide(ModeJukeSelect);
  EXPECT_EQ(Count("load"), 1u);
  EXPECT_EQ(Count("play"), 0u);
  EXPECT_FALSE(play.JukeAutoPlay);
  EXPECT_EQ(screenstate.ScreenMode, ModeJukeSelect);
}

TEST_F(Road, EscapeDuringTheLoadingScreenStopsTheLoadBeforeItBegins) {
  MakeList({1});
  onFrame = [] {
    // ModePlay is already set while the loading screen is up, so the flag is raised during that
    // wait, after the road has cleared any stale one and before the chart is read.
    if (screenstate.ScreenMode == ModePlay) options.LoadAbort = true;
  };
  Decide(ModeSongSelect);
  EXPECT_EQ(Count("load"), 0u);
  EXPECT_EQ(Count("play"), 0u);
  EXPECT_EQ(screenstate.ScreenMode, ModeSongSelect);
}

TEST_F(Road, ScoresRankingAndReplaysByHowThePlayWent) {
  struct Case {
    const char* name;
    bool demo, showRec, userRec, reachedEnd;
    std::vector<std::string> after;  // what follows the play
  };
  const std::string kpd = dir_ + "/c0.kpd";
  const std::vector<Case> cases = {
      {"played to the end", false, false, false, true, {"result", "loadscore", "ranking", "savescore"}},
      {"quit before the end", false, false, false, false, {"result", "loadscore", "savescore"}},
      {"auto-play", true, false, false, true, {"result", "loadscore"}},
      {"watching a replay", false, true, false, true, {"result", "loadscore"}},
      {"recorded", false, false, true, true, {"result", "loadscore", "ranking", "savescore", "saverec " + kpd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    // Back to 0 so that outcomes[0] applies to the play of this row. Without it the second row
    // would look up outcomes[1] and reach the end by default.
    plays_ = 0;
    outcomes[0] = Outcome{c.reachedEnd};
    MakeList({1});
    settings.DEMOMode = c.demo;
    settings.ShowRec = c.showRec;
    settings.UserRec = c.userRec;
    Decide(ModeSongSelect);
    std::vector<std::string> want = {"load " + PathOf(0)};
    // The replay is read after the chart and before the play. A recorded play is written last,
    // after the scores.
    if (c.showRec) want.push_back("loadrec " + kpd);
    want.push_back("play 0");
    want.insert(want.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(events, want);
  }
}

TEST_F(Road, ANetworkDecisionHandsTheChartToTheBattle) {
  MakeList({1});
  netplay.NetworkPlay = true;
  Decide(ModeSongSelect);
  // The chart is only announced here: nothing is loaded or played, and selection stays locked
  // until the battle's own steps run.
  EXPECT_EQ(events, (std::vector<std::string>{"sendsong 1"}));
  EXPECT_EQ(screenstate.ScreenMode, ModeNetDecided);
  EXPECT_TRUE(road.SelectLocked);
  EXPECT_EQ(play.FadeEndPending, 0);
}

TEST_F(Road, ANetworkChartThatFailsToLoadReportsReadyButIsNotPlayed) {
  MakeList({1});
  netplay.NetworkPlay = true;
  // Set by hand to the state a network decision leaves behind, as this test starts after it.
  road.SelectLocked = true;
  failLoad[PathOf(0)] = -1;
  std::string path;
  // True even though the load failed, and standby is still sent, so the other side is not left
  // waiting. StartPlay is where the failure takes effect: it skips play, result and scores and
  // unlocks the selection.
  EXPECT_TRUE(ReadyBMS(path));
  EXPECT_EQ(path, PathOf(0));
  EXPECT_EQ(events, (std::vector<std::string>{"load " + PathOf(0), "standby"}));
  StartPlay();
  EXPECT_EQ(Count("play"), 0u);
  EXPECT_EQ(Count("result"), 0u);
  EXPECT_EQ(Count("savescore"), 0u);
  EXPECT_FALSE(road.SelectLocked);
  EXPECT_EQ(screenstate.ScreenMode, ModeSongSelect);
}

TEST(RoadPaths, ReplayRecordBesideTheChart) {
  struct Case {
    const char* chart;
    const char* kpd;
  };
  // Only the last dot of the file name counts: "song.v2.bme" keeps ".v2", the dot in folder "a.b"
  // is left alone, and a name without an extension gets one added. An empty path gives just
  // ".kpd".
  for (const Case& c : {Case{"/s/a/song.bms", "/s/a/song.kpd"}, Case{"/s/a/song.v2.bme", "/s/a/song.v2.kpd"},
                        Case{"/s/a.b/song", "/s/a.b/song.kpd"}, Case{"song.", "song.kpd"}, Case{"", ".kpd"}})
    EXPECT_EQ(ReplayPathOf(c.chart), c.kpd) << c.chart;
}

TEST(JukeboxOrderTest, EveryPassTakesEachEntryOnceInAFreshOrder) {
  Randomize(99);
  JukeboxOrder o;
  // Start takes the last index, as SongCount does, so 4 means the five entries 0 to 4 and a pass
  // is five calls.
  o.Start(4);
  std::vector<std::vector<int32_t>> passes(4);
  for (auto& p : passes)
    for (int i = 0; i < 5; ++i) p.push_back(o.Next(nullptr));
  for (const auto& p : passes) EXPECT_EQ(std::set<int32_t>(p.begin(), p.end()), (std::set<int32_t>{0, 1, 2, 3, 4}));
  // Two passes may share an order by chance, so only all four being equal fails. The fixed seed
  // keeps the result the same on each run.
  EXPECT_FALSE(passes[0] == passes[1] && passes[1] == passes[2] && passes[2] == passes[3]);
}

TEST(JukeboxOrderTest, NothingToTakeEndsInsteadOfLooping) {
  JukeboxOrder o;
  o.Start(-1);
  EXPECT_EQ(o.Next(nullptr), -1);
  o.Start(3);
  // A filter that refuses everything must give -1 rather than reshuffle forever. The next line
  // shows that the order is still usable after such a failure.
  EXPECT_EQ(o.Next([](int32_t) { return false; }), -1);
  EXPECT_EQ(o.Next([](int32_t i) { return i == 2; }), 2);
}

// The loading frame is looked at inside its presentation, before the back
// buffer is cleared.
class LoadingScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Loading pumps events when it presents, so this samples the finished frame. The points lie
    // near two opposite corners and at the centre; each pump overwrites the last sample.
    AddPumpSource([this] { seen = {Px(10, 10), Px(320, 240), Px(630, 470)}; });
    bga.StagePicture = BlockSheet(640, 480, {0x40C080});
    bga.StageRect = Rect{0, 0, 640, 480};
    play.TransitionState = TRANS_NONE;
  }
  std::vector<uint32_t> FrameAt(int32_t t) {
    // The start is moved back by t instead of moving the clock forward, so any moment of a
    // transition can be drawn directly and in any order.
    play.TransitionStart = static_cast<int32_t>(timeGetTime()) - t;
    Loading();
    return seen;
  }
  std::vector<uint32_t> seen;
};

TEST_F(LoadingScreen, TheStagePictureZoomsInUnlessStretchingIsOff) {
  const std::vector<uint32_t> green(3, 0x40C080), black(3, 0);
  settings.DontStretch = true;
  EXPECT_EQ(FrameAt(0), green);
  settings.DontStretch = false;
  EXPECT_EQ(FrameAt(0), black);  // the zoom starts from nothing
  // Green near both corners means that the picture covers almost the whole screen by 300 ms, and
  // the check at 600 shows it staying there.
  EXPECT_EQ(FrameAt(300), green);
  EXPECT_EQ(FrameAt(600), green);
  bga.StagePicture.reset();
  EXPECT_EQ(FrameAt(600), black);
}

TEST_F(LoadingScreen, TheSavedSelectScreenFallsAwayInTilesOver300Ms) {
  settings.DontStretch = true;
  InitTileFall();
  // White differs from the stage picture's green, so each sampled pixel tells whether a tile still
  // covers it or the picture shows through.
  display.SavedScreen->BltColorFill(nullptr, display.SavedScreen->MapRGB(0xFFFFFF));
  play.TransitionState = TRANS_TILE_FALL;
  EXPECT_EQ(FrameAt(0), std::vector<uint32_t>(3, 0xFFFFFF));
  // Drawing the first frame must not end the transition; the state returns to TRANS_NONE only with
  // the frame at 300 ms.
  EXPECT_EQ(play.TransitionState, TRANS_TILE_FALL);
  // Every tile falls 480 pixels or more: at the end none is left.
  EXPECT_EQ(FrameAt(300), std::vector<uint32_t>(3, 0x40C080));
  EXPECT_EQ(play.TransitionState, TRANS_NONE);
}

}  // namespace
