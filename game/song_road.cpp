/*
 * Carries a decided chart or course through loading, play and result and back to the select
 * screen. timRunFESub_Timer calls FadeEndSubject, which has ReadyBMS load and StartPlay play; a
 * jukebox run repeats the two until play.JukeAutoPlay goes off. play.FadeEndPending is the request
 * that starts a run and is cleared when it is done. road.LoadFailed tells StartPlay that there is
 * no chart to play. The play loop, the result, scores and replays are reached through roadcalls,
 * whose entries can be replaced.
 */
#include "game/song_road.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/library/list_files.h"
#include "app/library/list_store.h"
#include "app/score_files.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/numbers.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/course.h"
#include "engine/load.h"
#include "engine/play_effects.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/replay.h"
#include "game/play_list.h"
#include "game/preview.h"
#include "media/display.h"
#include "media/pictures.h"
#include "media/present.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "screen/bga.h"
#include "screen/overlay.h"
#include "screen/result_screen.h"
#include "screen/select_state.h"
#include "screen/skin.h"
#include "screen/sys_text.h"
#include "screen/transitions.h"

namespace kvt {

RoadCalls roadcalls;
RoadState road;

namespace {

int32_t nowMs() { return static_cast<int32_t>(timeGetTime()); }
// Subtracts as unsigned, so the result stays right when the clock wraps between the two times:
// from 0xFFFFFFF0 to 0x10 is 32 ms.
int32_t since(int32_t start) { return static_cast<int32_t>(timeGetTime() - static_cast<uint32_t>(start)); }

template <typename F>
void call(const F& f) {
  // Calling an empty std::function would throw, so an entry that is not set is skipped.
  if (f) f();
}

bool validSongIndex(int32_t i) {
  return i >= 0 && i <= library.SongCount && static_cast<size_t>(i) < library.SongList.size();
}

const SongRecord* currentSong() {
  return validSongIndex(library.SongIndex) ? &library.SongList[static_cast<size_t>(library.SongIndex)] : nullptr;
}

// Back to the select screen after a run that played nothing: the select
// pictures, music and locks as a play leaves them.
void returnWithoutPlay() {
  // ReadyBMS may have forced HardGauge on and released the select pictures. StartPlay, which would
  // put both right, does not run on this path.
  LoadSS();
  options.HardGauge = false;
  road.SelectLocked = false;
  play.JukeAutoPlay = false;
  PlaySystemSound(1, true);
  call(roadcalls.ResetListAfterPlay);
}

}  // namespace

// Entries not assigned here keep what they hold, so hooks installed from elsewhere outlast a
// reset.
void ResetRoadCalls() {
  RoadCalls& c = roadcalls;
  c.BMSLoad = [](const std::string& path) { return BMSLoad(path); };
  c.LoadCourse = [](const std::string& path) {
    LoadCourseFile(path, false);
    BMSLoadCourse();
  };
  c.PlayLoop = PlayLoop;
  c.ShowResult = ShowResult;
  c.LoadScoreDat = LoadScoreDat;
  c.AddScoreDat = AddScoreDat;
  c.SaveScoreDat = SaveScoreDat;
  c.LoadUserRec = LoadUserRec;
  c.SaveUserRec = SaveUserRec;
  c.clearPlayList = clearPlayList;
  c.writePlayList = writePlayList;
  // The select screens put JukeReady and resetpe in (InstallSelectHooks).
  c.RestartListAnimation = [] {
    SelectState& s = selectscreen;
    s.ListSettle = 3.0f;
    s.ListSettleTarget = 1;
    // Not 0: ListAnmPass loads the stage picture again when a tiny nonzero offset comes to rest,
    // and ReadyBMS has released the one shown before.
    s.ScrollOffset = 0.001f;
    s.CursorMoveTime = static_cast<int32_t>(timeGetTime());
  };
  c.ResetListAfterPlay = [] {
    SelectState& s = selectscreen;
    s.ListSettle = 3.0f;
    s.ListSettleTarget = 1;
    s.ListFade = 1000.0f;
  };
  c.SetSelectSoundVolume = [](int32_t v) { selectscreen.SelectSoundVolume = v; };
  c.EnablePreviewTimer = [] { EnablePlayCurSongTimer(true); };
  c.SetCursorPos = WarpCursorToFrame;
  // The network layer above puts its senders in (InstallNetHooks).
}

void ResetSongRoad() {
  road = RoadState{};
  ResetRoadCalls();
}

// The jukebox order.

void JukeboxOrder::Start(int32_t lastIndex) {
  order_.clear();
  for (int32_t i = 0; i <= lastIndex; ++i) order_.push_back(i);
  pos_ = 0;
}

// The order is shuffled whenever a pass begins, at pos_ 0. pos_ moves on even when take refuses an
// entry, so no index comes twice within a pass. An empty take accepts whatever comes. The result
// is -1 for an empty list or after as many refusals as there are entries.
int32_t JukeboxOrder::Next(const std::function<bool(int32_t)>& take) {
  // One whole pass without an entry to take would repeat for ever.
  for (size_t tried = 0; tried < order_.size(); ++tried) {
    if (pos_ >= order_.size()) pos_ = 0;
    if (pos_ == 0) {
      const size_t n = order_.size();
      for (size_t i = 0; i < n; ++i) {
        auto j = static_cast<size_t>(rnd() * static_cast<double>(n));
        if (j >= n) j = n - 1;
        std::swap(order_[i], order_[j]);
      }
    }
    const int32_t idx = order_[pos_++];
    if (!take || take(idx)) return idx;
  }
  return -1;
}

// A dot counts only after the last slash: "songs/tune.bms" gives "songs/tune.kpd", while
// "songs.old/tune" has its dot in the folder name and gives "songs.old/tune.kpd".
std::string ReplayPathOf(const std::string& chartPath) {
  const size_t slash = chartPath.find_last_of('/');
  const size_t dot = chartPath.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return chartPath + ".kpd";
  return chartPath.substr(0, dot + 1) + "kpd";
}

// The run.

FormTimer& timRunFESub() {
  // Made on first use. Exit handlers run in reverse order of registration, which is why the one
  // below is registered after the timer is made. The static keeps it to one registration, however
  // often the timer is made again.
  if (!road.RunTimer) {
    road.RunTimer = std::make_unique<FormTimer>(timRunFESub_Timer, 10, false);
    // The timer list is made by the first timer; a timer still held at
    // exit must go before it does.
    static const bool releasedAtExit = std::atexit([] { road.RunTimer.reset(); }) == 0;
    (void)releasedAtExit;
  }
  return *road.RunTimer;
}

void timRunFESub_Timer() {
  // Not inside the preview's load: the run waits, the timer fires again after it.
  if (PreviewLoadRunning()) return;
  // Stopped before the run, which can last for many charts, so that the timer does not fire again
  // during it.
  timRunFESub().SetEnabled(false);
  ShowMessage("Fade---");
  FadeEndSubject();
}

void FadeEndSubject() {
  road.Juke.Start(library.SongCount);
  if (play.FadeEndPending != 1) return;
  call(roadcalls.clearPlayList);

  // In a network battle the request ends here: the choice is sent, the screen is locked, and
  // nothing is loaded by this call.
  if (netplay.NetworkPlay) {
    screenstate.ScreenMode = ModeNetDecided;
    road.SelectLocked = true;
    if (roadcalls.SendCurSongData) roadcalls.SendCurSongData(true);
    play.FadeEndPending = 0;
    return;
  }

  chart.CourseStage = 0;
  // Kept because ReadyBMS and StartPlay both overwrite ScreenMode.
  const int32_t remembered = screenstate.ScreenMode;
  // Goes through once for a single chart or course. A jukebox run goes on until StartPlay clears
  // JukeAutoPlay, or until there is no chart to take, a load fails or a replay is refused.
  do {
    if (play.JukeAutoPlay) {
      const bool singleOnly = settings.ENDLESSMODE == 1;
      // With ENDLESSMODE at 1 only entries whose Player is 1 are taken. validSongIndex has to be
      // tested first, since it guards the lookup in SongList.
      const int32_t next = road.Juke.Next([singleOnly](int32_t i) {
        return validSongIndex(i) && (!singleOnly || library.SongList[static_cast<size_t>(i)].Player == 1);
      });
      if (next < 0) {
        DebugLog("[Jukebox] no chart to play", 0);
        ShowMessage(singleOnly ? "No single-play chart in this list." : "No chart in this list.");
        returnWithoutPlay();
        break;
      }
      library.SongIndex = next;
    }
    std::string path;
    if (!ReadyBMS(path)) {
      // Nothing was loaded: no play, no result, no score or replay file.
      returnWithoutPlay();
      break;
    }
    const std::string rec = ReplayPathOf(path);
    if (settings.ShowRec && roadcalls.LoadUserRec && !roadcalls.LoadUserRec(rec)) {
      // A refused replay is not watched: its events would not be this chart's.
      returnWithoutPlay();
      break;
    }
    StartPlay();
    if (settings.UserRec && roadcalls.SaveUserRec) roadcalls.SaveUserRec(rec);
    chart.CourseStage++;
  } while (play.JukeAutoPlay);

  PlaySystemSound(4, false);
  screenstate.ScreenMode = remembered;
  if (remembered == ModeJukeSelect) call(roadcalls.JukeReady);
  call(roadcalls.RestartListAnimation);
  play.TransitionStart = nowMs();
  play.TransitionState = TRANS_SHUTTER_OPEN;
  play.FadeEndPending = 0;
}

// An empty path is filled from the chart under the cursor and handed back, so the caller can name
// the replay file. After false the caller has to restore the select screen with returnWithoutPlay.
// In network play a load that fails still gives true, with road.LoadFailed set.
bool ReadyBMS(std::string& path) {
  DebugLog("[Ready BMS] Timer start", 0);
  screenstate.ScreenMode = ModePlay;
  // A flag left by an earlier load (a failed preview) must not stop this one.
  options.LoadAbort = false;
  road.LoadFailed = false;
  const SongRecord* song = currentSong();
  if (path.empty()) {
    if (!song) {
      DebugLog("no chart under the cursor.", 0);
      ShowMessage("No chart to play.");
      road.LoadFailed = true;
      return false;
    }
    path = song->Path;
  }
  StopSystemSound(1);
  if (options.CourseMode || netplay.NetworkPlay || play.JukeAutoPlay) options.HardGauge = true;

  play.TransitionStart = nowMs();
  play.TransitionState = TRANS_TILE_FALL;
  const int32_t loadStart = play.TransitionStart;
  ReleaseSS();
  DebugLog("Ready BMS", 0);

  ReleaseStagePicture();
  if (song && !song->StageFile.empty()) LoadStageImage(GetParentPath(path) + song->StageFile);
  // At least half a second of loading screen, however fast the chart loads.
  do {
    Loading();
  } while (since(loadStart) < 500);
  // A start 2000 ms back lies past both the 300 ms of falling tiles and the 500 ms of the zoomed
  // stage picture. If a slow frame left the tile state on, the first of these two frames ends it
  // and the second is drawn without tiles.
  play.TransitionStart = nowMs() - 2000;
  Loading();
  Loading();

  screenstate.ReturnScreenMode = options.CourseMode ? ModeCourseSelect : ModeSongSelect;
  options.PreviewLoad = false;
  const bool isCourse = screenstate.ReturnScreenMode == ModeCourseSelect;
  // A course is loaded with WAVLoadmode 1, and the value saved here is put back on both ways out,
  // failed or complete.
  const int32_t wavLoadmode = settings.WAVLoadmode;
  bool missing = false;
  // Escape during the loading frames stops the load before it begins.
  if (!options.LoadAbort || netplay.NetworkPlay) {
    if (isCourse) {
      settings.WAVLoadmode = 1;
      options.CourseMode = true;
      if (roadcalls.LoadCourse) roadcalls.LoadCourse(path);
    } else {
      // Below 0 means the chart is missing, 0 that the load was aborted, 1 or more that it is
      // loaded. Without a loader the result counts as missing.
      const int32_t r = roadcalls.BMSLoad ? roadcalls.BMSLoad(path) : -1;
      if (r < 1) options.LoadAbort = true;
      missing = r < 0;
    }
  }
  if (!netplay.NetworkPlay && options.LoadAbort) {
    if (isCourse) settings.WAVLoadmode = wavLoadmode;
    UnloadBMS();
    road.LoadFailed = true;
    DebugLog(missing ? "Load failed" : "Load aborted", 0);
    ShowMessage((missing ? "Chart not found: " : "Load aborted: ") + GetFileName(path));
    return false;
  }
  screenstate.ScreenMode = ModePlay;
  DebugLog("Load Complete", 0);
  if (netplay.NetworkPlay) {
    // A failed load still reports ready, so the battle is not held up; the
    // chart itself is not played (StartPlay).
    road.LoadFailed = options.LoadAbort;
    DebugLog("Send [STANDBY]", 0);
    call(roadcalls.NetMsgStandby);
    if (netplay.IsHost) call(roadcalls.NetChkStartSong);
  }
  if (isCourse) settings.WAVLoadmode = wavLoadmode;
  return true;
}

void Loading() {
  Surface* back = display.BackBuffer.get();
  if (back) {
    back->BltColorFill(&display.FullScreenRect, 0);
    if (bga.StagePicture) {
      const int32_t t = since(play.TransitionStart);
      if (t >= 0 && t < 500 && !settings.DontStretch) {
        const double left = 500.0 - t;
        const int32_t h = iround(left * (left / 500.0)) / 2;
        Rect src = bga.StageRect;
        src.top = iround(h * 1.28);
        src.left = iround(h * 0.96);
        src.right -= src.top;
        src.bottom -= src.left;
        back->Blt(&present.ClipRect, bga.StagePicture, &src, DDBLT_WAIT);
      } else {
        back->BltFast(0, 0, bga.StagePicture, &bga.StageRect, DDBLTFAST_WAIT);
      }
    }
    if (play.TransitionState == TRANS_TILE_FALL) {
      // The division by 10 drops the remainder, so tiles move in steps of 10 ms and the fall ends
      // at 300 ms. At 150 ms p is 0.5 and fall 0.0625: a tile with a TileDrop of 800 is then 50
      // pixels below its place.
      const int32_t e = std::max(0, since(play.TransitionStart));
      const double p = static_cast<double>(e / 10) / 30.0;
      const double fall = p * p * p * p;
      const Surface* saved = display.SavedScreen.get();
      if (saved) {
        for (int32_t i = 0; i < TILE_COUNT; ++i) {
          const auto k = static_cast<size_t>(i);
          const int32_t y = (i / TILE_COLUMNS) * TILE_SIZE + iround(fall * effects.TileDrop[k]);
          BltFastClipped(back, present.ClipRect, (i % TILE_COLUMNS) * TILE_SIZE, y, saved, effects.TileRects[k],
                         DDBLTFAST_WAIT);
        }
      }
      if (p >= 1.0) play.TransitionState = TRANS_NONE;
    }
    if (options.CourseMode) {
      const int32_t cw = skin.SysFontCharW, ch = skin.SysFontCharH;
      DrawSysText(200, 400 - ch, "NOW LOADING", 0);
      DrawSysText(200 + 11 * cw, 400 - ch, std::string(static_cast<size_t>((timeGetTime() / 200) % 4), '.'), 0);
      const int32_t stage = chart.CourseStage;
      if (stage >= 0 && static_cast<size_t>(stage) < course.CourseSongs.size()) {
        back->SetForeColor(RGB(255, 255, 255));
        back->SetFontBackColor(0);
        back->DrawText(200 + 15 * cw, 398 - ch,
                       std::to_string(stage + 1) + ". " + course.CourseSongs[static_cast<size_t>(stage)].Title, false);
      }
    }
  }
  intptr_t hdc = 0;
  DrawOverlayMessages(true, hdc);
  PresentFrame(false, false);
}

void StartPlay() {
  settings.PlayKeySound = false;
  settings.UserPlay = true;
  // After a failed load in network play the chart, result and scores are skipped, but the steps
  // that bring back the select screen still run.
  const bool played = !road.LoadFailed;
  if (played) {
    ResetPlayState();
    SeekPlayPosition(0, false);
    DebugLog("totalobjs: " + std::to_string(chart.ObjCount), 0);
    call(roadcalls.PlayLoop);
  }
  call(roadcalls.ResetListAfterPlay);
  call(roadcalls.resetpe);
  if (roadcalls.SetCursorPos) roadcalls.SetCursorPos(320, 240);
  if (played) call(roadcalls.writePlayList);
  screenstate.ScreenMode = screenstate.ReturnScreenMode;
  // Objects left over mean that the chart was broken off. That ends a jukebox run, as a failed
  // load does.
  if (!played || play.NextObjIndex < chart.ObjCount) play.JukeAutoPlay = false;

  if (!play.JukeAutoPlay) {
    if (played) {
      call(roadcalls.ShowResult);
      call(roadcalls.LoadScoreDat);
      const int32_t player = chart.ChartHeader.Player;
      DebugLog("Restore SkinMap(" + std::to_string(player) + ") :" + settings.brd, 0);
      if (player >= 1 && player <= 3) {
        settings.SkinMapFile[player - 1] = settings.brd;
        settings.SkinMapIndex[player - 1] = settings.SkinIndex;
      }
      // A demo or a watched replay calls neither of these. A run that did not reach the end is not
      // added, though SaveScoreDat is still called.
      if (!settings.DEMOMode && !settings.ShowRec && play.ReachedEnd) call(roadcalls.AddScoreDat);
      if (!settings.DEMOMode && !settings.ShowRec) call(roadcalls.SaveScoreDat);
    }
    ClearLaneStates();
  }
  UnloadBMS();
  LoadSS();
  // Skipped between two charts of a jukebox run, so the select music stays off and HardGauge stays
  // on until the last chart is done.
  if (!play.JukeAutoPlay) {
    options.HardGauge = false;
    road.SelectLocked = false;
    PlaySystemSound(1, true);
    if (roadcalls.SetSelectSoundVolume) roadcalls.SetSelectSoundVolume(0);
    if (sounddevice.SystemSound[1]) sounddevice.SystemSound[1]->SetVolume(0);
    if (settings.BMSPreview) call(roadcalls.EnablePreviewTimer);
    PlaySystemSound(12, false);
  }
  play.FadeEndPending = 0;
}

}  // namespace kvt
