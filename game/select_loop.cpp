/*
 * Drives the select screens frame by frame: ListAnmEnter sets up the screen of jukebox lists once,
 * then ListAnm repeats ListAnmPass. A pass first feeds a held key and a held scratch back in as
 * new presses, then hands modes 9, 10 and 12 to their own screens, or eases the scroll and draws
 * the list. ScreenMode is read after the repeats, since a repeated key may change it.
 */
#include "game/select_loop.h"

#include <algorithm>
#include <cmath>

#include "app/library/list_store.h"
#include "engine/chart_sounds.h"
#include "engine/common/helpers.h"
#include "engine/common/numbers.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/play_loop.h"
#include "game/select_keys.h"
#include "app/key_map.h"
#include "app/score_files.h"
#include "engine/replay.h"
#include "game/key_routing.h"
#include "game/main_window_keys.h"
#include "game/preview.h"
#include "screen/course_editor.h"
#include "game/song_road.h"
#include "media/input.h"
#include "media/display.h"
#include "media/present_state.h"
#include "platform/clock.h"
#include "screen/bga.h"
#include "screen/select_draw.h"
#include "screen/select_state.h"

namespace kvt {

namespace {
int32_t Now() { return static_cast<int32_t>(timeGetTime()); }
}  // namespace

// At 60 frames a second 80 percent remains after a frame; higher rates keep more, up to the limit
// of 95 from 110 frames on.
int32_t ScrollEaseFactor(double frameRate) { return std::min(iround((frameRate - 60) * 0.3 + 80), 95); }

// The gap is 750 ms after 200 ms, 150 ms after 1000 and stays at 50 ms from 3000 on. The test for
// 0 avoids a division by zero.
int32_t ScratchRepeatGap(int32_t heldMs) { return std::max(heldMs > 0 ? 150000 / heldMs : 150000, 50); }

void ListAnmEnter() {
  SelectState& s = selectscreen;
  s.ListSettle = 3.0f;
  s.ListSettleTarget = 1;
  s.ListFade = 1000.0f;
  ClearLaneStates();
  screenstate.ScreenMode = 6;
  PlaySystemSound(1, true);
  PlaySystemSound(12, false);
  replay.PlayerName = settings.MyName;
}

void ListAnmPass() {
  SelectState& s = selectscreen;
  // Cursor auto-repeat.
  if (input.KeyRepeatState == 1) {
    if (Now() - static_cast<int32_t>(input.KeyRepeatTime) > 300) {
      input.KeyRepeatState = 2;
      input.KeyRepeatTime = static_cast<uint32_t>(Now());
    }
  } else if (input.KeyRepeatState == 2) {
    if (Now() - static_cast<int32_t>(input.KeyRepeatTime) > 50) {
      input.KeyRepeatTime = static_cast<uint32_t>(Now());
      int16_t code = input.KeyRepeatCode;
      ButtonDown(code);
    }
  }
  // Scratch auto-repeat: ever faster the longer the scratch is held.
  if (s.ScratchRepeat != 0 && Now() - s.ScratchPressTime > 200) {
    const int32_t t = Now() - s.ScratchPressTime;
    if (Now() - s.ScratchRepeatTime > ScratchRepeatGap(t)) {
      int16_t code = s.ScratchRepeat;
      ProcessKey_SongSelect(code);
    }
  }
  const int32_t mode = screenstate.ScreenMode;
  if (mode == 9 || mode == 10) {
    mEditCourse();
    return;
  }
  if (mode == 12) {
    DrawLaneOptionScreen();
    return;
  }
  if (s.ScrollOffset != 0) {
    // Not 0, because the block below loads the stage picture only on the pass where a small but
    // nonzero offset comes to rest.
    if (settings.NOSMOOTHSCROLL) s.ScrollOffset = 0.001f;
    s.ScrollOffset = s.ScrollOffset * static_cast<float>(ScrollEaseFactor(present.FrameRate)) / 100.0f;
  }
  if (std::fabs(s.ScrollOffset) < 0.01f) {
    if (s.ScrollOffset != 0) {
      const int32_t i = library.SongIndex;
      if (i >= 0 && i <= library.SongCount && static_cast<size_t>(i) < library.SongList.size()) {
        const SongRecord& e = library.SongList[static_cast<size_t>(i)];
        if (!e.StageFile.empty() && LoadStageImage(GetParentPath(e.Path) + e.StageFile) && display.BannerSurface &&
            bga.StagePicture)
          display.BannerSurface->Blt(&s.BannerRect, bga.StagePicture.get(), &bga.StageRect, DDBLT_WAIT);
      }
    }
    s.ScrollOffset = 0;
  }
  DrawList();
}

void ListAnm() {
  ListAnmEnter();
  for (;;) ListAnmPass();
}

}  // namespace kvt
