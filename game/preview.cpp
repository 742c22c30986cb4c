#include "game/preview.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/library/list_files.h"
#include "app/library/list_store.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/course.h"
#include "engine/load.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "media/sound_device.h"
#include "screen/select_state.h"

namespace kvt {

PreviewCalls previewcalls;
PreviewState preview;

namespace {

constexpr uint32_t kPreviewTimerId = 5;
constexpr uint32_t kPreviewTickMs = 20;
// One beat in chart positions: the sounds loaded before the preview starts.
constexpr int32_t kPreloadSpan = 48;

bool isSounding(int32_t channel) {
  return channel == 1 || (channel >= 11 && channel <= 16) || channel == 18 || channel == 19 ||
         (channel >= 21 && channel <= 26) || channel == 28 || channel == 29;
}

const SongRecord* currentSong() {
  const int32_t i = library.SongIndex;
  if (i < 0 || i > library.SongCount || static_cast<size_t>(i) >= library.SongList.size()) return nullptr;
  return &library.SongList[static_cast<size_t>(i)];
}

// The player is still resting on this chart of the song list and nothing
// asked the preview to stop while it loaded.
bool stillWanted(const std::string& path) {
  const SongRecord* song = currentSong();
  return !preview.Overtaken && !play.QuitPlay && screenstate.ScreenMode == ModeSongSelect && song &&
         song->Path == path;
}

template <typename F, typename... A>
void call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

}  // namespace

void ResetPreviewCalls() {
  PreviewCalls& c = previewcalls;
  c.BMSLoad = [](const std::string& path) { return BMSLoad(path); };
  c.BMSInit = BMSInit;
  c.UnloadBMS = UnloadBMS;
  c.ProcessPlayFrame = ProcessPlayFrame;
  c.LoadWav = LoadWav;
  c.SeekPlayPosition = SeekPlayPosition;
  c.LoadCourseFile = LoadCourseFile;
}

void ResetPreview() {
  preview.Loading = false;
  preview.Overtaken = false;
  preview.Timer.reset();
  ResetPreviewCalls();
}

FormTimer& timPlayCurSong() {
  if (!preview.Timer) {
    preview.Timer = std::make_unique<FormTimer>(timPlayCurSong_Timer, 0, false);
    static const bool releasedAtExit = std::atexit([] { preview.Timer.reset(); }) == 0;
    (void)releasedAtExit;
  }
  return *preview.Timer;
}

void EnablePlayCurSongTimer(bool enabled) {
  // Switched while a preview loads: the cursor moved, the list changed or a
  // chart was decided, so that load must not start playing.
  if (preview.Loading) preview.Overtaken = true;
  FormTimer& t = timPlayCurSong();
  if (enabled) t.SetInterval(static_cast<uint32_t>(settings.PreviewDelay));
  t.SetEnabled(enabled);
}

bool PreviewLoadRunning() { return preview.Loading; }

void timPlayCurSong_Timer() {
  timPlayCurSong().SetEnabled(false);
  // A load already under way lets events through; it is not started again.
  if (preview.Loading) return;
  options.PreviewLoad = true;
  const SongRecord* song = currentSong();
  if (!song) return;
  const std::string path = song->Path;
  if (play.ChartPlaying && !play.QuitPlay) return;
  if (!settings.BMSPreview) return;

  if (screenstate.ScreenMode == ModeCourseSelect) {
    if (library.SongIndex == 0) {
      course.CourseSongs.clear();
    } else {
      const std::string title = song->Title;
      call(previewcalls.LoadCourseFile, path, false);
      selectscreen.courseName = title;
    }
    return;
  }
  if (screenstate.ScreenMode != ModeSongSelect) return;

  screenstate.ReturnScreenMode = screenstate.ScreenMode;
  ShowMessage("load:" + path);

  // An earlier preview asked to stop may still tick; its tick must not step
  // the chart that is loading now.
  KillTimer(kMainWindow, kPreviewTimerId);
  play.ChartPlaying = false;
  play.QuitPlay = false;

  const bool courseMode = options.CourseMode;
  const int32_t wavLoadmode = settings.WAVLoadmode;
  const bool noBGA = settings.NoBGA;
  options.CourseMode = false;
  settings.WAVLoadmode = 1;
  settings.NoBGA = true;
  preview.Loading = true;
  preview.Overtaken = false;

  call(previewcalls.UnloadBMS);
  call(previewcalls.BMSInit);
  const int32_t loaded = previewcalls.BMSLoad ? previewcalls.BMSLoad(path) : -1;
  if (loaded < 1) options.LoadAbort = true;

  bool start = !options.LoadAbort && stillWanted(path);
  int32_t first = -1;
  if (start) {
    const int32_t count = std::min(chart.ObjCount, static_cast<int32_t>(chart.ObjList.size()));
    for (int32_t i = 0; i < count; i++) {
      const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
      if (!isSounding(o.Channel)) continue;
      if (first < 0) first = i;
      if (o.Position > chart.ObjList[static_cast<size_t>(first)].Position + kPreloadSpan) break;
      call(previewcalls.LoadWav, o.Value);
      if (!stillWanted(path)) {
        start = false;
        break;
      }
    }
  }
  if (start) {
    int32_t at = 0;
    if (first >= 0)
      at = chart.ObjList[static_cast<size_t>(first)].Position;
    else if (chart.ObjCount > 0 && !chart.ObjList.empty())
      at = chart.ObjList.front().Position;
    call(previewcalls.SeekPlayPosition, at, true);
    play.QuitPlay = false;
    play.ChartPlaying = true;
    settings.UserPlay = false;
    settings.PlayKeySound = true;
    SetTimer(kMainWindow, kPreviewTimerId, kPreviewTickMs,
             [](uintptr_t window, uint32_t id) { PreviewTimerProc(window, 0, id, 0); });
  }

  // What the preview changed goes back, unless a screen the player went to
  // meanwhile set it itself; the screen mode is the player's and stays.
  if (!options.CourseMode) options.CourseMode = courseMode;
  if (settings.NoBGA) settings.NoBGA = noBGA;
  if (settings.WAVLoadmode == 1) settings.WAVLoadmode = wavLoadmode;
  preview.Loading = false;
}

void PreviewTimerProc(uintptr_t, uint32_t, uint32_t, uint32_t) {
  SelectState& s = selectscreen;
  if (s.SelectSoundVolume >= -1500) {
    s.SelectSoundVolume -= 50;
    if (sounddevice.SystemSound[1]) sounddevice.SystemSound[1]->SetVolume(s.SelectSoundVolume);
  }
  call(previewcalls.ProcessPlayFrame);
  if (play.QuitPlay || !play.ChartPlaying) {
    KillTimer(kMainWindow, kPreviewTimerId);
    ShowMessage("PLAY STOP");
    play.ChartPlaying = false;
    settings.PlayKeySound = false;
    settings.UserPlay = true;
    call(previewcalls.UnloadBMS);
  }
}

}  // namespace kvt
