#include "screen/play_transitions.h"

#include <cmath>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/play_effects.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "media/display.h"
#include "media/present.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "screen/bga.h"
#include "screen/skin.h"
#include "screen/sys_text.h"
#include "screen/transitions.h"

namespace kvt {

namespace {

int32_t Since(int32_t start) { return static_cast<int32_t>(timeGetTime() - static_cast<uint32_t>(start)); }

void Finish() {
  play.TransitionState = TRANS_NONE;
  CheckEndFade();
}

// The end of a play fades the loaded chart sounds out with the shutter.
void FadeLoadedSounds(int32_t e) {
  const int64_t volume = -50 * int64_t{e};
  for (size_t id = 0; id < 256; ++id) {
    if (chart.WavLoaded[id] == 0 || !chartsounds.WavBuffer[id]) continue;
    chartsounds.WavBuffer[id]->SetVolume(volume < INT32_MIN ? INT32_MIN : static_cast<int32_t>(volume));
  }
}

// Volumes above 0 are refused, so the failed fade is silent in effect only
// after its first second.
void FadeFailedSounds(int32_t e) {
  const int64_t volume = 5 * (1000 - int64_t{e});
  const int32_t v = SaturatedInt32(volume);
  for (auto& buffer : chartsounds.WavBuffer)
    if (buffer) buffer->SetVolume(v);
}

void StageZoom(Surface* back) {
  const int32_t e = Since(play.TransitionStart);
  const Surface* stage = bga.StagePicture.get();
  const Rect& clip = present.ClipRect;
  if (e > 500 || settings.DontStretch) {
    if (back && stage) back->Blt(&clip, stage, &bga.StageRect, DDBLT_WAIT);
    if (back && display.SavedScreen) display.SavedScreen->BltFast(0, 0, back, &clip, DDBLTFAST_WAIT);
    ComposeBGA();
    play.TransitionState = TRANS_TILE_FALL;
    play.TransitionStart = static_cast<int32_t>(timeGetTime());
    return;
  }
  // The source grows along a quadratic ease-out until it is the whole
  // picture: the picture zooms out to full screen.
  const int32_t d = iround((500 - e) * ((500 - e) / 500.0));
  const int32_t h = d / 2;
  Rect r = bga.StageRect;
  r.top = iround(h * 1.28);
  r.left = iround(h * 0.96);
  r.right = bga.StageRect.right - r.top;
  r.bottom = bga.StageRect.bottom - r.left;
  if (back && stage) back->Blt(&clip, stage, &r, DDBLT_WAIT);
}

// The saved screen breaks into 20 x 15 tiles that fall ever faster.
void TileFall(Surface* back) {
  const float f = static_cast<float>(Since(play.TransitionStart) / 10) / 50.0f;
  const Surface* saved = display.SavedScreen.get();
  if (back && saved) {
    const double fall = f > 0 ? std::pow(static_cast<double>(f), 2.25) : 0.0;
    for (int32_t i = 0; i < 300; ++i) {
      const size_t k = static_cast<size_t>(i);
      const int32_t y = iround(32 * (i / 20) + effects.TileDrop[k] * fall);
      BltFastClipped(back, present.ClipRect, 32 * (i % 20), y, saved, effects.TileRects[k], DDBLTFAST_WAIT);
    }
  }
  if (f >= 1) play.TransitionState = TRANS_NONE;
}

}  // namespace

void DrawPlayTransition() {
  Surface* back = display.BackBuffer.get();
  switch (play.TransitionState) {
    case TRANS_SHUTTER_CLOSE: {
      const int32_t e = Since(play.TransitionStart);
      if (e > 200) Finish();
      DrawShutter(static_cast<float>(e / 2));
      if (play.ChartPlaying) FadeLoadedSounds(e);
      break;
    }
    case TRANS_SHUTTER_OPEN: {
      const int32_t e = Since(play.TransitionStart);
      if (e > 200) Finish();
      DrawShutter(static_cast<float>(100 - e / 2));
      break;
    }
    case TRANS_FAILED: {
      const int32_t e = Since(play.TransitionStart);
      if (e > 2000) Finish();
      FadeFailedSounds(e);
      DrawShutter(static_cast<float>(e / 20.0));
      break;
    }
    case TRANS_STAGE_ZOOM:
      StageZoom(back);
      break;
    case TRANS_TILE_FALL:
      TileFall(back);
      break;
    default:
      break;
  }
}

void DrawPlayMessage() {
  if (!logstate.MessageVisible) return;
  // The text as it stands this frame; StepMessage then runs it out.
  const std::string text = StepMessage(timeGetTime());
  DrawSysText(skin.MessageArea.x, skin.MessageArea.y, text, 0);
}

}  // namespace kvt
