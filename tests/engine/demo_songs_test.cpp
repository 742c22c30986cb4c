// The demo songs that the build writes into songs/ (the tests run in the
// build folder): every line is one the chart reader understands, every
// file a chart names is there and loadable, and the charts are the ones
// composed (note counts, length, tempo map, measure lengths, lanes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "media/sound_files.h"
#include "tests/support/fixtures.h"

namespace kvt {
namespace {

namespace fs = std::filesystem;

struct Expected {
  const char* path;
  const char* title;
  const char* genre;
  float bpm;
  int player, level, rank;
  int notes[2];  // per side, as read
  double minSeconds, maxSeconds;
};

const Expected kSongs[] = {
    {"songs/demo_7key/demo_7key.bms", "Prism Transit", "TRANCE POP", 150.0f, 1, 6, 2, {534, 0}, 115, 130},
    {"songs/demo_double/demo_double.bms", "Twin Circuit", "ELECTRO HOUSE", 136.0f, 3, 6, 3, {352, 319}, 90, 115},
};

bool IsHex2(const std::string& s, size_t at) {
  return at + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[at])) &&
         std::isxdigit(static_cast<unsigned char>(s[at + 1]));
}

bool IsDecimal(const std::string& s) {
  if (s.empty()) return false;
  size_t dots = 0;
  for (char ch : s) {
    if (ch == '.') ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  }
  return dots <= 1 && s != ".";
}

// Why a line would be skipped or misread by the chart reader; empty when
// it is understood. Values start at fixed positions after the keyword, so
// exactly one blank must follow it.
std::string LineProblem(const std::string& line) {
  if (line.empty() || line[0] != '#') {
    const size_t p = line.find_first_not_of(" \t");
    if (p != std::string::npos && line[p] == '#') return "blanks before '#' hide the line";
    return "";  // a comment
  }
  const std::string body = line.substr(1);
  if (std::isdigit(static_cast<unsigned char>(body[0]))) {
    if (body.size() < 7 || body[5] != ':') return "channel line is not mmmcc:data";
    for (int i = 0; i < 5; ++i)
      if (!std::isdigit(static_cast<unsigned char>(body[i]))) return "measure or channel is not decimal";
    const int ch = std::stoi(body.substr(3, 2));
    const std::string data = body.substr(6);
    if (ch == 2) return IsDecimal(data) ? "" : "measure length is not a number";
    static const std::set<int> read = {1, 3, 4, 6, 7, 8, 11, 12, 13, 14, 15, 16, 18, 19,
                                       21, 22, 23, 24, 25, 26, 28, 29};
    if (!read.count(ch)) return "channel the reader ignores";
    if (data.size() % 2) return "odd data length";
    for (size_t k = 0; k < data.size(); k += 2)
      if (!IsHex2(data, k)) return "object pair is not hexadecimal";
    return "";
  }
  auto starts = [&](const char* kw) { return body.compare(0, std::strlen(kw), kw) == 0; };
  auto value = [&](size_t from) { return body.size() > from ? body.substr(from) : std::string(); };
  if (starts("WAV") || starts("BMP")) {
    if (!IsHex2(body, 3) || body.size() < 7 || body[5] != ' ') return "definition is not XXnn file";
    return "";
  }
  if (starts("BPM ")) return IsDecimal(value(4)) ? "" : "tempo is not a number";
  if (starts("BPM")) {
    if (!IsHex2(body, 3) || body.size() < 7 || body[5] != ' ') return "tempo definition is not BPMnn value";
    return IsDecimal(value(6)) ? "" : "tempo definition is not a number";
  }
  struct Kw {
    const char* word;
    bool number;
  };
  static const Kw words[] = {{"TITLE ", false},  {"ARTIST ", false}, {"GENRE ", false},   {"STAGEFILE ", false},
                             {"PLAYLEVEL ", true}, {"PLAYER ", true}, {"RANK ", true}, {"TOTAL ", true}};
  for (const Kw& k : words) {
    if (!starts(k.word)) continue;
    const std::string v = value(std::strlen(k.word));
    if (v.empty()) return "empty value";
    return !k.number || IsDecimal(v) ? "" : "value is not a number";
  }
  return "header line the reader does not know";
}

uint32_t U32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t U16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// A sound the player's own WAV reader takes as it is: 44.1 kHz 16-bit PCM
// with its samples all there.
std::string WavProblem(const std::string& path) {
  const WaveFormat f = ReadWaveHeader(path);
  if (f.FormatTag != 1 || f.SamplesPerSec != 44100 || f.BitsPerSample != 16) return "not 44.1 kHz 16-bit PCM";
  if (f.Channels != 1 && f.Channels != 2) return "neither mono nor stereo";
  // The reader cuts a short data chunk to what is there; a file written
  // in full holds exactly what its header says.
  const std::string bytes = test::ReadFile(path);
  if (soundfiles.SoundDataSize <= 0 || bytes.size() < 44 || U32(bytes, 40) != static_cast<uint32_t>(soundfiles.SoundDataSize) ||
      static_cast<size_t>(soundfiles.SoundDataSize) + 44 != bytes.size())
    return "data chunk does not hold the samples";
  return "";
}

