// The BMS chart reader: one chart text into the object list, the header and
// the definition tables.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/common/settings.h"
#include "engine/bg_pictures.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "engine/play_state.h"
#include "engine/replay.h"
#include "media/sound_files.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "screen/bga.h"

namespace kvt {
namespace {

// ---- text helpers -------------------------------------------------------

inline bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Byte offset of character k (0-based, characters are code points) of s;
// s.size() when s is shorter.
size_t CharOffset(std::string_view s, size_t k) {
  size_t i = 0;
  while (k > 0 && i < s.size()) {
    ++i;
    while (i < s.size() && IsContinuation(s[i])) ++i;
    --k;
  }
  return i;
}

// The text from character k (1-based) on.
std::string_view MidFrom(std::string_view s, size_t k) { return s.substr(CharOffset(s, k - 1)); }
// len characters from character k (1-based).
std::string_view Mid(std::string_view s, size_t k, size_t len) {
  std::string_view t = MidFrom(s, k);
  return t.substr(0, CharOffset(t, len));
}

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// Case-insensitive test of the first letters (ASCII keywords).
bool StartsWithCI(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Upper(s[i]) != word[i]) return false;
  return true;
}

// ---- numbers ------------------------------------------------------------

// The chart's lenient and strict numbers are the program's own.
inline double Lenient(std::string_view s) { return LenientNumber(s); }
inline bool Strict(std::string_view s, double& out) { return ParseStrictNumber(s, out); }

bool StrictInt32(std::string_view s, int32_t& out) {
  double v;
  if (!Strict(s, v)) return false;
  double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
  out = static_cast<int32_t>(r);
  return true;
}

bool StrictSingle(std::string_view s, float& out) {
  double v;
  if (!Strict(s, v) || !(std::fabs(v) <= FLT_MAX)) return false;
  out = static_cast<float>(v);
  return true;
}

// A lenient number stored as a single float; beyond its range it counts as
// no number.
float LenientSingle(std::string_view s) {
  double v = Lenient(s);
  return std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f;
}

// Hexadecimal digit values, -1 for every other byte.
struct HexTable {
  int8_t v[256];
  constexpr HexTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = -1;
    for (int i = 0; i < 10; ++i) v['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) v['a' + i] = v['A' + i] = static_cast<int8_t>(10 + i);
  }
};
constexpr HexTable kHex;
inline int HexDigit(char c) { return kHex.v[static_cast<unsigned char>(c)]; }

// A two-character id or value read as hexadecimal up to its first other
// character (0Z gives 0, ZZ gives 0).
inline int HexValue(std::string_view s) {
  int v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) break;
    v = v * 16 + d;
  }
  return v;
}

inline int AsciiPairValue(char a, char b) {
  int hi = HexDigit(a);
  if (hi < 0) return 0;
  int lo = HexDigit(b);
  return lo < 0 ? hi : hi * 16 + lo;
}

// Whether every byte is below 0x80, eight at a time.
bool IsAscii(std::string_view s) {
  size_t i = 0;
  uint64_t acc = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    acc |= w;
  }
  for (; i < s.size(); ++i) acc |= static_cast<unsigned char>(s[i]);
  return (acc & 0x8080808080808080ull) == 0;
}

// iround without a library call for the small values of positions and
// measure numbers (adding 1.5 x 2^52 leaves the integer part, rounded half
// to even, in a double whose unit is 1).
inline int32_t RoundSmall(double x) {
  if (std::fabs(x) < 1e9) return static_cast<int32_t>((x + 6755399441055744.0) - 6755399441055744.0);
  return iround(x);
}

int32_t SaturatedInt32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// ---- the reader ---------------------------------------------------------

// Channels a chart line may carry as objects (02 is read apart).
constexpr bool ReadableChannel(int32_t ch) {
  return ch == 1 || ch == 3 || ch == 4 || ch == 6 || ch == 7 || ch == 8 || (ch >= 11 && ch <= 16) ||
         ch == 18 || ch == 19 || (ch >= 21 && ch <= 26) || ch == 28 || ch == 29 || (ch >= 31 && ch <= 39) ||
         (ch >= 41 && ch <= 49);
}

