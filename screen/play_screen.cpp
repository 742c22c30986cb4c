/*
 * Composes a play frame by painting from back to front, so the call order in DrawPlayScreen
 * decides what covers what. The helpers read the shared skin, chart and play state. Some also
 * write it: beams ease their level and mark themselves settled, and bombs clear themselves when
 * their clip has run. Drawing therefore advances the animations, and an extra call within one
 * frame would move the beams twice.
 */
#include "screen/play_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/helpers.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "engine/play_effects.h"
#include "media/display.h"
#include "media/present.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "screen/bga.h"
#include "screen/hud.h"
#include "screen/net_status.h"
#include "screen/notes.h"
#include "screen/play_transitions.h"
#include "screen/skin.h"
#include "screen/sprites.h"
#include "screen/sys_text.h"
#include "screen/transitions.h"

namespace kvt {

namespace {

constexpr uint32_t kSpriteFlags = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT;
// More characters than any screen line can show.
constexpr int32_t kMaxTitleChars = 640;


// Reduces the setting to 0 or 1 for use as an array index; a player other than 1 counts as player
// 0.
int32_t Side(int32_t player) { return settings.ScratchSide[player == 1 ? 1 : 0] ? 1 : 0; }


// Unsigned subtraction keeps the result right when the millisecond clock wraps: from 0xFFFFFFF0 to
// 0x10 is 32 ms.
int32_t Elapsed(uint32_t now, int32_t since) { return static_cast<int32_t>(now - static_cast<uint32_t>(since)); }

void DrawSprite(Surface* back, const SkinRect& r) { DrawSkinSprite(back, r, r.X, r.Y); }

void DrawNumberAt(const SkinRect& r, const std::string& text, int16_t digits) {
  // Here Res selects a number font, not a clip.
  if (!SkinRectDefined(r)) return;
  DrawNumber(skin.NumberFonts[r.Res], r.X, r.Y, text, digits);
}

void DrawFieldPieces(Surface* back) {
  const int32_t fields = chart.PlayFields == 2 ? 2 : 1;
  for (int32_t p = 0; p < fields; ++p) {
    const int32_t s = Side(p);
    // LineCount is the index of the last piece, not a count, hence the inclusive test.
    for (int32_t j = 0; j <= skin.LineCount[p] && j < 256; ++j) {
      const uint8_t kind = skin.LineKinds[p][j];
      if (kind > 15) continue;
      DrawSprite(back, skin.LineRects[p][s][kind]);
    }
    // Two entries per player, one for each scratch side: player 1 with side 1 uses entry 3. Drawn
    // last, the keys cover the line pieces.
    DrawSprite(back, skin.KeyRects[static_cast<size_t>(2 * p + s)]);
  }
}

// The lane's light beam eases toward its key state by the frame time; it
// rises ten times faster than it fades.
void DrawLaneBeam(Surface* back, int32_t ch, float dt) {
  const size_t lane = static_cast<size_t>(ch - FIRST_NOTE_CHANNEL);
  const NoteSprite& n = skin.NoteSprites[static_cast<size_t>(NoteSpriteIndex(ch))];
  const ClipSprite& b = skin.ClipSprites[n.LightClip];
  const Surface* sheet = skin.SkinSurfaces[b.Surface].get();
  // A lane the skin gives no sprite has no beam.
  const bool defined = NoteSpriteDefined(n);
  const uint8_t lit = play.LaneLitState[lane];
  float& level = playscreen.LaneLightLevel[lane];
  // 127 marks a beam that has settled. Until then the level moves a fraction rate * dt of the
  // remaining way: at 60 frames a second a rising beam goes 0, 0.8, 0.96, 0.992, and is then close
  // enough to settle.
  if (lit != 127) {
    const float target = static_cast<float>(lit);
    const float rate = lit == 0 ? 4.8f : 48.0f;
    level += (target - level) * rate * dt;
    // Below 24 frames a second the step overshoots further each frame; the
    // level is kept within the beam.
    level = std::clamp(level, 0.0f, 1.0f);
    Rect r = b.Current;
    // Trimming the source and lowering the destination by the same amount keeps the beam's lower
    // end fixed. With height 200 and level 0.75, the top 150 rows are drawn from y 50.
    r.bottom = iround(r.top + b.Height * static_cast<double>(level));
    if (defined) back->BltFast(n.X, iround(b.Height * (1.0 - level)), sheet, &r, kSpriteFlags);
    if (std::fabs(level - target) < 0.01f) play.LaneLitState[lane] = 127;
  } else if (play.LaneHeld[lane] && defined) {
    // Once settled, a held lane shows the full beam and a released one shows nothing.
    back->BltFast(n.X, 0, sheet, &b.Current, kSpriteFlags);
  }
}

void DrawLanes(Surface* back, float dt) {
  int32_t count;
  const int32_t* lanes = PlayLaneChannels(count);
  const int32_t great = chart.JudgeWindows[1];
  for (int32_t k = 0; k < count; ++k) {
    const int32_t ch = lanes[k];
    const size_t lane = static_cast<size_t>(ch - FIRST_NOTE_CHANNEL);
    // DrawNotes arms lanes later in the frame, so a note it arms can first blink here on the next
    // frame.
    const int32_t next = play.LaneNextNote[lane];
    if (next >= 0 && next < chart.ObjCount && next < static_cast<int32_t>(chart.ObjList.size()) &&
        std::fabs(chart.ObjList[static_cast<size_t>(next)].Position - play.PlayPosition) < great)
      DrawSprite(back, skin.BlinkRects[Side(SideOfLaneChannel(ch))][lane]);
    DrawLaneBeam(back, ch, dt);
  }
}

// The bars drain from the top as the song advances and blink on every
// quarter measure; a pulse strip at the drain point shrinks within it.
void DrawProgressBars(Surface* back) {
  const int32_t t = play.PlayTimeMs;
  const int32_t len = chart.PlayLengthMs;
  // A zero length would divide by zero below.
  if (!(t < chart.ChartHeader.Length) || len == 0) return;
  const int32_t measure = iround(play.CurrentMeasure);
  const double quarter =
      measure >= 0 && measure <= MAX_MEASURE ? POSITIONS_PER_BEAT * static_cast<double>(chart.MeasureLength[static_cast<size_t>(measure)]) : 0.0;
  const int32_t q = iround(quarter);
  // Position within the current quarter measure: with q = 48, an offset of 100 gives m = 4. The
  // full bar is hidden while m is 4 or less, which makes the blink.
  const int32_t m = q != 0 ? iround(play.PlayPosition - play.CurrentMeasureStart) % q : 0;
  for (size_t i = 0; i < 4; ++i) {
    if (!skin.LenDefined[i]) continue;
    const SkinRect& R = skin.LenRects[i];
    // W serves as a flag here: 0 shows the bar in both modes, another value just with two play
    // fields.
    if (!(R.W == 0 || chart.PlayFields == 2)) continue;
    const ClipSprite& c = skin.ClipSprites[R.Res];
    const Surface* sheet = skin.SkinSurfaces[c.Surface].get();
    // Widened to 64 bits because height times milliseconds can overflow. Height 400 at 30000 of
    // 120000 ms gives d = 100: the top 100 rows are cut and the rest is drawn 100 lower, so the
    // bottom stays in place.
    const int64_t d = int64_t{c.Height} * t / len;
    Rect r = c.Current;
    r.top = SaturatedInt32(r.top + d);
    // A quarter measure that rounds to nothing has no beat to blink on.
    if (q == 0 || m > 4) back->BltFast(R.X, SaturatedInt32(R.Y + d), sheet, &r, kSpriteFlags);
    // Must come before the division by quarter, which can be zero here.
    if (q == 0) continue;
    // Falls from 1 toward 0 over the quarter: halfway through, f is 0.75 and the strip is 6 rows
    // high.
    const double f = 1.0 - (m / quarter) * (m / quarter);
    r.bottom = iround(r.top + 8 * f);
    const int64_t y = iround(static_cast<double>(t) * c.Height * settings.RealHiSpeed * f) / len;
    back->BltFast(R.X, SaturatedInt32(R.Y + y), sheet, &r, kSpriteFlags);
  }
}

void DrawLayers(Surface* back) {
  // LayerCount is the last index, so a negative value draws no layers. Later entries cover earlier
  // ones.
  for (int32_t i = 0; i <= skin.LayerCount && i < 256; ++i) {
    const uint8_t k = skin.LayerIds[static_cast<size_t>(i)];
    if (skin.LayerX[k] < 0 || skin.LayerY[k] < 0) continue;
    if (skin.LayerDoubleOnly[k] && chart.PlayFields != 2) continue;
    const ClipSprite& c = skin.ClipSprites[skin.LayerClip[k]];
    // Clipped, so a layer reaching past the screen edge still shows its visible part; plain
    // BltFast would reject it whole.
    BltFastClipped(back, skin.ScreenRect, skin.LayerX[k], skin.LayerY[k], skin.SkinSurfaces[c.Surface].get(),
                   c.Current, kSpriteFlags);
  }
}

void DrawJudgeLines(Surface* back) {
  const int32_t fields = chart.PlayFields == 2 ? 2 : 1;
  for (int32_t p = 0; p < fields; ++p) {
    const SkinRect& r = skin.JudgePosRects[p][Side(p)];
    // DrawNotes halves its judge line in split mode too; the two must agree or notes would miss
    // the drawn line.
    DrawSkinSprite(back, r, r.X, options.SplitMode ? r.Y / 2 : r.Y);
  }
}

// The scrolling title: TitleScrollChars characters of the title from the
// one the play time has reached, wrapping round to its start.
void DrawTitle() {
  const std::string& title = chart.TitleScrollText;
  const int32_t n = Len(title);
  if (n == 0 || play.PlayTimeMs < 0) return;
  const int32_t want = std::min(skin.TitleScrollChars, kMaxTitleChars);
  if (want <= 0) return;
  // Advances one character every 200 ms; Mid counts from 1. For a 5-character title at 600 ms, k
  // is 4. With 8 wanted, the loop adds 5 and then 1 to the 2 left at the end.
  const int32_t k = (play.PlayTimeMs / 200) % n + 1;
  std::string shown = Mid(title, k, want);
  for (int32_t have = std::min(n - k + 1, want); have < want; have += n) shown += Mid(title, 1, want - have);
  DrawSysText(skin.TitleArea.x, skin.TitleArea.y, shown, 0);
}

void DrawFields() {
  DrawNumberAt(skin.BpmPos, FloatText(play.ScrollBPM), skin.BpmPos.W);
  DrawNumberAt(skin.PlayTimePos, FormatMinSec(play.PlayTimeMs), 0);
  DrawNumberAt(skin.PlayLengthPos, FormatMinSec(chart.PlayLengthMs), 0);
  DrawNumberAt(skin.FpsPos, Format(present.FrameRate, "00.0"), 0);
  // CourseStage counts from 0 but is shown from 1.
  DrawNumberAt(skin.StagePos, std::to_string(int64_t{chart.CourseStage} + 1), skin.StagePos.W);
  if (chart.PlayLengthMs != 0) {
    // Scaled to 99 so the number stays within two digits: 60000 of 120000 ms shows 49. The clamp
    // covers times before the start and past the end.
    const int64_t percent = std::clamp<int64_t>(int64_t{play.PlayTimeMs} * 99 / chart.PlayLengthMs, 0, 99);
    DrawNumberAt(skin.ProgressPos, std::to_string(percent), skin.ProgressPos.W);
  }
  DrawTitle();
}

// Each bomb animates by wall-clock time from the moment of its hit and
// ends after one run of its clip.
void DrawBombs(Surface* back) {
  const uint32_t now = timeGetTime();
  int32_t count;
  const int32_t* lanes = PlayLaneChannels(count);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t ch = lanes[k];
    const size_t lane = static_cast<size_t>(ch - FIRST_NOTE_CHANNEL);
    const uint8_t kind = play.LaneBombKind[lane];
    if (kind == 0) continue;
    // Kinds 1 to 3 select a bomb sprite; a larger value would index past them, so it is cleared.
    if (kind > 3) {
      play.LaneBombKind[lane] = 0;
      continue;
    }
    const SkinRect& bomb = skin.BombRects[kind - 1u];
    // A reference on purpose: lanes with the same bomb kind share one clip, so Current is set for
    // each lane just before its blit. Reordering the two would show another lane's frame.
    ClipSprite& c = skin.ClipSprites[bomb.Res];
    const int32_t e = Elapsed(now, play.LaneBombTime[lane]);
    if (e > static_cast<double>(c.FrameCount) * c.Interval) {
      play.LaneBombKind[lane] = 0;
      continue;
    }
    // An interval that rounds to 0 would divide by zero; the clip then keeps its current frame.
    // With 30 ms frames, e = 95 gives frame 3.
    const int32_t interval = iround(c.Interval);
    if (interval > 0 && c.FrameCount > 0) {
      const int32_t f = (e / interval) % c.FrameCount;
      if (f >= 0 && static_cast<size_t>(f) < c.Frames.size()) c.Current = c.Frames[static_cast<size_t>(f)];
    }
    if (!SkinRectDefined(bomb)) continue;
    const int32_t p = SideOfLaneChannel(ch);
    const NoteSprite& n = skin.NoteSprites[static_cast<size_t>(NoteSpriteIndex(ch))];
    const SkinRect& judge = skin.JudgePosRects[p][Side(p)];
    // Centres the bomb on the note: X 100, note width 30 and bomb width 90 give 100 + 15 - 45 =
    // 70. The vertical centre lies on the judge line.
    const int64_t x = int64_t{n.X} + skin.ClipSprites[n.Clip].Width / 2 - c.Width / 2;
    const int64_t y = (options.SplitMode ? judge.Y / 2 : judge.Y) - int64_t{c.Height / 2};
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
    BltFastClipped(back, skin.ScreenRect, static_cast<int32_t>(x), static_cast<int32_t>(y),
                   skin.SkinSurfaces[c.Surface].get(), c.Current, kSpriteFlags);
  }
}

}  // namespace

