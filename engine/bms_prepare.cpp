// Chart preparation: bar lines, sorting, placing on the scaled time axis,
// duplicate notes, key-sound changes and the per-chart values.
#include <algorithm>
#include <array>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/settings.h"
#include "engine/bg_pictures.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/play_state.h"
#include "engine/romanizer.h"
#include "engine/common/screen_state.h"
#include "engine/engine_hooks.h"
#include "media/display.h"

namespace kvt {
namespace {

// A single float as text: up to 7 significant digits, no trailing zeros.
std::string SingleText(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(static_cast<float>(v)));
  std::string s(buf);
  size_t e = s.find('E');
  std::string mant = s.substr(0, e), exp = e == std::string::npos ? "" : s.substr(e);
  if (mant.find('.') != std::string::npos) {
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    if (!mant.empty() && mant.back() == '.') mant.pop_back();
  }
  return mant + exp;
}


// Play length from the channel-03 tempo changes; false when the chart gives
// no usable length.
bool ComputeBMSLength(int32_t& out) {
  const ChartData& c = chart;
  double b = c.ChartHeader.BPM, o = 0;
  bool ok = true;
  DebugLog("[GetBMSLength] BPM:" + SingleText(b));
  size_t n = std::min(static_cast<size_t>(c.ObjCount > 0 ? c.ObjCount : 0), c.ObjList.size());
  for (size_t i = 0; i < n; ++i) {
    const ObjRec& obj = c.ObjList[i];
    if (obj.Channel != CH_TEMPO || obj.Value <= 0) continue;  // a tempo of 0 changes nothing
    DebugLog("(" + std::to_string(obj.Position) + ") BPM -> " + SingleText(b));
    if (b > 0) {
      double t = (obj.Position - o) / (b / 1250.0);
      o = o - t * (obj.Value - b) / 1250.0;
    } else {
      ok = false;
    }
    b = obj.Value;
  }
  int32_t last = n > 0 ? c.ObjList[n - 1].Position : 0;
  DebugLog("LastOBJPos=" + std::to_string(last));
  if (!ok || !(b > 0)) return false;
  return RoundInto((last - o) / (b / 1250.0), out);
}

void AddBarLines() {
  ChartData& c = chart;
  DebugLog("adding separator... (" + std::to_string(c.LastMeasure) + ")");
  int64_t lastBar = static_cast<int64_t>(c.LastMeasure) + 1;
  for (int64_t m = 0; m <= lastBar; ++m) {
    if (m <= MAX_MEASURE && c.MeasureLength[m] == 0.0f) c.MeasureLength[m] = 1.0f;
    ObjRec* o = NewObject();
    if (!o) {
      // Full: the rest are only counted, then the load ends.
      int64_t count = static_cast<int64_t>(c.ObjCount) + (lastBar - m);
      c.ObjCount = SaturatedInt32(count);
      break;
    }
    o->Channel = CH_BARLINE;
    o->Measure = static_cast<int32_t>(m);
    o->PosInMeasure = 0;
    o->Position = SaturatedInt32(m * POSITIONS_PER_MEASURE);
    o->ScrollFactor = 1.0f;
    o->Value = 0;
  }
  CheckObjectCapacity();
}

// Scaled positions, duplicate demotion and the key-sound change table.
void PlaceObjects() {
  ChartData& c = chart;
  DebugLog("recaliculating objects position...");
  // Measure starts in measure order; above the length table measures are
  // whole (their lengths are never stored), so positions keep rising there.
  std::array<int32_t, MAX_MEASURE + 2> start{};
  for (int m = 0; m <= MAX_MEASURE; ++m)
    start[m + 1] = iround(static_cast<double>(start[m]) +
                          POSITIONS_PER_MEASURE * static_cast<double>(c.MeasureLength[m]));

  int32_t lastPos[NUM_LANES], prevPos[NUM_LANES], prevVal[NUM_LANES];
  for (int i = 0; i < NUM_LANES; ++i) lastPos[i] = -1, prevPos[i] = 0, prevVal[i] = 0;
  const bool preview = options.PreviewLoad;
  size_t n = std::min(static_cast<size_t>(c.ObjCount > 0 ? c.ObjCount : 0), c.ObjList.size());
  for (size_t i = 0; i < n; ++i) {
    ObjRec& o = c.ObjList[i];
    int32_t m = o.Measure;
    if (m >= 0 && m <= MAX_MEASURE) {
      o.Position = iround(static_cast<double>(start[m]) +
                          static_cast<double>(o.PosInMeasure) * static_cast<double>(c.MeasureLength[m]));
    } else if (m > MAX_MEASURE) {
      o.Position = SaturatedInt32(static_cast<int64_t>(start[MAX_MEASURE + 1]) +
                                  (static_cast<int64_t>(m) - (MAX_MEASURE + 1)) * POSITIONS_PER_MEASURE +
                                  o.PosInMeasure);
    }
    int32_t ch = o.Channel;
    if (!IsLaneChannel(ch)) continue;
    int lane = ch - FIRST_NOTE_CHANNEL;
    if (lastPos[lane] == o.Position) {
      // A second note on the same spot plays as a background sound. The side's
      // count is the one judged for it (a double-play chart judges both sides
      // as player 1).
      int32_t& notes = c.TotalNotes[c.SidePlayer[SideOfLaneChannel(ch)] != 0 ? 1 : 0];
      if (notes > 0) notes--;
      o.Channel = CH_BACKGROUND_SOUND;
      continue;
    }
    lastPos[lane] = o.Position;
    if (preview) continue;
    if (prevVal[lane] != o.Value) {
      if (c.KeySoundChangeCount < MAX_KEYSOUND_CHANGES) {
        KeySoundChange& k = c.KeySoundChanges[c.KeySoundChangeCount++];
        k.Channel = ch;
        k.Position = static_cast<int32_t>((static_cast<int64_t>(prevPos[lane]) + o.Position) / 2);
        k.Value = o.Value;
      }
    }
    prevPos[lane] = o.Position;
    prevVal[lane] = o.Value;
  }
}

// Sounds and pictures cached for another chart are let go.
void ReleaseOtherCharts() {
  const ChartData& c = chart;
  for (int id = 0; id < 256; ++id) {
    if (c.WavPath[id] != chartsounds.WavLoadedPath[id]) {
      chartsounds.WavBuffer[id].reset();
      chartsounds.WavLoadedPath[id].clear();
    }
    if (c.BmpPath[id] != bgpictures.BmpLoadedPath[id]) {
      bgpictures.BmpSurface[id].reset();
      bgpictures.BmpLoadedPath[id].clear();
    }
  }
}

// The first k >= i with pos[k] >= p (one is known to exist).
inline int32_t ScanUpToNotBelow(const int32_t* pos, int32_t i, int32_t p) {
#if defined(__SSE2__)
  const __m128i pv = _mm_set1_epi32(p);
  for (;; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos + i));
    int below = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(v, pv)));
    if (below != 0xF) return i + __builtin_ctz(~below & 0xF);
  }