// Width and height of an uncompressed 24-bit BMP; {0, 0} when it is not one.
std::pair<int, int> BmpSize(const std::string& path) {
  const std::string s = test::ReadFile(path);
  if (s.size() < 54 || s.compare(0, 2, "BM") || U16(s, 28) != 24 || U32(s, 30) != 0) return {0, 0};
  const int w = static_cast<int>(U32(s, 18)), h = static_cast<int>(U32(s, 22));
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (w <= 0 || h <= 0 || s.size() < 54 + stride * h) return {0, 0};
  return {w, h};
}

// Reads a chart with the default settings and options, except that
// nothing is loaded while reading: the tests check the files themselves.
void ReadFresh(const std::string& path) {
  settings = Settings{};
  options = ReadOptions{};
  settings.WAVLoadmode = 1;
  settings.BMPLoadmode = 1;
  BMSInit();
  BMSRead(path);
}

void PrintTo(const Expected& e, std::ostream* os) { *os << e.path; }

class DemoSongs : public ::testing::TestWithParam<Expected> {
 protected:
  void SetUp() override {
    const Expected& e = GetParam();
    ASSERT_TRUE(fs::exists(e.path)) << e.path << " was not written by the build";
    text_ = test::ReadFile(e.path);
    ReadFresh(e.path);
    for (int s = 0; s < 2; ++s) readNotes_[s] = chart.TotalNotes[s];
    BMSPrepare();
  }
  std::string text_;
  int readNotes_[2] = {0, 0};
};