void DrawPlayScreen() {
  Surface* back = display.BackBuffer.get();
  if (!back) return;
  // With no measured frame rate yet, dt is 0 and the beams hold their level.
  const float dt = present.FrameRate != 0 ? static_cast<float>(1.0 / present.FrameRate) : 0.0f;

  if (skin.SkinBackSurface) back->BltFast(0, 0, skin.SkinBackSurface.get(), &skin.ScreenRect, DDBLTFAST_WAIT);
  AnimateClips();
  DrawBGA();
  DrawFieldPieces(back);
  DrawLanes(back, dt);
  DrawProgressBars(back);
  DrawLayers(back);
  if (options.ExRandomMode) ShuffleLanes();
  DrawJudgeLines(back);
  DrawNotes();
  sprites.JudgeZoom = 0;
  DrawFields();
  DrawBombs(back);
  // Flipped before the HUD loop, so both players' HUDs see the same phase.
  playscreen.FrameToggle = !playscreen.FrameToggle;
  const int32_t huds = chart.ChartHeader.Player == 3 ? 1 : (chart.PlayFields == 2 ? 2 : 1);
  for (int32_t i = 0; i < huds; ++i) DrawPlayerHud(i);
  // Drawn after the HUD so that a closing shutter covers it; the message and network lines go on
  // top.
  DrawPlayTransition();
  DrawPlayMessage();
  DrawNetStatus();
  ExpirePlayingSounds();
}

}  // namespace kvt