float ScrollFactorForNew() { return options.Mode4D ? static_cast<float>(1.0 + 0.5 * rnd()) : 1.0f; }

void EnsureCourseTables() {
  ChartData& c = chart;
  if (c.CourseWavPath.size() < MAX_COURSE_STAGES) c.CourseWavPath.resize(MAX_COURSE_STAGES);
  if (c.CourseBmpPath.size() < MAX_COURSE_STAGES) c.CourseBmpPath.resize(MAX_COURSE_STAGES);
  if (c.CourseWavLoaded.size() < MAX_COURSE_STAGES) c.CourseWavLoaded.resize(MAX_COURSE_STAGES);
  if (c.CourseBmpLoaded.size() < MAX_COURSE_STAGES) c.CourseBmpLoaded.resize(MAX_COURSE_STAGES);
  if (chartsounds.CourseWavBuffer.size() < MAX_COURSE_STAGES) chartsounds.CourseWavBuffer.resize(MAX_COURSE_STAGES);
}

void BuildChannelMap() {
  auto& map = chart.ChannelMap;
  for (int i = 0; i < 100; ++i) map[i] = static_cast<uint8_t>(i);
  if (options.ForcedPlayerSide == 1) {
    for (int i = 20; i <= 29; ++i) map[i] = static_cast<uint8_t>(i - 10);
    for (int i = 40; i <= 49; ++i) map[i] = static_cast<uint8_t>(i - 10);
  }
  if (options.RandomMode) {
    DebugLog("<RANDOM> Randomize keymap");
    static constexpr int lanes[] = {11, 12, 13, 14, 15, 18, 19};
    for (int i : lanes) {
      int r = i;
      // A uniform source ends this at once; the bound only guards a broken one.
      for (int tries = 0; tries < 1000; ++tries) {
        int d = 11 + static_cast<int>(rnd() * 9);
        if (d > 19) d = 19;
        if (d != 16 && d != 17) {
          r = d;
          break;
        }
      }
      std::swap(map[i], map[r]);
    }
  }
}

class Reader {
 public:
  explicit Reader(const std::string& path) {
    size_t p = path.rfind('/');
    if (p != std::string::npos) folder_ = path.substr(0, p + 1);
  }

  // Handles one line (the text after its '#'); false when reading stops.
  bool Line(std::string_view line) {
    // Channel lines (the bulk) open with a digit, which no group rule matches.
    if (!skipping_ && !line.empty() && IsDigit(line[0])) {
      ChannelLine(line);
      return true;
    }
    if (skipping_) {
      if (StartsWithCI(line, "IF")) {
        double k = std::nearbyint(Lenient(TrimBlanks(MidFrom(line, 4))));
        Count(d_);
        if (k == v_[d_]) skipping_ = false;
      } else if (StartsWithCI(line, "ENDIF")) {
        if (c_[d_] >= n_[d_]) {
          d_--;
          skipping_ = false;
        }
      }
      return true;
    }
    if (StartsWithCI(line, "RAND")) {
      Random(line);
      return true;
    }
    if (StartsWithCI(line, "IF ")) {
      if (d_ > 0) {
        DebugLog("RANDOM END: " + std::string(line));
        if (c_[d_] >= n_[d_]) {
          d_--;
        } else {
          Count(d_);
          skipping_ = true;
        }
      }
      return true;
    }
    if (StartsWithCI(line, "END")) {
      if (d_ > 0) {
        DebugLog("RANDOM END: " + std::string(line));
        if (c_[d_] >= n_[d_]) {
          d_--;
        } else {
          skipping_ = true;
        }
      }
      return true;
    }
    return HeaderLine(line);
  }

 private:
  void Count(int d) {
    if (c_[d] < INT16_MAX) c_[d]++;
  }

  void Random(std::string_view line) {
    // Deeper groups than the table holds are not opened.
    if (d_ >= MAX_RANDOM_DEPTH) return;
    double nv = std::nearbyint(Lenient(MidFrom(line, 8)));
    int32_t n = (nv >= INT16_MIN && nv <= INT16_MAX) ? static_cast<int32_t>(nv) : 0;
    d_++;
    n_[d_] = n;
    v_[d_] = static_cast<int32_t>(std::floor(rnd() * n)) + 1;
    c_[d_] = 0;
    DebugLog("RANDOM: " + std::to_string(v_[d_]) + "/" + std::to_string(n_[d_]));
    skipping_ = true;
  }

