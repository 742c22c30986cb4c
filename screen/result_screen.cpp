/*
 * Shows the result of a finished play as one blocking loop. ShowResult first stores the course
 * scores and draws the final combo into the graph surface, once each, then draws frame after frame
 * until the player may leave. Each frame takes the time since the opening wipe, held to 0..2000
 * ms, and passes it to the small helpers that turn it into the tile band, the graph width, the row
 * offset and the counted values. Nothing is animated by adding steps, so a slow frame skips ahead
 * but ends in the same picture.
 */
#include "screen/result_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/net_play.h"
#include "engine/common/numbers.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/course.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "media/pictures.h"
#include "media/present.h"
#include "platform/clock.h"
#include "screen/net_status.h"
#include "screen/overlay.h"
#include "screen/skin.h"
#include "screen/sprites.h"
#include "screen/sys_text.h"
#include "screen/transitions.h"

namespace kvt {

ResultHooks resulthooks;

bool ResultCleared(bool hardGauge, float gauge1, float gauge2, bool stageFailed) {
  // A hard gauge starts full and player 2's is never moved in a single
  // play, so the normal rule would call every failed hard play cleared.
  if (hardGauge) return !stageFailed && gauge1 > 0;
  // The limit is inclusive and stageFailed plays no part here: gauges of 79.5 and 80 clear through
  // the second one.
  return gauge1 >= 80 || gauge2 >= 80;
}

int32_t ResultSound(bool hardGauge, float gauge1, float gauge2, bool stageFailed) {
  return ResultCleared(hardGauge, gauge1, gauge2, stageFailed) ? SOUND_RESULT_CLEAR : SOUND_RESULT_FAIL;
}

// The band is empty at t = 0, spans 120..360 at t = 100 and is held to the full height from t =
// 200 on.
Rect ResultBand(int32_t t) {
  const double o = 1.2 * t;
  const int32_t top = std::max(0, iround(240 - o));
  const int32_t bottom = std::min(480, iround(240 + o));
  return Rect{0, top, 640, bottom};
}

// The square makes the rows brake as they arrive: 4000 at t = 0, 1000 at t = 1000, 250 at t =
// 1500.
int32_t ResultSlide(int32_t t) {
  const double r = 2000.0 - std::clamp(t, 0, 2000);
  return iround(r * r * 0.001);
}

int32_t ResultGraphWidth(int32_t t) {
  if (t >= 1000) return 300;
  // The factor squared is 0.0003, so the curve meets 300 just at t = 1000, where the early return
  // takes over; t = 500 gives 75.
  const double w = static_cast<double>(std::max(t, 0)) * 0.0173205080756888;
  return std::min(300, iround(w * w));
}

namespace {

int32_t nowMs() { return static_cast<int32_t>(timeGetTime()); }

// value x t / 2000: the count-up of a result over two seconds.
int64_t countUp(double value, int32_t t) {
  const double v = value * t;
  // Keeps the cast below within int64_t; a value that is not finite or too large counts as 0. In
  // the normal case 1001 shows as 500 at t = 1000 and as 1001 at t = 2000.
  if (!std::isfinite(v) || std::fabs(v) > 9e15) return 0;
  return static_cast<int64_t>(std::nearbyint(v)) / 2000;
}

int32_t exScore() { return 2 * play.JudgeCounts[0][0] + play.JudgeCounts[0][1]; }

void storeCourseExScores() {
  int32_t stage = chart.CourseStage;
  // A stage index outside the table leaves the stored scores untouched.
  if (stage < 0 || stage >= static_cast<int32_t>(std::size(play.CourseStageExScore))) return;
  auto& ex = play.CourseStageExScore;
  ex[static_cast<size_t>(stage)] = static_cast<int16_t>(exScore());
  for (int32_t s = stage; s >= 1; --s)
    ex[static_cast<size_t>(s)] = static_cast<int16_t>(ex[static_cast<size_t>(s)] - ex[static_cast<size_t>(s - 1)]);
}

// Draws into the graph surface itself, so the number is uncovered together with the graph as
// GraphRect widens. One call per result is enough.
void writeFinalCombo() {
  Surface* graph = display.GraphSurface.get();
  const int32_t combo = play.Combo[0];
  const int64_t notes = chart.TotalNotes[0];
  if (!graph || combo <= 0 || notes <= 0) return;
  // With 500 judged of 1000 notes and a combo of 250, green is 127, x is 142 and y is 143. The
  // 64-bit products cannot overflow, and the return above rules out a division by zero.
  const int64_t judged = play.JPtsMax[0] / 18;
  const int32_t green = static_cast<int32_t>(std::clamp<int64_t>((judged * 255) / notes, 0, 255));
  graph->SetFontBackColor(RGB(255, green, 0));
  const auto x = static_cast<int32_t>((judged * 284) / notes);
  const auto y = static_cast<int32_t>(190 - (int64_t{combo} * 190) / notes);
  graph->DrawText(x, y, std::to_string(combo), false);
}

void drawJudgeRows(int32_t t, int32_t d) {
  const NumberFont& font = skin.NumberFonts[skin.ComboFont];
  for (int32_t r = 0; r < 5; ++r) {
    // Row r is displaced r + 1 times as far as the first, so lower rows come from further left and
    // move faster. At d = 1000 the counts stand at -800 down to -4800, yet all rows come to rest
    // together when d reaches 0.
    const int64_t shift = int64_t{d} * (r + 1);
    const auto y = 260 + 40 * r;
    DrawNumber(font, static_cast<int32_t>(std::max<int64_t>(200 - shift, -100000)), y,
               std::to_string(countUp(play.JudgeCounts[0][r], t)), 4);
    // The skin's grade tables run from POOR (0) to PERFECT (4).
    const ClipSprite& clip = skin.ClipSprites[skin.JudgeSpriteRects[0][4 - r].Res];
    const Surface* src = skin.SkinSurfaces[clip.Surface].get();
    if (display.BackBuffer && src)
      display.BackBuffer->BltFast(static_cast<int32_t>(std::max<int64_t>(50 - shift, -100000)), y, src, &clip.Current,
                                  DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
  }
}

void drawCourseScores() {
  if (!options.CourseMode) return;
  const NumberFont& font = skin.NumberFonts[skin.JudgeCountPos[0][0].Res];
  // The song count is cut to the size of the score table, which the loop indexes.
  const int32_t songs =
      std::min<int32_t>(course.CourseInfo.NumSongs, static_cast<int32_t>(std::size(play.CourseStageExScore)));
  for (int32_t i = 0; i < songs; ++i)
    DrawNumber(font, 400, 240 + 14 * i, std::to_string(i + 1) + ". " + std::to_string(play.CourseStageExScore[i]), 0);
}

bool laneKeyHeld() {
  // LaneHeld is indexed by channel minus 11; the five channels skipped here cannot be used to
  // leave the screen.
  for (int32_t ch = 11; ch <= 29; ++ch) {
    if (ch == 16 || ch == 17 || ch == 20 || ch == 26 || ch == 27) continue;
    if (play.LaneHeld[static_cast<size_t>(ch - 11)]) return true;
  }
  return false;
}

}  // namespace

void ShowResult() {
  screenstate.ScreenMode = ModeResult;
  Surface* back = display.BackBuffer.get();
  if (back) {
    back->BltColorFill(&display.FullScreenRect, 0);
    if (pictures.ResObjSurface)
      back->BltFast(0, 0, pictures.ResObjSurface, &display.FullScreenRect, DDBLTFAST_WAIT);
  }
  ScreenWipe(2);
  // Taken after the wipe returns, so the time the wipe needs is not lost from the count-up.
  const int32_t start = nowMs();
  storeCourseExScores();
  writeFinalCombo();
  PlaySystemSound(ResultSound(options.HardGauge, play.Gauge[0], play.Gauge[1], play.StageFailed), false);
  PlaySystemSound(SOUND_POINT_COUNT, true);

  screenstate.ScreenMode = ModeResult;
  // The band keeps its own clip: the frame presentation puts the screen's
  // clip back after every frame.
  Rect band{0, 240, 640, 240};
  // A lane still marked as held from the play would otherwise end the wait for a key on the first
  // pass.
  ClearLaneStates();
  bool waitingForLane = true;
  do {
    back = display.BackBuffer.get();
    if (back) back->BltColorFill(&display.FullScreenRect, 0);
    int32_t t = nowMs() - start;
    if (t < 0) t = 0;
    // Holding t at 2000 makes countUp return the full values and ResultSlide 0, however long the
    // screen stays open.
    if (t > 2000) {
      StopSystemSound(SOUND_POINT_COUNT);
      t = 2000;
    }
    display.GraphRect.right = ResultGraphWidth(t);

    const Rect screenClip = present.ClipRect;
    // Only the tiles are clipped to the band; the screen's clip returns before the texts are
    // drawn. The new band is computed afterwards and used by the next frame.
    present.ClipRect = band;
    DrawScrollingTiles();
    present.ClipRect = screenClip;
    band = ResultBand(t);

    DrawSysText(320, 260, "SCORE: " + std::to_string(countUp(play.Score[0], t)), 0);
    DrawSysText(320, 275, "ExPTS: " + std::to_string(countUp(exScore(), t)), 0);
    DrawSysText(320, 290, "J-PTS: " + std::to_string(countUp(play.JPts[0], t)), 0);
    DrawSysText(320, 320, "COMBO: " + std::to_string(countUp(play.MaxCombo[0], t)), 0);

    const int32_t d = ResultSlide(t);
    if (back && display.GraphSurface && display.GraphRect.right > 0)
      back->BltFast(31, 31, display.GraphSurface, &display.GraphRect, DDBLTFAST_WAIT);
    drawJudgeRows(t, d);

    if (netplay.NetworkPlay) {
      if (back && screenstate.ScreenMode == ModePlayEnd)
        back->DrawText(80, 250, "接続中の他のプレイヤーの演奏が終了するまでお待ち下さい。", false);
      DrawNetStatus();
    }
    drawCourseScores();
    intptr_t hdc = 0;
    DrawOverlayMessages(true, hdc);
    PresentFrame(false, false);
    // One sighting of a held key is remembered, so it may be pressed before the other conditions
    // are met. The loop ends once no net game is active, QuitPlay is set and a key has been seen.
    if (laneKeyHeld()) waitingForLane = false;
  } while (resulthooks.NetGameActive() || !play.QuitPlay || waitingForLane);

  StopSystemSound(SOUND_RESULT_CLEAR);
  StopSystemSound(SOUND_RESULT_FAIL);
  StopSystemSound(SOUND_POINT_COUNT);
  present.ClipRect.top = 0;
  present.ClipRect.bottom = 480;
  // DrawList raises the select music's volume only while this is false.
  play.ChartPlaying = false;
  ScreenWipe(1);
}

}  // namespace kvt