#else
  while (pos[i] < p) ++i;
  return i;
#endif
}

// The last k <= j with pos[k] <= p (one is known to exist).
inline int32_t ScanDownToNotAbove(const int32_t* pos, int32_t j, int32_t p) {
#if defined(__SSE2__)
  const __m128i pv = _mm_set1_epi32(p);
  for (;; j -= 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos + j - 3));
    int above = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(v, pv)));
    if (above != 0xF) return j - 3 + (31 - __builtin_clz(~above & 0xF));
  }
#else
  while (pos[j] > p) --j;
  return j;
#endif
}

}  // namespace

void InitJudgeWindowTable() {
  for (int r = 0; r < 4; ++r) {
    chart.JudgeWindowTable[r * 4 + 0] = (r + 1) * 1;
    chart.JudgeWindowTable[r * 4 + 1] = (r + 1) * 2;
    chart.JudgeWindowTable[r * 4 + 2] = (r + 1) * 6;
    chart.JudgeWindowTable[r * 4 + 3] = (r + 1) * 8;
  }
}

void SortObjects() {
  ChartData& c = chart;
  int32_t count = static_cast<int32_t>(std::min(static_cast<size_t>(c.ObjCount > 0 ? c.ObjCount : 0), c.ObjList.size()));
  if (count < 2) return;
  // The steps run on positions and record indices, making exactly the swaps
  // the records would see at a fraction of the memory traffic; the records
  // are then moved once.
  // Positions and record indices in two arrays; the scans read positions
  // only, four at a time where the processor allows. A scan always meets
  // its stopper inside the range, so the guard slots at both ends are read
  // at most, never taken.
  constexpr int32_t kGuard = 4;
  static thread_local std::vector<int32_t> posBuf, idxBuf;
  static thread_local std::vector<std::pair<int32_t, int32_t>> stack;
  posBuf.assign(static_cast<size_t>(count) + 2 * kGuard, 0);
  idxBuf.resize(static_cast<size_t>(count));
  int32_t* pos = posBuf.data() + kGuard;
  int32_t* idx = idxBuf.data();
  for (int32_t k = 0; k < count; ++k) {
    pos[k] = c.ObjList[k].Position;
    idx[k] = k;
  }
  stack.clear();
  stack.reserve(static_cast<size_t>(count) + 1);
  stack.emplace_back(0, count - 1);
  while (!stack.empty()) {
    auto [L, R] = stack.back();
    stack.pop_back();
    if (L >= R) continue;
    int32_t mid = L + (R - L) / 2;  // (L + R) div 2 without overflow
    // Median of three values; the list itself is not touched.
    int32_t p = pos[mid], lo = pos[L], hi = pos[R];
    if (p < lo) std::swap(p, lo);
    if (p > hi) {
      std::swap(p, hi);
      if (p < lo) std::swap(p, lo);
    }
    int32_t i = L - 1, j = R + 1;
    for (;;) {
      i = ScanUpToNotBelow(pos, i + 1, p);
      j = ScanDownToNotAbove(pos, j - 1, p);
      if (i >= j) break;
      std::swap(pos[i], pos[j]);
      std::swap(idx[i], idx[j]);
    }
    stack.emplace_back(j + 1, R);
    stack.emplace_back(L, i - 1);
  }
  static thread_local std::vector<ObjRec> sorted;
  sorted.resize(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) sorted[k] = c.ObjList[idx[k]];
  std::copy(sorted.begin(), sorted.end(), c.ObjList.begin());
}