  void ChannelLine(std::string_view line) {
    ChartData& c = chart;
    size_t o3, o5, o6;
    if (line.size() >= 6 && static_cast<unsigned char>(line[1] | line[2] | line[3] | line[4] | line[5]) < 0x80) {
      o3 = 3, o5 = 5, o6 = 6;
    } else {
      o3 = CharOffset(line, 3);
      o5 = o3 + CharOffset(line.substr(o3), 2);
      o6 = o5 + CharOffset(line.substr(o5), 1);
    }
    int32_t measure, written;
    if (o3 == 3 && line.size() >= 5 && IsDigit(line[1]) && IsDigit(line[2]) && IsDigit(line[3]) && IsDigit(line[4])) {
      int64_t m = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0') + static_cast<int64_t>(c.CourseBaseMeasure);
      measure = SaturatedInt32(m);
      written = (line[3] - '0') * 10 + (line[4] - '0');
    } else {
      measure = iround(Lenient(line.substr(0, o3)) + c.CourseBaseMeasure);
      written = iround(Lenient(line.substr(o3, o5 - o3)));
    }
    if (measure > c.LastMeasure) c.LastMeasure = measure;
    std::string_view data = line.substr(o6);

    if (written == 2) {
      if (measure >= 0 && measure <= MAX_MEASURE) c.MeasureLength[measure] = LenientSingle(data);
      return;
    }
    if (!ReadableChannel(written)) return;
    if (settings.NoBGA && (written == 4 || written == 7)) return;

    const bool ascii = IsAscii(data);
    const int32_t s = c.ChannelMap[written];
    if (ascii)
      AsciiPairs(data, s, measure);
    else
      TextPairs(data, s, measure);
  }

  // The objects of one data field whose characters are all single bytes:
  // counted first, then written in one run into the list.
  void AsciiPairs(std::string_view data, int32_t s, int32_t measure) {
    ChartData& c = chart;
    const size_t n = data.size() / 2;
    if (n == 0) return;
    const char* d = data.data();
    const bool tempo = s == 3;
    auto makes = [&](size_t k) {
      char a = d[2 * k], b = d[2 * k + 1];
      if (a == '0' && b == '0') return false;           // only the exact pair 00 is empty
      return !tempo || AsciiPairValue(a, b) > 0;        // a tempo of 0 changes nothing
    };
    int64_t count = 0;
    for (size_t k = 0; k < n; ++k) count += makes(k);
    if (count == 0) return;
    CountNotes(s, count);

    // The first ones that still fit are stored, the rest only counted.
    int64_t room = static_cast<size_t>(c.ObjCount) == c.ObjList.size()
                       ? std::max<int64_t>(0, static_cast<int64_t>(c.ObjCapacity) - c.ObjCount)
                       : 0;
    int64_t stored = std::min(count, room);
    int64_t total = static_cast<int64_t>(c.ObjCount) + count;
    c.ObjCount = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
    if (stored == 0) return;
    size_t first = c.ObjList.size();
    c.ObjList.resize(first + static_cast<size_t>(stored));
    ObjRec* o = c.ObjList.data() + first;
    ObjRec* const end = o + stored;

    const double step = static_cast<float>(192.0 / static_cast<double>(n));
    const int64_t measureStart = static_cast<int64_t>(measure) * 192;
    const bool mode4D = options.Mode4D;
    for (size_t k = 0; k < n && o != end; ++k) {
      if (!makes(k)) continue;
      int32_t pim = RoundSmall(step * static_cast<double>(k));
      int32_t value = AsciiPairValue(d[2 * k], d[2 * k + 1]);
      o->Measure = measure;
      o->Position = SaturatedInt32(measureStart + pim);
      o->PosInMeasure = pim;
      o->Channel = s;
      o->Value = value;
      o->Judged = false;
      o->ScrollFactor = mode4D ? static_cast<float>(1.0 + 0.5 * rnd()) : 1.0f;
      o->Tempo = tempo ? static_cast<float>(value) : 0.0f;
      ++o;
    }
  }

