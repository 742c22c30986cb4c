/*
 * Composes a select frame back to front on the back buffer and presents it. DrawList first
 * advances the state that moves per frame (the clear-mark scan, the music volume, the settling of
 * the list), then paints background, course wipe, sprite panels, text layer, knob and shutter,
 * each over the one before. The panels read the list handed out by selecthooks, the shared
 * selectscreen state and the time since the cursor last moved, which drives their slide-ins. The
 * free functions for rows, brightness and pages are plain calculations shared with the text layer.
 * DrawLaneOptionScreen is a frame of its own and uses none of the panels.
 */
#include "screen/select_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/ranking.h"
#include "engine/common/net_play.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/course.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "media/pictures.h"
#include "media/present.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "screen/bga.h"
#include "screen/net_status.h"
#include "screen/overlay.h"
#include "screen/play_screen_state.h"
#include "screen/select_state.h"
#include "screen/select_text.h"
#include "screen/skin.h"
#include "screen/sprites.h"
#include "screen/transitions.h"
#include "screen/sys_text.h"
#include "screen/transitions.h"

namespace kvt {

namespace {

int32_t Now() { return static_cast<int32_t>(timeGetTime()); }

// The class names of the ranking, by class index.
const char* const kClassNames[8] = {"SS", "S", "A", "B", "C", "D", "E", "F"};
std::string ClassName(uint8_t i) { return i < 8 ? kClassNames[i] : ""; }

// A name as an 8-character text: cut or blank padded.
std::string Name8(const std::string& s) {
  std::string n = Left(s, 8);
  while (Len(n) < 8) n += ' ';
  return n;
}

// Draws nothing while the back buffer or the sprite sheet is missing, so the panels call it
// without checking.
void Sprite(int32_t x, int32_t y, const Rect& r, uint32_t flags) {
  Surface* back = display.BackBuffer.get();
  const Surface* sheet = pictures.SSObjSurface.get();
  if (back && sheet) back->BltFast(x, y, sheet, &r, flags);
}
constexpr uint32_t kKey = DDBLTFAST_SRCCOLORKEY;
constexpr uint32_t kKeyWait = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT;

// The stars of a level, sliding out from x0 and bouncing in a wave.
void Stars(int32_t level, int32_t x0, double y0, double k, int32_t now) {
  // A level from a chart can be anything; more stars than the screen holds
  // would only be drawn off it.
  level = std::min(level, 40);
  // Counting down puts the lower stars on top while they still overlap. For level 3, x0 = 346 and
  // k = 0.5 they stand at 361, 356 and 351; a level of 0 or less draws none.
  for (int32_t L = level; L >= 1; --L) {
    const int32_t x = iround(L * 10 * k + x0);
    // One millisecond counts as one degree, so a star hops every 360 ms, up to 3 pixels high, and
    // rests for the half in which the sine is negative. Each star follows its left neighbour by 30
    // ms, which makes the wave.
    const int32_t y = iround(y0 - 3 * std::max(0.0, std::sin((now - 30.0 * L) * kDeg)));
    Sprite(x, y, selectsprites.SSLevelMarkRect, kKeyWait);
  }
}

// Gives the part of a 200 ms slide already done: 50 ms gives 0.25, and from 200 ms on it stays at
// 1.
double SlideIn(int32_t elapsed) { return elapsed < 200 ? elapsed / 200.0 : 1.0; }

void SongPanel(const SongRecord& e, int32_t now, int32_t elapsed) {
  const SelectSprites& ss = selectsprites;
  Stars(e.PlayLevel, 346, 300, SlideIn(elapsed), now);
  Sprite(310, 300, ss.SSLabelRects[0], kKey);
  // A rank outside 0..3 has no icon and leaves the place empty.
  if (e.Rank >= 0 && e.Rank < 4) Sprite(360, 320, ss.SSRankIconRects[static_cast<size_t>(e.Rank)], kKeyWait);
  Sprite(310, 320, ss.SSLabelRects[1], kKey);

  // While the chart has no note total, the number is drawn anew each frame and so flickers like a
  // running counter.
  const int32_t notes = chart.TotalNotes[0] != 0 ? chart.TotalNotes[0] : iround(rnd() * 999);
  Sprite(310, 340, ss.SSLabelRects[2], kKey);
  DrawNumber(ss.SSNumberFont, 360, 340, std::to_string(notes), 3, pictures.SSObjSurface.get());

  int32_t bpm;
  // With no scroll tempo set, the song record's own tempo is shown and the beat lamps stay dark.
  if (play.ScrollBPM == 0) {
    bpm = iround(e.BPM);
  } else {
    bpm = iround(play.ScrollBPM);
    const int32_t m = iround(play.CurrentMeasure);
    if (m >= 0 && m < static_cast<int32_t>(chart.MeasureLength.size())) {
      // This is the length of a quarter of the measure: 48 for a measure of length 1, where a
      // position 100 into it lights lamp 100 / 48 = 2. A measure so short that the quarter rounds
      // to 0 is skipped, as it could not be divided by.
      const int32_t div = iround(48.0 * chart.MeasureLength[static_cast<size_t>(m)]);
      if (div != 0) {
        const int32_t b = iround(play.PlayPosition - play.CurrentMeasureStart) / div;
        if (b >= 0 && b < 4) Sprite(570, 298, ss.SSBeatLampRects[static_cast<size_t>(b)], kKey);
      }
    }
  }
  Sprite(490, 300, ss.SSLabelRects[3], kKey);
  DrawNumber(ss.SSNumberFont, 540, 300, std::to_string(bpm), 3, pictures.SSObjSurface.get());
  Sprite(490, 320, ss.SSLabelRects[4], kKey);
  DrawSysText(540, 320, FormatMinSec(e.Length), 0);

  // Player counts from 1 and the icons from 0; values outside 1..4 draw no icon.
  const int32_t style = e.Player - 1;
  if (style >= 0 && style < 4) Sprite(308, 281, ss.SSPlayerIconRects[static_cast<size_t>(style)], kKey);
  if (chart.TotalNotes[0] != 0) Sprite(342, 281, ss.SSPlayerIconRects[chart.SevenKeyChart ? 5 : 4], kKey);
}

void RankText(int32_t x, int32_t y, const std::string& text) {
  SelectDrawText(display.BackBuffer.get(), RankFont, text, Rect{x, y, 640, 480}, DT_LEFT | DT_TOP | DT_SINGLELINE,
                 0xFFFFFF);
}

void RankingPanel(int32_t elapsed) {
  // The leading entry slides in from x = 660 to 460 during the first 200 ms after a cursor move.
  const int32_t x0 = iround(460 + std::max(0, 200 - elapsed));
  const RankEntry& first = ranking.RankTable[0];
  RankText(x0, 40, "1st " + Name8(first.PlayerName));
  RankText(x0 + 20, 55, std::to_string(iround(first.Score)));
  RankText(x0 + 80, 55, std::to_string(iround(first.JudgePoints)));
  RankText(x0 + 120, 55, ClassName(first.ClassIndex));
  DrawSysText(x0 + 130, 40, PlayCountText(ranking.ScorePlayCount, ranking.ScoreCleared), 0);
  for (int32_t L = 1; L <= 9; ++L) {
    int32_t x, y;
    // Up to 3200 ms the rows slide in one after another: row L reaches x = 512 at 200 + 50 * L ms,
    // so row 1 at 250 and row 9 at 650.
    if (elapsed < 3200) {
      y = 64 + 40 * (L - 1);
      x = iround(512 + std::max(0, 200 - elapsed + 50 * L));
    } else {
      x = 512;
      // From then on the rows roll upwards, one pixel per 20 ms. At 3200 ms row 1 stands at 221 -
      // 160 = 61, close to its resting place of 64. A round covers 520 pixels, which takes row 9
      // from 541 past the upper limit before the roll starts again from below.
      y = 221 + 40 * (L - 1) - ((elapsed % 10400) / 20);
    }
    // Keeps the rolling rows inside the panel, since a row is either drawn whole or left out.
    if (!(y > 35 && y < 220)) continue;
    const RankEntry& r = ranking.RankTable[static_cast<size_t>(L)];
    RankText(x, y + 3, std::to_string(L + 1) + OrdinalSuffix(static_cast<int16_t>(L + 1)) + " " + Name8(r.PlayerName));
    RankText(x + 10, y + 20, std::to_string(iround(r.Score)));
    RankText(x + 50, y + 20, std::to_string(iround(r.JudgePoints)));
    RankText(x + 95, y + 20, ClassName(r.ClassIndex));
  }
}

// Both col and state index the icon table directly, so they have to be valid; the callers pass
// fixed pairs.
void OptionIcon(int32_t x, int32_t col, int32_t state) {
  Sprite(x, 423, selectsprites.SSOptionIconRects[static_cast<size_t>(col)][static_cast<size_t>(state)], kKey);
}

void OptionRow(int32_t now) {
  OptionIcon(400, 9, 0);
  std::string hs;
  if (options.ComboLinkedHiSpeed) {
    if (iround(rnd() * 100) > 50) hs = "[COMBO!]";
  } else {
    hs = ShortDecimal(settings.HiSpeed) + "x" + (options.Mode4D ? " (4D)" : "");
  }
  if (!hs.empty()) DrawSysText(460, 426, hs, 0);
  if (options.ExRandomMode && now % 400 < 300) DrawSysText(515, 180, "[spShuffle ON]", 0);
  if (settings.DEMOMode) DrawSysText(515, 195, "[DEMO ON]", 0);

  // Packs the three switches into one number so that each combination can have its own icon.
  // Hidden with Sudden gives 3; combinations of Stealth with another switch have no case and draw
  // none.
  const int32_t h = (settings.Hidden ? 1 : 0) + (settings.Sudden ? 2 : 0) + (settings.Stealth ? 4 : 0);
  switch (h) {
    case 0: OptionIcon(40, 0, 1); break;
    case 1: OptionIcon(40, 0, 0); break;
    case 2: OptionIcon(40, 1, 0); break;
    case 3: OptionIcon(40, 2, 0); break;
    case 4: OptionIcon(40, 3, 0); break;
    default: break;
  }
  const int32_t r = (options.RandomMode ? 1 : 0) + (options.ExRandomMode ? 2 : 0);
  if (r == 0) OptionIcon(100, 6, 1);
  if (r == 1) OptionIcon(100, 6, 0);
  if (r == 2) OptionIcon(100, 7, 0);
  // FrameToggle changes every frame, so in split mode this icon flickers. Outside split mode the
  // Kelv icon below is drawn at the same place in every frame.
  if (playscreen.FrameToggle) OptionIcon(220, 5, options.SplitMode ? 0 : 1);
  OptionIcon(160, 4, settings.Accel ? 0 : 1);
  if (!options.SplitMode) OptionIcon(220, 5, settings.Kelv ? 0 : 1);
  OptionIcon(280, 8, options.SuddenDeath ? 0 : 1);
  switch (options.ForcedPlayerSide) {
    case 1: DrawSysText(450, 335, "PLAYER FORCED TO 1P", 0); break;
    case 2: DrawSysText(450, 335, "PLAYER FORCED TO 2P", 0); break;
    case 3: DrawSysText(450, 335, "PLAYER FORCED TO DP", 0); break;
    default: break;
  }
}

void CoursePanel(const SelectList& list, int32_t now, int32_t elapsed) {
  const SelectState& s = selectscreen;
  DrawSysText(310, 240, "[COURSE MODE]", 0);
  DrawSysText(310, 255, "TITLE: ", 0);
  DrawSysText(355, 255, s.courseName, s.courseMaking ? 0.0f : std::fabs(s.ScrollOffset * 100.0f));
  // An empty list has no entry here, and the panel then ends after the course title.
  const SongRecord* e = list.At(list.Index());
  if (!e) return;
  Stars(e->PlayLevel, 340, 273, SlideIn(elapsed), now);
  Sprite(310, 282, selectsprites.SSLabelRects[0], kKey);
  Sprite(490, 282, selectsprites.SSLabelRects[4], kKey);
  DrawSysText(540, 282, FormatMinSec(e->Length), 0);
}

// Banner rounds a random number up to 10, so the index may lie past the last picture; the null
// result then means no noise in that frame.
const Rect* NoiseRect(int32_t i) {
  if (i < 0 || i >= static_cast<int32_t>(selectsprites.SSNoiseRects.size())) return nullptr;
  return &selectsprites.SSNoiseRects[static_cast<size_t>(i)];
}

void Banner(int32_t now) {
  Surface* back = display.BackBuffer.get();
  const Surface* noise = pictures.SSNoStageSurface.get();
  const SelectState& s = selectscreen;
  if (!back) return;
  if (bga.StagePicture && display.BannerSurface) {
    back->Blt(&s.BannerScreenRect, display.BannerSurface.get(), &s.BannerRect, DDBLT_WAIT);
    // With a stage picture, noise is laid over it in about half of the frames, and only in the
    // last 800 ms of every two seconds. The colour key lets the picture show through; without a
    // picture the noise is drawn opaque.
    if (iround(rnd() * 100) < 50 && now % 2000 > 1200) {
      const Rect* r = NoiseRect(iround(rnd() * 10));
      if (r && noise) back->Blt(&s.BannerScreenRect, noise, r, DDBLT_KEYSRC);
    }
  } else {
    const Rect* r = NoiseRect(iround(rnd() * 10));
    if (r && noise) back->Blt(&s.BannerScreenRect, noise, r, 0);
  }
}

void Knob(const SelectList& list) {
  const int32_t last = list.Last();
  if (last < 0) return;
  // One turn of the knob stands for the whole list, clockwise from the top. With last = 3, entry 0
  // gives -90 degrees, the top at (267, 218), and entry 1 gives 0 degrees, the right side at (283,
  // 234). ScrollOffset turns it smoothly between entries.
  const double a =
      (270.0 - 360.0 * (last - list.Index() - selectscreen.ScrollOffset + 1) / (last + 1.0)) * kDeg;
  Sprite(iround(16 * std::cos(a) + 267), iround(16 * std::sin(a) + 234), selectsprites.SSKnobRect, kKeyWait);
}

// Ends a wipe or shutter after 200 ms and hands over to the song road.
void EndTransitionAfter(int32_t t) {
  if (t > 200) {
    // Cleared before the hook runs, so a transition the hook starts is not wiped out again.
    play.TransitionState = TRANS_NONE;
    selecthooks.FadeEndSubject();
  }
}

}  // namespace

int32_t WrapListIndex(int64_t i, int32_t last) {
  if (last < 0) return 0;
  const int64_t n = int64_t{last} + 1;
  int64_t r = i % n;
  // The remainder keeps the sign of i, so negative indexes need one more turn: with last = 4, -1
  // becomes 4, and 7 becomes 2.
  if (r < 0) r += n;
  return static_cast<int32_t>(r);
}

Rect ListRowRect(int32_t L, float scrollOffset) {
  // Each row is 10 degrees further along the arc, about 24 pixels higher. Row 0 unshifted lies at
  // left 40, top 230, right 230; row 1 has left 41 and top 206, so rows above and below curve to
  // the right.
  const double a = ((L + static_cast<double>(scrollOffset)) * 10 + 180) * kDeg;
  Rect r;
  r.left = iround(110 + 70 * std::cos(a));
  r.top = iround(670 - 140 * a);
  r.right = iround(300 + 70 * std::cos(a));
  r.bottom = r.top + 16;
  return r;
}

int32_t ListRowBrightness(float listFade, int32_t L) {
  // Each row fades over 200 ms of the clock, 50 ms after the row above it. At listFade = 0 row -2
  // has reached 255, row -3 is at 191 and row -6 is still at the lower limit. That limit must stay
  // at least 1, because the text layer takes a remainder by the result.
  const int32_t v = iround((-static_cast<double>(listFade) + (L + 6) * 50.0) * 255.0 / 200.0);
  return std::clamp(v, 1, 255);
}

int32_t CoursePageStart(int32_t elapsedMs, int32_t numSongs) {
  if (numSongs <= 5) return 0;
  const int32_t pages = numSongs / 5 + 1;
  // With 12 songs there are 3 pages starting at 0, 5 and 10; 4500 ms after the cursor move the
  // turn is 4 % 3 = 1, which starts at stage 5.
  int32_t turn = (elapsedMs / 1000) % pages;
  if (turn < 0) turn += pages;  // a clock that went back shows a page still
  return turn * 5;
}

std::string PlayCountText(int32_t count, bool cleared) {
  return Format(count, "000") + (cleared ? "!" : "");
}

std::string ShortDecimal(float value) { return FloatText(value); }

// Checks one entry per call, which spreads the file reading over many frames, and waits while the
// list is moving or still settling.
void ClearMarkScanStep() {
  SelectState& s = selectscreen;
  if (!settings.ShowClearedOnList || s.ListSettle != static_cast<float>(s.ListSettleTarget) || s.ScrollOffset != 0)
    return;
  SelectList list = selecthooks.List();
  const int32_t last = list.Last();
  const int32_t mode = screenstate.ScreenMode;
  if (s.ClearScanIndex >= 0 && s.ClearScanIndex <= last && (mode == 0 || mode == 7)) {
    const int32_t i = s.ClearScanIndex;
    const SongRecord* e = list.At(i);
    if (e && !e->Path.empty()) {
      const std::string score = selecthooks.ScoreFilePath ? selecthooks.ScoreFilePath(e->Path) : SiblingFile(e->Path, "ksd");
      std::string bytes;
      // The flag is the little-endian 16-bit value at bytes 444 and 445, so shorter files are
      // ignored. A file that cannot be read leaves the entry's mark as it was.
      if (ReadRegularFile(score, bytes, 1 << 20) == FileReadStatus::Ok && bytes.size() >= 446 && list.SongCleared &&
          static_cast<size_t>(i) < list.SongCleared->size()) {
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[444]) | (static_cast<uint8_t>(bytes[445]) << 8));
        (*list.SongCleared)[static_cast<size_t>(i)] = v != 0;
      }
      // A record file can only set the mark here; its absence does not take the mark away.
      if (FileExists(SiblingFile(e->Path, "kpd")) && list.SongHasRecord &&
          static_cast<size_t>(i) < list.SongHasRecord->size())
        (*list.SongHasRecord)[static_cast<size_t>(i)] = true;
    }
    ShowMessage("clear check... " + std::to_string(i));
    s.ClearScanIndex++;
  } else {
    // Parks the index beyond the list, which ends the scan until it is set back into range.
    // Leaving modes 0 and 7 also ends a scan that is under way.
    s.ClearScanIndex = last + 2;
  }
}