TEST_P(DemoSongs, EveryLineIsUnderstoodAndEndsInCrLf) {
  size_t lines = 0;
  for (size_t start = 0; start < text_.size();) {
    size_t end = text_.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "last line has no CR LF";
    const std::string line = text_.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in: " << line;
    EXPECT_EQ(LineProblem(line), "") << line;
    for (char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "not printable ASCII: " << line;
    ++lines;
    start = end + 2;
  }
  EXPECT_GT(lines, 100u);
}

TEST_P(DemoSongs, HeaderIsReadAsWritten) {
  const Expected& e = GetParam();
  const SongRecord& h = chart.ChartHeader;
  EXPECT_EQ(h.Title, e.title);
  EXPECT_EQ(h.Artist, "kvt sound unit");
  EXPECT_EQ(h.Genre, e.genre);
  EXPECT_FLOAT_EQ(h.BPM, e.bpm);
  EXPECT_EQ(h.Player, e.player);
  EXPECT_EQ(h.PlayLevel, e.level);
  EXPECT_EQ(h.Rank, e.rank);
  // The gauge is forgiving: more than the default of notes + 100.
  EXPECT_GT(h.Total, chart.TotalNotes[0] + 100);
  EXPECT_NE(text_.find("\r\n#STAGEFILE stage.bmp\r\n"), std::string::npos);
  const auto stage = BmpSize(fs::path(e.path).parent_path().string() + "/stage.bmp");
  EXPECT_EQ(stage, std::make_pair(640, 480));
}

TEST_P(DemoSongs, NoteCountsAndLengthAreTheComposedOnes) {
  const Expected& e = GetParam();
  EXPECT_EQ(readNotes_[0], e.notes[0]);
  EXPECT_EQ(readNotes_[1], e.notes[1]);
  // No note shares its lane and moment with another: none was demoted.
  const int folded = e.player == 3 ? e.notes[0] + e.notes[1] : e.notes[0];
  EXPECT_EQ(chart.TotalNotes[0], folded);
  const double seconds = chart.PlayLengthMs / 1000.0;
  EXPECT_GE(seconds, e.minSeconds);
  EXPECT_LE(seconds, e.maxSeconds);
  EXPECT_TRUE(chart.SevenKeyChart);
}

TEST_P(DemoSongs, EveryObjectNamesAFileThatIsThere) {
  std::set<int> wavs, bmps;
  int bgm = 0, base = 0, layer = 0, poor = 0;
  for (int i = 0; i < chart.ObjCount; ++i) {
    const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
    if (o.Channel == 1 || (o.Channel >= 11 && o.Channel <= 29)) {
      ASSERT_GT(o.Value, 0);
      EXPECT_FALSE(chart.WavPath[static_cast<size_t>(o.Value)].empty()) << "sound " << o.Value << " is not defined";
      wavs.insert(o.Value);
      bgm += o.Channel == 1;
    } else if (o.Channel == 4 || o.Channel == 6 || o.Channel == 7) {
      ASSERT_GT(o.Value, 0);
      EXPECT_FALSE(chart.BmpPath[static_cast<size_t>(o.Value)].empty()) << "picture " << o.Value << " is not defined";
      bmps.insert(o.Value);
      base += o.Channel == 4;
      poor += o.Channel == 6;
      layer += o.Channel == 7;
    }
  }
  EXPECT_GT(bgm, 300) << "the background music carries the parts the player does not play";
  EXPECT_GT(base, 100) << "the background animation changes pictures";
  EXPECT_EQ(poor, 1);
  EXPECT_GT(layer, 10);
  for (int id = 1; id < 256; ++id) {
    const std::string& w = chart.WavPath[static_cast<size_t>(id)];
    if (!w.empty()) {
      EXPECT_TRUE(wavs.count(id)) << w << " is defined but never played";
      EXPECT_EQ(WavProblem(w), "") << w;
    }
    const std::string& b = chart.BmpPath[static_cast<size_t>(id)];
    if (!b.empty()) {
      EXPECT_TRUE(bmps.count(id)) << b << " is defined but never shown";
      const auto size = BmpSize(b);
      EXPECT_GT(size.first, 0) << b;
      // Pictures are composed into a 256 x 256 area.
      EXPECT_LE(size.first, 256) << b;
      EXPECT_LE(size.second, 256) << b;
    }
  }
}

TEST_P(DemoSongs, LanesArePlayable) {
  // Notes sit on the sixteenth-note grid (12 units) also in the measures
  // of other lengths; notes of one lane stay an eighth note (24 units)
  // apart; both sides of a double-play chart use their scratch.
  std::map<int, std::vector<int32_t>> lanes;
  for (int i = 0; i < chart.ObjCount; ++i) {
    const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
    if (o.Channel >= 11 && o.Channel <= 29) {
      lanes[o.Channel].push_back(o.Position);
      EXPECT_EQ(o.Position % 12, 0) << "lane " << o.Channel << " in measure " << o.Measure;
    }
  }
  for (auto& [ch, pos] : lanes) {
    std::sort(pos.begin(), pos.end());
    for (size_t k = 1; k < pos.size(); ++k) EXPECT_GE(pos[k] - pos[k - 1], 24) << "lane " << ch << " at " << pos[k];
  }
  for (int ch : {11, 12, 13, 14, 15, 16, 18, 19}) EXPECT_TRUE(lanes.count(ch)) << "lane " << ch << " unused";
  if (GetParam().player == 3) {
    for (int ch : {21, 22, 23, 24, 25, 26, 28, 29}) EXPECT_TRUE(lanes.count(ch)) << "lane " << ch << " unused";
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, DemoSongs, ::testing::ValuesIn(kSongs), [](const auto& info) {
  return std::string(info.param.player == 3 ? "DoublePlay" : "SevenKey");
});

// The single-player song's tempo map and measure lengths, as the player
// sees them: integer tempos on channel 03, the fractional ones of the
// closing slow-down through the tempo table on channel 08.
TEST(DemoSongsSevenKey, TempoMapAndMeasureLengths) {
  ReadFresh(kSongs[0].path);
  BMSPrepare();
  std::vector<std::pair<int, float>> tempos;
  int tableTempos = 0;
  for (int i = 0; i < chart.ObjCount; ++i) {
    const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
    if (o.Channel == 3 || o.Channel == 8) {
      tempos.push_back({o.Measure, o.Tempo});
      tableTempos += o.Channel == 8;
    }
  }
  const std::vector<std::pair<int, float>> want = {{45, 120}, {53, 130}, {54, 140},   {55, 150},   {56, 155},
                                                   {57, 160}, {73, 150}, {74, 137.5}, {75, 122.5}, {76, 100}};
  EXPECT_EQ(tempos, want);
  EXPECT_EQ(tableTempos, 2);
  for (int m = 0; m <= chart.LastMeasure; ++m) {
    const float want = m == 28 ? 0.75f : m == 56 ? 0.5f : 1.0f;
    EXPECT_FLOAT_EQ(chart.MeasureLength[static_cast<size_t>(m)], want) << "measure " << m;
  }
  // The difficulty climbs: the last chorus is denser than the intro.
  auto notesIn = [&](int m0, int m1) {
    int n = 0;
    for (int i = 0; i < chart.ObjCount; ++i) {
      const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
      n += o.Channel >= 11 && o.Channel <= 19 && o.Measure >= m0 && o.Measure < m1;
    }
    return n;
  };
  // Notes per measure: intro, first chorus, last chorus.
  const double intro = notesIn(1, 9) / 8.0, chorus = notesIn(29, 45) / 16.0, last = notesIn(57, 73) / 16.0;
  EXPECT_LT(intro * 1.5, chorus);
  EXPECT_LT(chorus * 1.1, last);
}

}  // namespace
}  // namespace kvt