  // The same for a data field with multi-byte characters: a pair is two
  // characters, whatever their bytes.
  void TextPairs(std::string_view data, int32_t s, int32_t measure) {
    size_t chars = 0;
    for (size_t i = 0; i < data.size(); ++i) chars += (i == 0 || !IsContinuation(data[i]));
    const size_t n = chars / 2;
    if (n == 0) return;
    auto nextChar = [&](size_t i) {
      ++i;
      while (i < data.size() && IsContinuation(data[i])) ++i;
      return i;
    };
    const double step = static_cast<float>(192.0 / static_cast<double>(n));
    size_t at = 0;
    for (size_t k = 0; k < n; ++k) {
      size_t end = nextChar(nextChar(at));
      std::string_view p = data.substr(at, end - at);
      at = end;
      if (p.size() == 2 && p[0] == '0' && p[1] == '0') continue;
      int32_t value = HexValue(p);
      if (s == 3 && value <= 0) continue;
      CountNotes(s, 1);
      ObjRec* o = NewObject();
      if (!o) continue;
      o->Channel = s;
      o->Measure = measure;
      o->PosInMeasure = RoundSmall(step * static_cast<double>(k));
      o->Position = SaturatedInt32(static_cast<int64_t>(measure) * 192 + o->PosInMeasure);
      o->Value = value;
      o->Judged = false;
      o->ScrollFactor = ScrollFactorForNew();
      o->Tempo = s == 3 ? static_cast<float>(value) : 0.0f;
    }
  }

  // Only the note channels count toward a side's notes.
  static void CountNotes(int32_t s, int64_t count) {
    ChartData& c = chart;
    int side = (s >= 11 && s <= 19) ? 0 : (s >= 21 && s <= 29) ? 1 : -1;
    if (side < 0) return;
    int64_t t = static_cast<int64_t>(c.TotalNotes[side]) + count;
    c.TotalNotes[side] = t > INT32_MAX ? INT32_MAX : static_cast<int32_t>(t);
    if (s == 18 || s == 19) c.SevenKeyChart = true;
  }

  // False when reading stops (LoadAbort after a #WAV or #BMP line).
  bool HeaderLine(std::string_view line) {
    ChartData& c = chart;
    SongRecord& h = c.ChartHeader;
    // The commands are told apart by their first letters, in the order of
    // their table; the first letter alone picks the few candidates.
    switch (line.empty() ? '\0' : Upper(line[0])) {
      case 'W':
        if (StartsWithCI(line, "WAV")) {
          if (!settings.NoWAV) Wav(line);
          return !options.LoadAbort;
        }
        break;
      case 'B':
        if (StartsWithCI(line, "BMP")) {
          if (!settings.NoBGA) Bmp(line);
          return !options.LoadAbort;
        }
        if (StartsWithCI(line, "BPM")) {
          float v;
          if (line.size() > 3 && line[3] == ' ') {
            if (StrictSingle(MidFrom(line, 5), v) && v > 0) h.BPM = v;  // a tempo of 0 or below is malformed
          } else {
            int id = HexValue(Mid(line, 4, 2));
            if (StrictSingle(MidFrom(line, 7), v)) c.BpmTable[id] = v;
          }
        }
        break;
      case 'T':
        if (StartsWithCI(line, "TIT")) h.Title = TrimBlanks(MidFrom(line, 7));
        else if (StartsWithCI(line, "TOT")) StrictInt32(MidFrom(line, 7), h.Total);
        break;
      case 'A':
        if (StartsWithCI(line, "ART")) h.Artist = TrimBlanks(MidFrom(line, 8));
        break;
      case 'G':
        if (StartsWithCI(line, "GEN")) h.Genre = TrimBlanks(MidFrom(line, 7));
        break;
      case 'R':
        if (StartsWithCI(line, "RANK")) StrictInt32(MidFrom(line, 6), h.Rank);
        break;
      case 'V':
        if (StartsWithCI(line, "VOL")) StrictInt32(MidFrom(line, 8), h.VolWav);
        break;
      case 'M':
        if (StartsWithCI(line, "MID")) h.MidiFile = TrimBlanks(MidFrom(line, 10));
        break;
      case 'P':
        if (StartsWithCI(line, "PLAYER")) StrictInt32(MidFrom(line, 8), h.Player);
        else if (StartsWithCI(line, "PLAYLE")) StrictInt32(MidFrom(line, 11), h.PlayLevel);
        break;
      default:  // #STAGEFILE and everything else: ignored
        break;
    }
    return true;
  }

