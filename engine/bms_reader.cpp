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
#include "engine/engine_hooks.h"
#include "engine/play_state.h"
#include "engine/replay.h"
#include "media/sound_files.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/text.h"

namespace kvt {
namespace {

// ---- text helpers -------------------------------------------------------

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }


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
  return Strict(s, v) && RoundInto(v, out);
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

// A two-character id or value read as hexadecimal up to its first other
// character (0Z gives 0, ZZ gives 0).
inline int HexValue(std::string_view s) { return static_cast<int>(LeadingHexValue(s.substr(0, 2))); }

// The same for a pair of single-byte characters.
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

// ---- the reader ---------------------------------------------------------

// Channels a chart line may carry as objects (02 is read apart).
constexpr bool ReadableChannel(int32_t ch) {
  return ch == CH_BACKGROUND_SOUND || ch == CH_TEMPO || ch == CH_BGA_BASE || ch == CH_BGA_POOR ||
         ch == CH_BGA_LAYER || ch == CH_TEMPO_TABLE || IsPlayLaneChannel(ch) || IsInvisibleChannel(ch);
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
  for (int i = 0; i < CHANNEL_MAP_SIZE; ++i) map[i] = static_cast<uint8_t>(i);
  if (options.ForcedPlayerSide == 1) {
    // Player 2's notes and invisible objects move onto player 1 (the whole
    // decades 20-29 and 40-49).
    for (int i = CH_P2_FIRST - 1; i <= CH_P2_LAST; ++i) map[i] = static_cast<uint8_t>(i - SIDE_CHANNEL_STEP);
    for (int i = CH_INVISIBLE_P2_FIRST - 1; i <= CH_INVISIBLE_P2_LAST; ++i)
      map[i] = static_cast<uint8_t>(i - SIDE_CHANNEL_STEP);
  }
  if (options.RandomMode) {
    DebugLog("<RANDOM> Randomize keymap");
    // Player 1's seven keys; the scratch is never shuffled.
    static constexpr int lanes[] = {11, 12, 13, 14, 15, CH_P1_KEY6, CH_P1_KEY7};
    for (int i : lanes) {
      int r = i;
      // A uniform source ends this at once; the bound only guards a broken one.
      for (int tries = 0; tries < 1000; ++tries) {
        int d = CH_P1_FIRST + static_cast<int>(rnd() * 9);
        if (d > CH_P1_LAST) d = CH_P1_LAST;
        if (d != CH_P1_SCRATCH && d != CH_P1_SCRATCH_RIGHT) {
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
    RandomGroup& group = groups_[depth_];
    if (skipping_) {
      if (StartsWithCI(line, "IF")) {
        double k = iround_d(Lenient(Trim(MidView(line, 4))));
        group.CountIf();
        if (k == group.chosen) skipping_ = false;
      } else if (StartsWithCI(line, "ENDIF")) {
        if (group.AllIfsSeen()) {
          depth_--;
          skipping_ = false;
        }
      }
      return true;
    }
    if (StartsWithCI(line, "RAND")) {
      OpenRandomGroup(line);
      return true;
    }
    // The chosen block ends at an #ENDIF (#END IF, #ENDRANDOM) or where the
    // next #IF begins; the group closes after its last #IF.
    const bool nextIf = StartsWithCI(line, "IF ");
    if (nextIf || StartsWithCI(line, "END")) {
      if (depth_ > 0) {
        DebugLog("RANDOM END: " + std::string(line));
        if (group.AllIfsSeen()) {
          depth_--;
        } else {
          if (nextIf) group.CountIf();
          skipping_ = true;
        }
      }
      return true;
    }
    return HeaderLine(line);
  }

 private:
  // One open #RANDOM group: it is expected to hold `size` #IF blocks; the
  // block numbered `chosen` is read, the others skipped; `ifsSeen` counts
  // the #IF lines met, and the group closes at the #ENDIF after the last.
  struct RandomGroup {
    int32_t size = 0;
    int32_t chosen = 0;
    int32_t ifsSeen = 0;
    void CountIf() {
      if (ifsSeen < INT16_MAX) ifsSeen++;
    }
    bool AllIfsSeen() const { return ifsSeen >= size; }
  };

  void OpenRandomGroup(std::string_view line) {
    // Deeper groups than the table holds are not opened.
    if (depth_ >= MAX_RANDOM_DEPTH) return;
    double nv = iround_d(Lenient(MidView(line, 8)));
    int32_t n = (nv >= INT16_MIN && nv <= INT16_MAX) ? static_cast<int32_t>(nv) : 0;
    RandomGroup& group = groups_[++depth_];
    group.size = n;
    group.chosen = static_cast<int32_t>(std::floor(rnd() * n)) + 1;
    group.ifsSeen = 0;
    DebugLog("RANDOM: " + std::to_string(group.chosen) + "/" + std::to_string(group.size));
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

    if (written == CH_MEASURE_LENGTH) {
      if (measure >= 0 && measure <= MAX_MEASURE) c.MeasureLength[measure] = LenientSingle(data);
      return;
    }
    if (!ReadableChannel(written)) return;
    if (settings.NoBGA && (written == CH_BGA_BASE || written == CH_BGA_LAYER)) return;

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
    const bool tempo = s == CH_TEMPO;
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
    c.ObjCount = SaturatedInt32(static_cast<int64_t>(c.ObjCount) + count);
    if (stored == 0) return;
    size_t first = c.ObjList.size();
    c.ObjList.resize(first + static_cast<size_t>(stored));
    ObjRec* o = c.ObjList.data() + first;
    ObjRec* const end = o + stored;

    const double step = static_cast<float>(POSITIONS_PER_MEASURE / static_cast<double>(n));
    const int64_t measureStart = static_cast<int64_t>(measure) * POSITIONS_PER_MEASURE;
    const bool mode4D = options.Mode4D;
    for (size_t k = 0; k < n && o != end; ++k) {
      if (!makes(k)) continue;
      int32_t pim = iround(step * static_cast<double>(k));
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
    for (size_t i = 0; i < data.size(); ++i) chars += (i == 0 || !IsUtf8Continuation(data[i]));
    const size_t n = chars / 2;
    if (n == 0) return;
    auto nextChar = [&](size_t i) {
      ++i;
      while (i < data.size() && IsUtf8Continuation(data[i])) ++i;
      return i;
    };
    const double step = static_cast<float>(POSITIONS_PER_MEASURE / static_cast<double>(n));
    size_t at = 0;
    for (size_t k = 0; k < n; ++k) {
      size_t end = nextChar(nextChar(at));
      std::string_view p = data.substr(at, end - at);
      at = end;
      if (p.size() == 2 && p[0] == '0' && p[1] == '0') continue;
      int32_t value = HexValue(p);
      if (s == CH_TEMPO && value <= 0) continue;
      CountNotes(s, 1);
      ObjRec* o = NewObject();
      if (!o) continue;
      o->Channel = s;
      o->Measure = measure;
      o->PosInMeasure = iround(step * static_cast<double>(k));
      o->Position = SaturatedInt32(static_cast<int64_t>(measure) * POSITIONS_PER_MEASURE + o->PosInMeasure);
      o->Value = value;
      o->Judged = false;
      o->ScrollFactor = ScrollFactorForNew();
      o->Tempo = s == CH_TEMPO ? static_cast<float>(value) : 0.0f;
    }
  }

  // Only the note channels count toward a side's notes.
  static void CountNotes(int32_t s, int64_t count) {
    ChartData& c = chart;
    int side = IsP1NoteChannel(s) ? 0 : IsP2NoteChannel(s) ? 1 : -1;
    if (side < 0) return;
    c.TotalNotes[side] = SaturatedInt32(static_cast<int64_t>(c.TotalNotes[side]) + count);
    if (s == CH_P1_KEY6 || s == CH_P1_KEY7) c.SevenKeyChart = true;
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
            if (StrictSingle(MidView(line, 5), v) && v > 0) h.BPM = v;  // a tempo of 0 or below is malformed
          } else {
            int id = DefinitionId(line);
            if (StrictSingle(MidView(line, 7), v)) c.BpmTable[id] = v;
          }
        }
        break;
      case 'T':
        if (StartsWithCI(line, "TIT")) h.Title = Trim(MidView(line, 7));
        else if (StartsWithCI(line, "TOT")) StrictInt32(MidView(line, 7), h.Total);
        break;
      case 'A':
        if (StartsWithCI(line, "ART")) h.Artist = Trim(MidView(line, 8));
        break;
      case 'G':
        if (StartsWithCI(line, "GEN")) h.Genre = Trim(MidView(line, 7));
        break;
      case 'R':
        if (StartsWithCI(line, "RANK")) StrictInt32(MidView(line, 6), h.Rank);
        break;
      case 'V':
        if (StartsWithCI(line, "VOL")) StrictInt32(MidView(line, 8), h.VolWav);
        break;
      case 'M':
        if (StartsWithCI(line, "MID")) h.MidiFile = Trim(MidView(line, 10));
        break;
      case 'P':
        if (StartsWithCI(line, "PLAYER")) StrictInt32(MidView(line, 8), h.Player);
        else if (StartsWithCI(line, "PLAYLE")) StrictInt32(MidView(line, 11), h.PlayLevel);
        break;
      default:  // #STAGEFILE and everything else: ignored
        break;
    }
    return true;
  }

  // The id (characters 4-5) and the file (from character 7) of a #WAVxx or
  // #BMPxx line.
  static int DefinitionId(std::string_view line) { return HexValue(MidView(line, 4, 2)); }
  static std::string_view DefinitionFile(std::string_view line) { return Trim(MidView(line, 7)); }
  // The course stage a definition goes to, its tables made; -1 for a stage
  // beyond them.
  static int32_t CourseDefinitionStage() {
    const int32_t stage = chart.CourseStage;
    if (stage < 0 || stage >= MAX_COURSE_STAGES) return -1;
    EnsureCourseTables();
    return stage;
  }

  void Wav(std::string_view line) {
    ChartData& c = chart;
    const int id = DefinitionId(line);
    const std::string_view file = DefinitionFile(line);
    if (options.CourseMode) {
      const int32_t stage = CourseDefinitionStage();
      if (stage < 0) return;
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
    const int id = DefinitionId(line);
    const std::string_view file = DefinitionFile(line);
    if (options.CourseMode) {
      const int32_t stage = CourseDefinitionStage();
      if (stage < 0) return;
      c.CourseBmpPath[stage][id] = folder_ + std::string(file);
      c.CourseBmpLoaded[stage][id] = false;
      if (settings.CourseLoadMode == 2) enginehooks.screen.LoadCourseBGA(stage, id);
    } else {
      std::string& path = c.BmpPath[id];
      path.assign(folder_).append(file);
      bool bmpName = path.size() >= 3 && StartsWithCI(std::string_view(path).substr(path.size() - 3), "BMP");
      if (!bmpName || settings.BMPLoadmode == 0) LoadBmp(id);
    }
  }

  std::string folder_;
  // Open #RANDOM groups, 1..depth_; level 0 stands for "no group" and is
  // never closed.
  int depth_ = 0;
  RandomGroup groups_[MAX_RANDOM_DEPTH + 1] = {};
  // Inside a block that was not drawn: only #IF and #ENDIF lines count.
  bool skipping_ = false;
};

// Channel-08 objects of this chart take its own #BPMxx table. A table tempo
// of 0 or below sets no tempo in play, so the object carries 0, as an
// undefined id does.
void ResolveTableTempos(int32_t first) {
  ChartData& c = chart;
  size_t end = c.ObjList.size();
  for (size_t i = static_cast<size_t>(first); i < end; ++i) {
    ObjRec& o = c.ObjList[i];
    if (o.Channel != CH_TEMPO_TABLE || o.Value < 0 || o.Value > 255) continue;
    const float t = c.BpmTable[static_cast<size_t>(o.Value)];
    o.Tempo = t > 0 ? t : 0.0f;
  }
}

void AddCourseStageObjects() {
  ChartData& c = chart;
  DebugLog("<COURSE> Add SONGCHANGE note");
  int32_t base = c.CourseBaseMeasure;
  if (ObjRec* o = NewObject()) {
    o->Channel = CH_TEMPO;
    o->Measure = base;
    o->Position = SaturatedInt32(static_cast<int64_t>(base) * POSITIONS_PER_MEASURE);
    o->PosInMeasure = 0;
    o->Value = iround(c.ChartHeader.BPM);
    o->Tempo = c.ChartHeader.BPM;
  }
  if (ObjRec* o = NewObject()) {
    o->Channel = CH_SONGCHANGE;
    o->Measure = base - 1;
    o->Position = SaturatedInt32((static_cast<int64_t>(base) - 1) * POSITIONS_PER_MEASURE);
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
    bool note = IsP1NoteChannel(src.Channel);
    if (!note && !(src.Channel >= CH_INVISIBLE_P1_FIRST && src.Channel <= CH_INVISIBLE_P1_LAST)) continue;
    if (note) copiedNotes++;
    ObjRec* o = NewObject();
    if (!o) continue;
    o->Channel = src.Channel + SIDE_CHANNEL_STEP;
    o->Measure = src.Measure;
    o->PosInMeasure = src.PosInMeasure;
    o->Position = src.Position;
    o->Value = src.Value;
    o->ScrollFactor = ScrollFactorForNew();
  }
  // Side 2 gains exactly the notes copied onto it; notes it already had and
  // earlier course stages stay counted.
  c.TotalNotes[1] = SaturatedInt32(static_cast<int64_t>(c.TotalNotes[1]) + copiedNotes);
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
    if (!IsUtf8Continuation(text[i])) chars++;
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