void DrawList() {
  SelectState& s = selectscreen;
  // Without its surfaces the frame is dropped before any of the state below is advanced.
  if (!RestoreSurfaces()) return;
  Surface* back = display.BackBuffer.get();
  if (!back) return;
  SetSelectFontName(settings.FontName);

  ClearMarkScanStep();

  if (!play.ChartPlaying && s.SelectSoundVolume <= 0) {
    // The volume climbs by 50 per frame and stops at 0, so a start at -1000 takes 20 frames.
    s.SelectSoundVolume = std::min(0, s.SelectSoundVolume + 50);
    if (sounddevice.SystemSound[1]) sounddevice.SystemSound[1]->SetVolume(s.SelectSoundVolume);
  }

  if (s.ListSettle != static_cast<float>(s.ListSettleTarget)) {
    s.ListSettle = s.ListSettle - (s.ListSettle - s.ListSettleTarget) * 0.2f;
    // Each frame covers a fifth of the remaining way, which would never quite arrive. The snap
    // makes both values exactly equal, as ClearMarkScanStep demands; a distance of 1 takes 21
    // frames.
    if (std::fabs(s.ListSettle - s.ListSettleTarget) < 0.01f) s.ListSettle = s.ListSettleTarget;
  }

  back->BltColorFill(&display.FullScreenRect, 0);
  const Surface* bg = options.CourseMode ? pictures.SSBackGreySurface.get() : pictures.SSBackSurface.get();
  if (bg) back->BltFast(0, 0, bg, &s.FormScreenRect, DDBLTFAST_NOCOLORKEY);

  // The new background is already painted, so the old one is laid over it and withdrawn from 100
  // to 0 within 200 ms. Panels and text come later and stay visible throughout.
  if (play.TransitionState == TRANS_COURSE_WIPE_IN || play.TransitionState == TRANS_COURSE_WIPE_OUT) {
    const int32_t t = Now() - play.TransitionStart;
    const Surface* old = play.TransitionState == TRANS_COURSE_WIPE_IN ? pictures.SSBackSurface.get()
                                                                      : pictures.SSBackGreySurface.get();
    DrawShutterImage(static_cast<float>(100 - t / 2), old);
    EndTransitionAfter(t);
  }

  SelectList list = selecthooks.List();
  const int32_t now = Now();
  const int32_t elapsed = now - s.CursorMoveTime;
  const int32_t mode = screenstate.ScreenMode;
  if (mode == 0)
    if (const SongRecord* e = list.At(list.Index())) SongPanel(*e, now, elapsed);
  if (mode != 6) RankingPanel(elapsed);
  OptionRow(now);
  if (options.CourseMode && mode != 0 && mode != 6) CoursePanel(list, now, elapsed);
  Banner(now);

  DrawSelectTextLayer();

  // Flipped once per frame after OptionRow has read it; the recording notes below therefore appear
  // in every second frame.
  playscreen.FrameToggle = !playscreen.FrameToggle;
  if (settings.UserRec) {
    if (playscreen.FrameToggle) DrawSysText(240 - 16 * skin.SysFontCharW, 240, "<RECORDING MODE>", 0);
  } else if (settings.ShowRec) {
    if (playscreen.FrameToggle) DrawSysText(240 - 17 * skin.SysFontCharW, 240, "<VIEW PLAYRECORD>", 0);
  }

  Knob(list);

  // Drawn after the panels, the text and the knob so that the shutter covers them; only the
  // network status lies above it.
  if (play.TransitionState == TRANS_SHUTTER_CLOSE || play.TransitionState == TRANS_SHUTTER_OPEN) {
    const int32_t t = Now() - play.TransitionStart;
    DrawShutter(static_cast<float>(play.TransitionState == TRANS_SHUTTER_CLOSE ? t / 2 : 100 - t / 2));
    EndTransitionAfter(t);
  }
  if (netplay.NetworkPlay) DrawNetStatus();
  PresentFrame(false, false);
}