  void Wav(std::string_view line) {
    ChartData& c = chart;
    int id = HexValue(Mid(line, 4, 2));
    std::string_view file = TrimBlanks(MidFrom(line, 7));
    if (options.CourseMode) {
      int32_t stage = c.CourseStage;
      if (stage < 0 || stage >= MAX_COURSE_STAGES) return;
      EnsureCourseTables();
      std::string path = folder_ + std::string(file);
      c.CourseWavPath[stage][id] = path;
      c.CourseWavLoaded[stage][id] = false;
      if (settings.CourseLoadMode == 2) {
        SoundBufferDesc desc;
        desc.Flags = DSBCAPS_CTRLVOLUME;
        WaveFormat format;
        chartsounds.CourseWavBuffer[stage][id] = CreateChartSound(path, desc, format);
        c.CourseWavLoaded[stage][id] = true;
      }
    } else {
      c.WavLoaded[id] = 0;
      c.WavPath[id].assign(folder_).append(file);
      if (settings.WAVLoadmode == 0) LoadWav(id);
    }
  }

  void Bmp(std::string_view line) {
    ChartData& c = chart;
    int id = HexValue(Mid(line, 4, 2));
    std::string_view file = TrimBlanks(MidFrom(line, 7));
    if (options.CourseMode) {
      int32_t stage = c.CourseStage;
      if (stage < 0 || stage >= MAX_COURSE_STAGES) return;
      EnsureCourseTables();
      c.CourseBmpPath[stage][id] = folder_ + std::string(file);
      c.CourseBmpLoaded[stage][id] = false;
      if (settings.CourseLoadMode == 2) LoadCourseBGA(stage, id);
    } else {
      std::string& path = c.BmpPath[id];
      path.assign(folder_).append(file);
      bool bmpName = path.size() >= 3 && StartsWithCI(std::string_view(path).substr(path.size() - 3), "BMP");
      if (!bmpName || settings.BMPLoadmode == 0) LoadBmp(id);
    }
  }

  std::string folder_;
  int d_ = 0;
  int32_t n_[MAX_RANDOM_DEPTH + 1] = {};
  int32_t v_[MAX_RANDOM_DEPTH + 1] = {};
  int32_t c_[MAX_RANDOM_DEPTH + 1] = {};
  bool skipping_ = false;
};

// Channel-08 objects of this chart take its own #BPMxx table.
void ResolveTableTempos(int32_t first) {
  ChartData& c = chart;
  size_t end = c.ObjList.size();
  for (size_t i = static_cast<size_t>(first); i < end; ++i) {
    ObjRec& o = c.ObjList[i];
    if (o.Channel == 8 && o.Value >= 0 && o.Value < 256) o.Tempo = c.BpmTable[o.Value];
  }
}

void AddCourseStageObjects() {
  ChartData& c = chart;
  DebugLog("<COURSE> Add SONGCHANGE note");
  int32_t base = c.CourseBaseMeasure;
  if (ObjRec* o = NewObject()) {
    o->Channel = 3;
    o->Measure = base;
    o->Position = SaturatedInt32(static_cast<int64_t>(base) * 192);
    o->PosInMeasure = 0;
    o->Value = iround(c.ChartHeader.BPM);
    o->Tempo = c.ChartHeader.BPM;
  }
  if (ObjRec* o = NewObject()) {
    o->Channel = CH_SONGCHANGE;
    o->Measure = base - 1;
    o->Position = SaturatedInt32((static_cast<int64_t>(base) - 1) * 192);
    o->PosInMeasure = 0;
    o->Value = c.CourseStage;
  }
  if (base - 1 >= 0 && base - 1 <= MAX_MEASURE) c.MeasureLength[base - 1] = 0.1f;
}