int32_t GetBMSLength() {
  int32_t v;
  return ComputeBMSLength(v) ? v : chart.PlayLengthMs;
}

void BMSPrepare() {
  ChartData& c = chart;
  SongRecord& h = c.ChartHeader;
  const bool preview = options.PreviewLoad;
  DebugLog(std::string("[BMSPrepare] minimum: ") + (preview ? "True" : "False"), 1);

  c.SidePlayer[0] = 0;
  c.SidePlayer[1] = 1;
  if (h.Player == 3) {
    c.SidePlayer[1] = 0;
    c.TotalNotes[0] = SaturatedInt32(static_cast<int64_t>(c.TotalNotes[0]) + c.TotalNotes[1]);
  }

  AddBarLines();
  DebugLog("sorting objects...");
  SortObjects();
  PlaceObjects();
  if (!preview) ReleaseOtherCharts();

  int32_t length;
  if (ComputeBMSLength(length)) {
    c.PlayLengthMs = length;
    h.Length = length;
  }

  double id = (static_cast<double>(c.TotalNotes[0]) + c.TotalNotes[1]) * (static_cast<double>(h.PlayLevel) + 1) +
              (static_cast<double>(h.Rank) + 1) * static_cast<double>(h.BPM) + c.PlayLengthMs;
  RoundInto(id, c.ChartID);  // out of range: the previous number stays
  int32_t lastPos = c.ObjCount > 0 && !c.ObjList.empty() ? c.ObjList[std::min<size_t>(c.ObjCount, c.ObjList.size()) - 1].Position : 0;
  DebugLog("BMSInfo --------", 1);
  DebugLog("* BMS-ID: " + std::to_string(c.ChartID));
  DebugLog("* " + std::to_string(c.ObjCount) + "objects, " + std::to_string(c.LastMeasure) + "measures");
  DebugLog("* TotalNotes 1:" + std::to_string(c.TotalNotes[0]) + " 2:" + std::to_string(c.TotalNotes[1]));
  DebugLog("* length " + std::to_string(c.PlayLengthMs) + "ms, " + std::to_string(lastPos) + "pixels", -1);

  if (h.Total == 0) {
    h.Total = SaturatedInt32(static_cast<int64_t>(c.TotalNotes[0]) + 100);
  }
  for (int p = 0; p < 2; ++p) {
    int32_t notes = c.TotalNotes[p];
    // A side without notes has nothing to judge and gets no step.
    if (options.HardGauge)
      c.GaugeUnit[p] = 0.05f;
    else
      c.GaugeUnit[p] = notes > 0 ? static_cast<float>(static_cast<double>(h.Total) / notes) : 0.0f;
    if (options.CourseMode)
      c.ScoreUnit[p] = 1.0;
    else
      c.ScoreUnit[p] = notes > 0 ? 100000.0 / notes : 0.0;
  }

  SetMainCaption("[" + h.Genre + "] " + h.Title + " / " + h.Artist + " - " + "kelvtorvix");

  int32_t blanks = enginehooks.screen.TitleScrollChars();
  if (blanks < 0) blanks = 0;
  if (blanks > 65535) blanks = 65535;
  std::string scroll = options.CourseMode ? std::string("COURSE MODE!") : h.Title + " / " + h.Artist;
  scroll.append(static_cast<size_t>(blanks), ' ');
  c.TitleScrollText = screenstate.ScreenMode == 3 ? Cvt2ASCII(scroll) : scroll;

  play.ScrollBPM = static_cast<float>(static_cast<double>(h.BPM) * settings.RealHiSpeed);
  play.CurrentBPM = h.BPM;
  play.PositionPerMs = static_cast<double>(play.ScrollBPM) / 1250.0;
  if (h.Player == 0 || h.Player == 1)
    c.PlayFields = 1;
  else if (h.Player == 2 || h.Player == 3)
    c.PlayFields = 2;
  if (h.Rank >= 0 && h.Rank <= 3)
    for (int i = 0; i < 4; ++i) c.JudgeWindows[i] = c.JudgeWindowTable[h.Rank * 4 + i];
  c.GaugeColumnMs = static_cast<float>(static_cast<double>(h.Length) / 300.0);

  CheckObjectCapacity();
  DebugLog("complete.", -1);
}

}  // namespace kvt
