/*
 * Owns the globals the select screens share and cuts their picture sheet into rectangles.
 * SelectList is a view of vectors owned elsewhere: At checks its index against Last, while Cleared
 * and HasRecord check the size of their own vector, which may be shorter. ResetSelectState puts
 * all three globals back to their defaults, so SetSelectRects has to run again before the icon
 * tables can be drawn from.
 */
#include "screen/select_state.h"

#include "engine/common/numbers.h"
#include "platform/clock.h"

namespace kvt {

SelectState selectscreen;
SelectSprites selectsprites;
SelectHooks selecthooks;

void SetSelectRects() {
  SelectSprites& s = selectsprites;
  s.SSLevelMarkRect = Rect{0, 0, 20, 20};
  for (int32_t i = 0; i < 4; ++i) {
    s.SSRankIconRects[i] = Rect{0, 20 + 19 * i, 70, 39 + 19 * i};
    s.SSBeatLampRects[i] = Rect{20 * i, 120, 20 * i + 20, 140};
  }
  for (int32_t i = 0; i < 6; ++i) s.SSPlayerIconRects[i] = Rect{100, 62 + 12 * i, 132, 74 + 12 * i};
  for (int32_t c = 0; c < 10; ++c) {
    for (int32_t st = 0; st < 2; ++st) s.SSOptionIconRects[c][st] = Rect{132 + 60 * st, 20 * c, 192 + 60 * st, 20 * c + 20};
    s.SSLabelRects[c] = Rect{80, 12 * c, 130, 12 * c + 12};
  }
  s.SSKnobRect = Rect{0, 140, 12, 152};
  for (Rect& r : s.SSNoiseRects) {
    const int32_t l = iround(192 * rnd());
    const int32_t t = iround(144 * rnd());
    r = Rect{l, t, l + 192, t + 144};
  }
  NumberFont& f = s.SSNumberFont;
  f = NumberFont{};
  f.Width = 9;
  f.Height = 18;
  // Glyph 0 lies left of the sheet and so is never drawn; 1..10 are 0..9.
  for (int32_t g = 0; g <= 10; ++g) f.Glyphs[g] = Rect{(g - 1) * 9, 100, (g - 1) * 9 + 9, 118};
}

// SongCount is read as a last index, not as a number of entries: with 5 in it and 3 songs held the
// result is 2. The work is done in 64 bits so that the size fits before the cut.
int32_t SelectList::Last() const {
  if (!SongList || !SongCount) return -1;
  int64_t last = *SongCount;
  const int64_t held = static_cast<int64_t>(SongList->size()) - 1;
  if (last > held) last = held;
  return last < 0 ? -1 : static_cast<int32_t>(last);
}

const SongRecord* SelectList::At(int32_t i) const {
  if (i < 0 || i > Last()) return nullptr;
  return &(*SongList)[static_cast<size_t>(i)];
}

bool SelectList::Cleared(int32_t i) const {
  return SongCleared && i >= 0 && static_cast<size_t>(i) < SongCleared->size() && (*SongCleared)[static_cast<size_t>(i)];
}

bool SelectList::HasRecord(int32_t i) const {
  return SongHasRecord && i >= 0 && static_cast<size_t>(i) < SongHasRecord->size() &&
         (*SongHasRecord)[static_cast<size_t>(i)];
}

std::string SiblingFile(const std::string& chartPath, const std::string& ext) {
  const size_t slash = chartPath.find_last_of("/\\");
  // The dot counts only after the last separator: "a.b/song" becomes "a.b/song.ext", "a/song.x"
  // becomes "a/song.ext".
  const size_t dot = chartPath.rfind('.');
  // A name without a dot gets one, so the file stays beside the chart.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return chartPath + "." + ext;
  return chartPath.substr(0, dot + 1) + ext;
}

void ResetSelectState() {
  selectscreen = SelectState{};
  selectsprites = SelectSprites{};
  selecthooks = SelectHooks{};
}

}  // namespace kvt