// Copies this chart's player-1 notes and invisible objects to player 2.
void CopyToSecondPlayer(int32_t first) {
  ChartData& c = chart;
  DebugLog("COPYING objects to 2P");
  size_t end = c.ObjList.size();
  int32_t copiedNotes = 0;
  for (size_t i = static_cast<size_t>(first); i < end; ++i) {
    ObjRec src = c.ObjList[i];
    bool note = src.Channel >= 11 && src.Channel <= 19;
    if (!note && !(src.Channel >= 31 && src.Channel <= 39)) continue;
    if (note) copiedNotes++;
    ObjRec* o = NewObject();
    if (!o) continue;
    o->Channel = src.Channel + 10;
    o->Measure = src.Measure;
    o->PosInMeasure = src.PosInMeasure;
    o->Position = src.Position;
    o->Value = src.Value;
    o->ScrollFactor = ScrollFactorForNew();
  }
  // Side 2 gains exactly the notes copied onto it; notes it already had and
  // earlier course stages stay counted.
  int64_t t = static_cast<int64_t>(c.TotalNotes[1]) + copiedNotes;
  c.TotalNotes[1] = t > INT32_MAX ? INT32_MAX : static_cast<int32_t>(t);
}

void ForcePlayerSide(int32_t first) {
  SongRecord& h = chart.ChartHeader;
  switch (options.ForcedPlayerSide) {
    case 1:
      h.Player = 1;
      break;
    case 2:
    case 3:
      DebugLog("Player FORCED TO 2P/BP");
      if (h.Player == 1) CopyToSecondPlayer(first);
      h.Player = options.ForcedPlayerSide;
      break;
    default:
      break;
  }
}

// 1-based character position after the first line's '#' in the text as the
// line-end conversion leaves it, with the leading CR LF counted.
int64_t FirstLinePosition(std::string_view text, size_t hash, bool convertCR) {
  int64_t chars = 0;
  for (size_t i = 0; i < hash; ++i) {
    if (!IsContinuation(text[i])) chars++;
    if (convertCR && text[i] == '\r') chars++;
  }
  return chars + 4;
}

}  // namespace

void BMSInit() {
  ChartData& c = chart;
  DebugLog("[BMSInit] Initializing values");
  // Paths keep their buffers for the next chart, unless one was huge.
  auto erase = [](std::string& s) {
    if (s.capacity() > 4096)
      std::string().swap(s);
    else
      s.clear();
  };
  for (auto& s : c.WavPath) erase(s);
  for (auto& s : c.BmpPath) erase(s);
  c.BmpLoaded.fill(0);
  c.WavLoaded.fill(0);
  c.KeySoundChanges.fill(KeySoundChange{});
  int64_t numObjs = settings.NumObjs;
  if (numObjs < -1) numObjs = -1;
  if (numObjs > INT32_MAX - 1) numObjs = INT32_MAX - 1;
  c.ObjCapacity = static_cast<int32_t>(numObjs + 1);
  c.ObjList.clear();
  // Memory follows the chart; the first 64k objects need no regrowth.
  c.ObjList.reserve(static_cast<size_t>(std::min<int64_t>(c.ObjCapacity, 65536)));
  c.ObjCount = 0;
  c.KeySoundChangeCount = 0;
  c.LastMeasure = 0;
  play.PositionOffset = 0;
  for (int p = 0; p < 2; ++p) {
    c.TotalNotes[p] = 0;
    play.ScoreDisplay[p] = 0;
    play.JPtsDisplay[p] = 0;
  }
  replay.PlayRecordEventCount = 0;
  c.MeasureLength.fill(0.0f);
  chartsounds.PlayingSounds.clear();
  chartsounds.PlayingSoundCount = 0;
  // Files that failed for the last chart are tried afresh.
  chartsounds.FailedFiles.clear();
  PruneChartPictures();
  // No title, text or tempo table of the previous chart survives.
  SongRecord& h = c.ChartHeader;
  h.Title.clear();
  h.Artist.clear();
  h.Genre.clear();
  h.MidiFile.clear();
  h.VolWav = 0;
  h.StageFile.clear();
  c.BpmTable.fill(0.0f);
}