void DrawLaneOptionScreen() {
  Surface* back = display.BackBuffer.get();
  if (back) back->BltColorFill(&selectscreen.FormScreenRect, 0);
  DrawSysText(80, 20, "Hi-Speed:", 0);
  DrawSysText(80, 30, "PlaySpeed:", 0);
  DrawSysText(80, 40, "BGA:", 0);
  DrawSysText(80, 50, "DEMO:", 0);
  DrawSysText(180, 20, Format(settings.HiSpeed, "0.00") + "x", 0);
  DrawSysText(180, 30, Format(settings.RealHiSpeed, "0.00") + "x", 0);
  DrawSysText(180, 40, settings.ShowBGA ? "ON" : "OFF", 0);
  DrawSysText(180, 50, settings.DEMOMode ? "ON" : "OFF", 0);
  if (static_cast<int32_t>(timeGetTime()) % 500 > 100) DrawSysText(400, 80, "AUTOPLAY:", 0);
  for (int32_t n = 11; n <= 29; ++n) {
    if (n == 17 || n == 20 || n == 27) continue;
    const size_t lane = static_cast<size_t>(n - 11);
    // The channel number also sets the text row, 110 for channel 11 and 290 for channel 29. A lane
    // beyond the table is shown as off.
    const bool on = lane < play.LaneAutoplay.size() && play.LaneAutoplay[lane];
    DrawSysText(420, 10 * n, "[" + std::to_string(n) + "] : " + BoolText(on), 0);
  }
  PresentFrame(false, false);
}

}  // namespace kvt