namespace {
void ReadChart(const std::string& path, const std::string& bytes);
}

bool BMSRead(const std::string& path) {
  std::string bytes;
  const FileReadStatus st = ReadRegularFile(path, bytes);
  if (st != FileReadStatus::Ok)
    DebugLog("[BMSRead] " + GetFileName(path) + ": cannot read (" + FileReadStatusText(st) + ")");
  // An unreadable file still leaves the header as an empty text does (a
  // course stage takes its values), but the caller is told.
  ReadChart(path, bytes);
  return st == FileReadStatus::Ok;
}

void BMSReadText(const std::string& path, std::string_view bytes) { ReadChart(path, std::string(bytes)); }

namespace {
void ReadChart(const std::string& path, const std::string& bytes) {
  ChartData& c = chart;
  DebugLog("[BMSRead] " + GetFileName(path), 1);
  c.SevenKeyChart = false;
  c.BpmTable.fill(0.0f);

  std::string decoded = DecodeExternalText(bytes);
  std::string_view text(decoded);
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);

  // Line ends: CR LF and a bare LF; a text without any CR LF also ends lines
  // at every CR.
  bool hasCRLF = text.find("\r\n") != std::string_view::npos;
  bool crEnds = !hasCRLF;
  if (!hasCRLF) DebugLog("Return-code converted");
  bool hasLF = text.find('\n') != std::string_view::npos;
  bool hasCR = crEnds && text.find('\r') != std::string_view::npos;

  c.ChartHeader.Path = path;
  BuildChannelMap();
  SongRecord& h = c.ChartHeader;
  h.Rank = 2;
  h.PlayLevel = 3;
  h.Player = 1;
  h.BPM = 120.0f;
  h.Total = 0;

  // Content end and next line start for a line starting at pos.
  auto lineEnd = [&](size_t pos, size_t& next) -> size_t {
    size_t e;
    if (!crEnds || !hasCR) {
      const void* p = hasLF ? std::memchr(text.data() + pos, '\n', text.size() - pos) : nullptr;
      if (!p) {
        next = text.size();
        return text.size();
      }
      e = static_cast<size_t>(static_cast<const char*>(p) - text.data());
      next = e + 1;
      if (!crEnds && e > pos && text[e - 1] == '\r') return e - 1;
      return e;
    }
    if (!hasLF) {
      const void* p = std::memchr(text.data() + pos, '\r', text.size() - pos);
      e = p ? static_cast<size_t>(static_cast<const char*>(p) - text.data()) : text.size();
    } else {
      e = pos;
      while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
    }
    next = e < text.size() ? e + 1 : e;
    return e;
  };

  // The first line start: a '#' at the start of the text or of a line.
  size_t pos = 0;
  bool found = false;
  while (pos < text.size()) {
    if (text[pos] == '#') {
      found = true;
      break;
    }
    size_t next;
    lineEnd(pos, next);
    pos = next;
  }
  DebugLog("Found First at " + std::to_string(found ? FirstLinePosition(text, pos, crEnds) : 0));
  RandomizeFromClock();
  int32_t first = c.ObjCount;

  Reader reader(path);
  while (pos < text.size()) {
    size_t next;
    size_t end = lineEnd(pos, next);
    if (text[pos] == '#') {
      if (!reader.Line(text.substr(pos + 1, end - pos - 1))) {
        ResolveTableTempos(first);
        return;  // LoadAbort: what was read stays, nothing more is done
      }
    }
    pos = next;
  }

  ResolveTableTempos(first);
  DebugLog("all lines compiled");
  DebugLog("last measure: " + std::to_string(c.LastMeasure));
  if (options.CourseMode && !options.PreviewLoad) AddCourseStageObjects();
  ForcePlayerSide(first);
  if (c.ObjCount == 0) return;
  CheckObjectCapacity();
  DebugLog("Read complete", -1);
}
}  // namespace

}  // namespace kvt
