// The chart reader: channel and header lines, #RANDOM groups, line ends,
// forced player sides and course stages.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/chart_sounds.h"
#include "tests/engine/bms_fixture.h"

namespace kvt::test {
namespace {

// A cut-down ObjRec, so an expected chart can be written as short braces and compared whole with
// ==. Position, Tempo and ScrollFactor are left out, and a test that cares about them must check
// them itself.
struct Obj {
  // pim counts in 192nds of a measure: the second of four pairs lies at 192 x 1 / 4 = 48.
  int32_t channel, measure, pim, value;
  bool operator==(const Obj&) const = default;
};
// GoogleTest finds this by argument lookup and uses it when a comparison of Obj lists fails.
std::ostream& operator<<(std::ostream& os, const Obj& o) {
  return os << "{ch " << o.channel << " m " << o.measure << " pim " << o.pim << " v " << o.value << "}";
}

// Keeps the storage order, so comparing the result also checks the order in which the reader
// stored the objects.
std::vector<Obj> Simple(const std::vector<ObjRec>& objs) {
  std::vector<Obj> r;
  for (const ObjRec& o : objs) r.push_back({o.Channel, o.Measure, o.PosInMeasure, o.Value});
  return r;
}

// One chart text and the objects it must give, in storage order. The name also becomes the test's
// name, so it must stay distinct once its punctuation is replaced.
struct ChannelCase {
  const char* name;
  std::string text;
  std::vector<Obj> objects;
};

// Without this, GoogleTest would print the parameter as raw bytes.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

// Each case is a test of its own, so BmsTest::SetUp gives it fresh globals.
class ChannelLines : public BmsTest, public ::testing::WithParamInterface<ChannelCase> {};

// Uses Read and not Load: preparation would add bar lines to the list and rescale the positions.
// Before it, a position is simply 192 for each measure plus the place in the measure, whatever the
// measure lengths. The last of 384 slots in measure 1 thus gives 192 + 192 = 384.
TEST_P(ChannelLines, MakeTheseObjects) {
  Read(GetParam().text);
  EXPECT_EQ(Simple(Stored()), GetParam().objects);
  for (const ObjRec& o : Stored()) {
    EXPECT_EQ(o.Position, o.Measure * 192 + o.PosInMeasure);
    EXPECT_FALSE(o.Judged);
    EXPECT_EQ(o.ScrollFactor, 1.0f);
  }
}

// Places are rounded to whole 192nds: the fourth of seven pairs lies at 3 x 192 / 7 = 82.3, so 82,
// and the last of 384 at 191.5, so 192. Measure numbers are rounded too, with halves going to the
// even neighbour: 0.5 gives measure 0 and 1.5 gives measure 2. Pairs that hold no hex number read
// as 0 but still make an object, except on the tempo channel 03.
INSTANTIATE_TEST_SUITE_P(
    Reader, ChannelLines,
    ::testing::Values(
        ChannelCase{"slots", "#00111:01020000\r\n", {{11, 1, 0, 1}, {11, 1, 48, 2}}},
        ChannelCase{"hex values either case", "#00211:fFaB\r\n", {{11, 2, 0, 255}, {11, 2, 96, 171}}},
        // Only the exact pair 00 is empty; 0Z reads as 0 and still makes an object.
        ChannelCase{"base36 pair", "#00111:0Z\r\n", {{11, 1, 0, 0}}},
        ChannelCase{"non-hex pair", "#00111:Z1\r\n", {{11, 1, 0, 0}}},
        ChannelCase{"odd length ignores last", "#00111:010\r\n", {{11, 1, 0, 1}}},
        ChannelCase{"empty data", "#00111:\r\n", {}},
        ChannelCase{"short line", "#0011\r\n", {}},
        ChannelCase{"seventh slots round", "#00101:00000001000000\r\n", {{1, 1, 82, 1}}},
        ChannelCase{"character 6 not examined", "#00112X0101\r\n", {{12, 1, 0, 1}, {12, 1, 96, 1}}},
        ChannelCase{"ignored channels", "#00105:01\r\n#00109:01\r\n#00117:01\r\n#00127:01\r\n#00150:01\r\n#00100:01\r\n", {}},
        ChannelCase{"all object channels",
                    "#00101:01\r\n#00103:78\r\n#00104:01\r\n#00106:01\r\n#00107:01\r\n#00108:01\r\n#00116:01\r\n"
                    "#00126:01\r\n#00139:01\r\n#00141:01\r\n",
                    {{1, 1, 0, 1}, {3, 1, 0, 120}, {4, 1, 0, 1}, {6, 1, 0, 1}, {7, 1, 0, 1}, {8, 1, 0, 1},
                     {16, 1, 0, 1}, {26, 1, 0, 1}, {39, 1, 0, 1}, {41, 1, 0, 1}}},
        // A tempo of 0 changes nothing and is not kept.
        ChannelCase{"tempo zero dropped", "#00103:000Z78\r\n", {{3, 1, 128, 120}}},
        ChannelCase{"measure numbers", "#99911:01\r\n#0.511:01\r\n#1.511:01\r\n", {{11, 999, 0, 1}, {11, 0, 0, 1}, {11, 2, 0, 1}}},
        ChannelCase{"blank channel digit", "#001 1:01\r\n", {{1, 1, 0, 1}}},
        // Pairs are pairs of characters, not bytes: a full-width digit is one.
        ChannelCase{"non-ascii pair", "#00111:\xEF\xBC\x90" "1\r\n", {{11, 1, 0, 0}}},
        ChannelCase{"non-ascii pairs", "#00111:01\xEF\xBC\x90\xEF\xBC\x90" "0A\xC3\xA9\r\n",
                    {{11, 1, 0, 1}, {11, 1, 64, 0}, {11, 1, 128, 10}}},
        ChannelCase{"last of 384 slots", "#00111:" + std::string(383 * 2, '0') + "01\r\n", {{11, 1, 192, 1}}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "empty data" becomes
      // "empty_data". The cast matters because isalnum is undefined for negative char values,
      // which plain char can hold.
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Measure lengths are read leniently, unlike the header numbers tested further down: leading
// blanks are skipped and reading stops at the first character that does not fit, so "  1.5xyz" is
// 1.5.
TEST_F(BmsTest, MeasureLengthsAndLastMeasure) {
  Read("#00102:0.75\r\n#00202:  1.5xyz\r\n#00302:abc\r\n#007\r\n#00511:01\r\n");
  EXPECT_EQ(chart.MeasureLength[1], 0.75f);
  EXPECT_EQ(chart.MeasureLength[2], 1.5f);
  // Text without a number gives 0 and does not leave the default length of 1.
  EXPECT_EQ(chart.MeasureLength[3], 0.0f);
  // Any line opening with a digit counts for the last measure.
  EXPECT_EQ(chart.LastMeasure, 7);
}

TEST_F(BmsTest, NoteCountsAndSevenKeys) {
  Read("#00111:0101\r\n#00116:01\r\n#00121:01\r\n#00129:01\r\n#00131:01\r\n#00145:01\r\n#00101:01\r\n");
  // Invisible objects are stored but not counted.
  EXPECT_EQ(chart.TotalNotes[0], 3);
  // Channels 21 and 29 count one each; 45 is invisible and 01 is background, so neither adds to a
  // side.
  EXPECT_EQ(chart.TotalNotes[1], 2);
  EXPECT_EQ(OnChannel(31).size(), 1u);
  // The note on 29 does not set the flag; one on 19 does.
  EXPECT_FALSE(chart.SevenKeyChart);
  Read("#00119:01\r\n");
  EXPECT_TRUE(chart.SevenKeyChart);
}

TEST_F(BmsTest, NoBgaDropsPictureChannelsAndDefinitions) {
  settings.NoBGA = true;
  settings.NoWAV = true;
  Read("#00104:01\r\n#00106:01\r\n#00107:01\r\n#BMP01 a.bmp\r\n#WAV01 a.wav\r\n");
  // Of the three channels 04, 06 and 07, the objects on 06 are kept even with pictures switched
  // off.
  EXPECT_EQ(Simple(Stored()), (std::vector<Obj>{{6, 1, 0, 1}}));
  EXPECT_EQ(chart.BmpPath[1], "");
  EXPECT_EQ(chart.WavPath[1], "");
}

TEST_F(BmsTest, Mode4DDrawsScrollFactors) {
  options.Mode4D = true;
  // The draws are used in storage order: 0.5 gives a factor of 1.25 and 0.0 leaves it at 1.
  ScriptRnd({0.5, 0.0});
  Read("#00111:0101\r\n");
  ASSERT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Stored()[0].ScrollFactor, 1.25f);
  EXPECT_EQ(Stored()[1].ScrollFactor, 1.0f);
}

// Header names match in either case. Texts lose the blanks at their ends but keep those inside,
// and the two characters after #BPM, #WAV and #BMP are a hex index: ff is 255, 0a is 10 and 0B is
// 11.
TEST_F(BmsTest, HeaderLines) {
  Read(
      "#TITLE  Song  Name \r\n#ARTIST someone\r\n#genre Trance\r\n#MIDIFILE tune.mid\r\n"
      "#BPM 133.5\r\n#BPM01 150\r\n#BPMff 75.25\r\n#RANK 3\r\n#TOTAL 350\r\n#VOLWAV 80\r\n"
      "#PLAYER 3\r\n#PLAYLEVEL 12\r\n#STAGEFILE title.bmp\r\n#WAV0a kick.wav \r\n#BMP0B back.png\r\n");
  const SongRecord& h = chart.ChartHeader;
  EXPECT_EQ(h.Title, "Song  Name");
  EXPECT_EQ(h.Artist, "someone");
  EXPECT_EQ(h.Genre, "Trance");
  EXPECT_EQ(h.MidiFile, "tune.mid");
  EXPECT_EQ(h.BPM, 133.5f);
  EXPECT_EQ(chart.BpmTable[1], 150.0f);
  EXPECT_EQ(chart.BpmTable[255], 75.25f);
  EXPECT_EQ(h.Rank, 3);
  EXPECT_EQ(h.Total, 350);
  EXPECT_EQ(h.VolWav, 80);
  EXPECT_EQ(h.Player, 3);
  EXPECT_EQ(h.PlayLevel, 12);
  // The text has a #STAGEFILE line, yet the reader leaves this field empty.
  EXPECT_EQ(h.StageFile, "");
  EXPECT_EQ(h.Path, ChartPath());
  EXPECT_EQ(chart.WavPath[10], dir_ + "/kick.wav");
  // The path is stored although the test's folder holds no kick.wav; the slot just stays marked as
  // not loaded.
  EXPECT_EQ(chart.WavLoaded[10], 0);
  EXPECT_EQ(chart.BmpPath[11], dir_ + "/back.png");
}

// Each case states both values, so a tempo line that disturbed the rank, or the reverse, would
// show.
struct NumberCase {
  std::string line;
  float bpm;
  int32_t rank;
};

// Read runs BMSInit first, so the previous value is the default here: tempo 120 and rank 2. A
// number may have blanks around it, a sign and a bare leading or trailing point, but no exponent
// and no trailing text. A tempo must also be above 0 and fit a float, and a rank must fit 32 bits.
// Ranks round halves to even, so 3.5 gives 4. Ranks 7 and -1 are stored as written, since the
// reader does not limit them to the judge table.
TEST_F(BmsTest, StrictNumbersKeepThePreviousValueWhenMalformed) {
  const NumberCase cases[] = {
      {"#BPM 150", 150.0f, 2},       {"#BPM  150 ", 150.0f, 2},    {"#BPM 0", 120.0f, 2},
      {"#BPM -5", 120.0f, 2},        {"#BPM 1e3", 120.0f, 2},      {"#BPM 150x", 120.0f, 2},
      {"#BPM .5", 0.5f, 2},          {"#BPM +90.", 90.0f, 2},      {"#BPM 1.2.3", 120.0f, 2},
      {"#BPM 1e40", 120.0f, 2},      {"#BPM " + std::string(60, '9'), 120.0f, 2},
      {"#RANK 1", 120.0f, 1},        {"#RANK 2.5", 120.0f, 2},     {"#RANK 3.5", 120.0f, 4},
      {"#RANK 7", 120.0f, 7},        {"#RANK -1", 120.0f, -1},     {"#RANK easy", 120.0f, 2},
      {"#RANK 2147483648", 120.0f, 2}, {"#RANK", 120.0f, 2},
  };
  for (const NumberCase& c : cases) {
    Read(c.line + "\r\n");
    EXPECT_EQ(chart.ChartHeader.BPM, c.bpm) << c.line;
    EXPECT_EQ(chart.ChartHeader.Rank, c.rank) << c.line;
  }
}

TEST_F(BmsTest, BpmWithTabIsATableLine) {
  // With a tab in place of the blank the line does not set the header tempo, and table slot 0 gets
  // nothing either.
  Read("#BPM\t150\r\n");
  EXPECT_EQ(chart.ChartHeader.BPM, 120.0f);
  EXPECT_EQ(chart.BpmTable[0], 0.0f);
  Read("#BPM02 x\r\n#bpm03 90\r\n");
  EXPECT_EQ(chart.BpmTable[2], 0.0f);
  EXPECT_EQ(chart.BpmTable[3], 90.0f);
}

TEST_F(BmsTest, EachChartStartsFromEmptyTextsAndTables) {
  Read("#TITLE first\r\n#ARTIST a\r\n#GENRE g\r\n#MIDIFILE m\r\n#VOLWAV 50\r\n#BPM01 150\r\n#RANK 0\r\n#WAV01 x.wav\r\n");
  // Set by hand because a #STAGEFILE line would not fill it; the next Read has to clear it.
  chart.ChartHeader.StageFile = "stage.bmp";
  Read("#00108:01\r\n");
  const SongRecord& h = chart.ChartHeader;
  EXPECT_EQ(h.Title, "");
  EXPECT_EQ(h.Artist, "");
  EXPECT_EQ(h.Genre, "");
  EXPECT_EQ(h.MidiFile, "");
  EXPECT_EQ(h.VolWav, 0);
  EXPECT_EQ(h.StageFile, "");
  EXPECT_EQ(h.Rank, 2);
  EXPECT_EQ(h.PlayLevel, 3);
  EXPECT_EQ(h.Player, 1);
  EXPECT_EQ(h.BPM, 120.0f);
  EXPECT_EQ(chart.BpmTable[1], 0.0f);
  EXPECT_EQ(chart.WavPath[1], "");
  ASSERT_EQ(OnChannel(8).size(), 1u);
  // The object names id 01, which the first chart set to 150. A tempo of 0 shows that nothing of
  // the old table was used.
  EXPECT_EQ(OnChannel(8)[0].Tempo, 0.0f);
}

// Channel 08 holds ids into the #BPMxx table, while channel 03 holds the tempo itself in hex, so
// B4 is 180. The text defines 02, 03 and 05 after the objects that use them.
TEST_F(BmsTest, TempoObjectsCarryTheirExactTempo) {
  Read("#BPM01 145.5\r\n#00108:0102030405\r\n#00103:B4\r\n#BPM02 -3\r\n#BPM03 0\r\n#BPM05 -0.5\r\n");
  auto t8 = OnChannel(8);
  ASSERT_EQ(t8.size(), 5u);
  // The table is complete once the chart is read: later definitions count.
  EXPECT_EQ(t8[0].Tempo, 145.5f);
  // A table tempo of 0 or below sets no tempo in play, and the object says
  // so, like one on an id the chart never defines (04).
  EXPECT_EQ(t8[1].Tempo, 0.0f);
  EXPECT_EQ(t8[2].Tempo, 0.0f);
  EXPECT_EQ(t8[3].Tempo, 0.0f);
  EXPECT_EQ(t8[4].Tempo, 0.0f);
  EXPECT_EQ(t8[1].Value, 2);  // the object itself stays as written
  ASSERT_EQ(OnChannel(3).size(), 1u);
  EXPECT_EQ(OnChannel(3)[0].Tempo, 180.0f);
}

// A line counts only if # is its first character; the shown #ARTIST between two hidden lines
// proves that reading goes on past them.
TEST_F(BmsTest, LeadingBlanksHideALine) {
  Read(" #TITLE hidden\r\n#ARTIST shown\r\n  #00111:01\r\n");
  EXPECT_EQ(chart.ChartHeader.Title, "");
  EXPECT_EQ(chart.ChartHeader.Artist, "shown");
  EXPECT_EQ(chart.ObjCount, 0);
}

struct LineEndCase {
  const char* name;
  std::string text;
  std::string title;
  size_t objects;
};

// The rule depends on the whole text. If CR LF occurs anywhere, CR LF and a bare LF end a line but
// a bare CR does not. Without any CR LF, a CR and an LF each end one. The last line needs no line
// end.
TEST_F(BmsTest, LineEnds) {
  const LineEndCase cases[] = {
      {"CRLF", "#TITLE t\r\n#00111:01\r\n#00112:01\r\n", "t", 2},
      {"CR only", "#TITLE t\r#00111:01\r#00112:01", "t", 2},
      {"LF only", "#TITLE t\n#00111:01\n#00112:01\n", "t", 2},
      {"CRLF and bare LF", "#TITLE t\r\n#00111:01\n#00112:01\r\n", "t", 2},
      {"CR and LF, no CRLF", "#TITLE t\r#00111:01\n#00112:01\n\r", "t", 2},
      // With CR LF in the text a bare CR stays inside its line.
      {"CR inside a CRLF text", "#TITLE a\rb\r\n#00111:01\r\n", "a\rb", 1},
      {"blank lines", "\r\n\r\n#TITLE t\r\n\r\n\r\n#00111:01", "t", 1},
      {"no line end at the end", "#TITLE t", "t", 0},
      {"empty", "", "", 0},
  };
  for (const LineEndCase& c : cases) {
    Read(c.text);
    EXPECT_EQ(chart.ChartHeader.Title, c.title) << c.name;
    EXPECT_EQ(Stored().size(), c.objects) << c.name;
  }
}

TEST_F(BmsTest, TextIsCutAtTheFirstNul) {
  // The length is passed because building the string from the bare pointer would stop at the inner
  // NUL, and the reader would not get to see the text behind it. The minus 1 drops the literal's
  // own closing NUL.
  static const char kText[] = "#TITLE a\r\n#00111:01\0\r\n#00112:01\r\n";
  Read(std::string(kText, sizeof kText - 1));
  EXPECT_EQ(chart.ChartHeader.Title, "a");
  EXPECT_EQ(Simple(Stored()), (std::vector<Obj>{{11, 1, 0, 1}}));
}

// The fixture turns FatalError into an exception, so this also checks that an unreadable chart
// does not end in one. The path is recorded even though nothing could be read, and the header
// keeps its defaults.
TEST_F(BmsTest, UnreadableFileReadsNothing) {
  BMSInit();
  BMSRead(dir_ + "/missing.bms");
  EXPECT_EQ(chart.ObjCount, 0);
  EXPECT_EQ(chart.ChartHeader.BPM, 120.0f);
  EXPECT_EQ(chart.ChartHeader.Path, dir_ + "/missing.bms");
  BMSInit();
  BMSRead(dir_);  // a folder
  EXPECT_EQ(chart.ObjCount, 0);
}

TEST_F(BmsTest, ReadsAFile) {
  std::string path = WriteFile(dir_ + "/sub dir/file.bme", "#TITLE f\r\n#WAV01 snd\\a.wav\r\n#00111:01\r\n");
  BMSInit();
  BMSRead(path);
  EXPECT_EQ(chart.ChartHeader.Title, "f");
  // The folder is that of the chart file, and the name is appended as written, backslash included.
  EXPECT_EQ(chart.WavPath[1], dir_ + "/sub dir/snd\\a.wav");
  EXPECT_EQ(chart.ObjCount, 1);
}

// The abort takes effect once a definition line has been handled, not before: the first note and
// the #WAV path are kept, and the note after them is not read. The forced side is set only to make
// the skipped closing steps visible, as they would have changed the player to 2.
TEST_F(BmsTest, LoadAbortStopsAfterTheDefinitionLine) {
  options.LoadAbort = true;
  options.ForcedPlayerSide = 2;
  Read("#00111:01\r\n#WAV01 a.wav\r\n#00112:01\r\n");
  EXPECT_EQ(Simple(Stored()), (std::vector<Obj>{{11, 1, 0, 1}}));
  EXPECT_EQ(chart.WavPath[1], dir_ + "/a.wav");
  EXPECT_EQ(chart.ChartHeader.Player, 1);  // the after-reading steps did not run
}

// ---- #RANDOM ------------------------------------------------------------

const char* kTwoBlocks =
    "#RANDOM 2\r\n#IF 1\r\n#00111:01\r\n#ENDIF\r\n#IF 2\r\n#00112:01\r\n#ENDIF\r\n#00113:01\r\n";

// The draw is the whole part of r x 2, plus 1: 0.49 gives 0.98 and so block 1, while 0.5 gives
// exactly 1 and so block 2. Channel 13 follows the last block and must be read either way.
TEST_F(BmsTest, RandomReadsExactlyTheDrawnBlock) {
  struct {
    double r;
    std::vector<int32_t> channels;
  } cases[] = {{0.0, {11, 13}}, {0.49, {11, 13}}, {0.5, {12, 13}}, {0.999, {12, 13}}};
  for (const auto& c : cases) {
    ScriptRnd({c.r});
    Read(kTwoBlocks);
    std::vector<int32_t> got;
    for (const ObjRec& o : Stored()) got.push_back(o.Channel);
    EXPECT_EQ(got, c.channels) << "r=" << c.r;
  }
}

// A new #IF closes the block before it, so an #ENDIF between blocks is optional, and an #IF
// outside a group hides nothing. When no block matches the draw, the line after the block's #ENDIF
// is not read either. #IF numbers are rounded, so 1.6 matches a draw of 2.
TEST_F(BmsTest, RandomGroupVariants) {
  struct {
    const char* name;
    double r;
    std::string text;
    std::vector<int32_t> channels;
  } cases[] = {
      {"blocks without ENDIF, first", 0.0,
       "#RANDOM 3\r\n#IF 1\r\n#00111:01\r\n#IF 2\r\n#00112:01\r\n#IF 3\r\n#00113:01\r\n#ENDIF\r\n#00114:01\r\n",
       {11, 14}},
      {"blocks without ENDIF, last", 0.9,
       "#RANDOM 3\r\n#IF 1\r\n#00111:01\r\n#IF 2\r\n#00112:01\r\n#IF 3\r\n#00113:01\r\n#ENDIF\r\n#00114:01\r\n",
       {13, 14}},
      {"nested groups", 0.9,
       "#RANDOM 2\r\n#IF 1\r\n#00111:01\r\n#ENDIF\r\n#IF 2\r\n#RANDOM 2\r\n#IF 1\r\n#00112:01\r\n#ENDIF\r\n"
       "#IF 2\r\n#00113:01\r\n#ENDIF\r\n#ENDIF\r\n#00114:01\r\n",
       {13, 14}},
      {"nested RANDOM inside a skipped block is ignored", 0.0,
       "#RANDOM 2\r\n#IF 1\r\n#00111:01\r\n#ENDIF\r\n#IF 2\r\n#RANDOM 5\r\n#00112:01\r\n#ENDIF\r\n#00114:01\r\n",
       {11, 14}},
      {"ENDRANDOM and END IF close alike", 0.9,
       "#random 2\r\n#if 1\r\n#00111:01\r\n#endif\r\n#if 2\r\n#00112:01\r\n#END IF\r\n#00113:01\r\n#ENDRANDOM\r\n",
       {12, 13}},
      {"stray ENDIF outside a group", 0.0, "#ENDIF\r\n#ENDRANDOM\r\n#IF 1\r\n#00111:01\r\n", {11}},
      {"no block matches", 0.9, "#RANDOM 2\r\n#IF 1\r\n#00111:01\r\n#ENDIF\r\n#00112:01\r\n", {}},
      {"RANDOM 0", 0.5, "#RANDOM 0\r\n#IF 1\r\n#00111:01\r\n#ENDIF\r\n#00112:01\r\n", {11, 12}},
      {"IF number rounds", 0.9, "#RANDOM 2\r\n#IF 1.6\r\n#00111:01\r\n#ENDIF\r\n", {11}},
  };
  for (const auto& c : cases) {
    // The value is given twice because the nested case draws once for each group: 0.9 picks 2 in
    // the outer group and 2 again in the inner one.
    ScriptRnd({c.r, c.r});
    Read(c.text);
    std::vector<int32_t> got;
    for (const ObjRec& o : Stored()) got.push_back(o.Channel);
    EXPECT_EQ(got, c.channels) << c.name;
  }
}

TEST_F(BmsTest, RandomLogsDrawAndEnds) {
  // 0.5 x 3 = 1.5, whose whole part plus 1 is the 2 of "2/3". LogLines strips the time stamp but
  // keeps the indent, hence the four blanks in the expected lines.
  ScriptRnd({0.5});
  Read("#RANDOM 3\r\n#IF 2\r\n#ENDIF\r\n");
  auto lines = LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    RANDOM: 2/3"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    RANDOM END: ENDIF"), lines.end());
}

// #RANDOM 1 has just one possible result, so no scripted draws are needed. The note in the
// innermost block and the one after the last #ENDIF must both arrive, so nesting this deep may
// neither lose lines nor leave the reader skipping.
TEST_F(BmsTest, DeepRandomNestingStopsAtTheTable) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "#RANDOM 1\r\n#IF 1\r\n";
  text += "#00111:01\r\n";
  for (int i = 0; i < 300; ++i) text += "#ENDIF\r\n";
  text += "#00112:01\r\n";
  Read(text);
  std::vector<int32_t> got;
  for (const ObjRec& o : Stored()) got.push_back(o.Channel);
  EXPECT_EQ(got, (std::vector<int32_t>{11, 12}));
}

// ---- player sides and the random lanes -----------------------------------

TEST_F(BmsTest, ForcedOnePlayerFoldsTheSecondSide) {
  // Second-side channels move down by 10: 25 to 15, 26 to 16 and the invisible 45 to 35. The
  // invisible one is not counted, which leaves 2 notes for player 1 and none for player 2.
  options.ForcedPlayerSide = 1;
  Read("#PLAYER 3\r\n#00125:01\r\n#00145:02\r\n#00126:01\r\n");
  EXPECT_EQ(Simple(Stored()), (std::vector<Obj>{{15, 1, 0, 1}, {35, 1, 0, 2}, {16, 1, 0, 1}}));
  EXPECT_EQ(chart.TotalNotes[0], 2);
  EXPECT_EQ(chart.TotalNotes[1], 0);
  EXPECT_EQ(chart.ChartHeader.Player, 1);
}

// Copying depends on the chart's own #PLAYER, which is 1 when the line is absent; the forced side
// replaces it in the header in every case. Copies go 10 channels up, so 11 gives 21 and 31 gives
// 41, while the background object on 01 stays single. With 2 visible and 1 invisible note, copies
// / 2 is the number expected on 41, and only the visible copies raise the second side's count.
TEST_F(BmsTest, ForcedSecondPlayerCopiesOnlyOnePlayerCharts) {
  struct {
    int32_t forced;
    const char* player;
    int32_t resultPlayer;
    size_t copies;
  } cases[] = {{2, "#PLAYER 1", 2, 2}, {2, "", 2, 2}, {2, "#PLAYER 2", 2, 0},
               {2, "#PLAYER 3", 2, 0}, {3, "#PLAYER 1", 3, 2}, {3, "#PLAYER 3", 3, 0}};
  for (const auto& c : cases) {
    options.ForcedPlayerSide = c.forced;
    Read(std::string(c.player) + "\r\n#00111:0102\r\n#00131:03\r\n#00101:04\r\n");
    EXPECT_EQ(chart.ChartHeader.Player, c.resultPlayer) << c.forced << c.player;
    EXPECT_EQ(OnChannel(21).size(), c.copies) << c.forced << c.player;
    EXPECT_EQ(OnChannel(41).size(), c.copies / 2) << c.forced << c.player;
    EXPECT_EQ(chart.TotalNotes[1], static_cast<int32_t>(c.copies)) << c.forced << c.player;
    if (c.copies) {
      // The second copy comes from the pair 02, halfway through measure 1. Its absolute position
      // must be carried along as well as its measure and place.
      auto copy = OnChannel(21)[1];
      EXPECT_EQ((Obj{copy.Channel, copy.Measure, copy.PosInMeasure, copy.Value}), (Obj{21, 1, 96, 2}));
      EXPECT_EQ(copy.Position, 192 + 96);
    }
  }
}

TEST_F(BmsTest, ForcedSecondPlayerKeepsNotesTheSecondSideAlreadyHad) {
  options.ForcedPlayerSide = 2;
  Read("#00111:0101\r\n#00225:01\r\n");
  // The two copies are added to the one note already on 25, so the count becomes 3 and is not
  // overwritten.
  EXPECT_EQ(chart.TotalNotes[0], 2);
  EXPECT_EQ(chart.TotalNotes[1], 3);
  EXPECT_EQ(OnChannel(21).size() + OnChannel(25).size(), 3u);
}

TEST_F(BmsTest, RandomLanesSwapPlayerOneKeysOnly) {
  // A draw picks lane 11 plus the whole part of r x 9, and that lane trades places with the
  // current one. 0.95 gives 8, so 11 and 19 swap. 0.12 to 0.45 pair 12 to 15 with themselves. For
  // 18, 0.6 and 0.7 hit 16 and 17 and are drawn again before 0.8 gives 18. The last 0.95 pairs 19
  // with itself, which leaves the first swap standing. Channels 16 and 21 keep their places.
  options.RandomMode = true;
  // Partners for 11, 12, 13, 14, 15, 18 (16 and 17 drawn again), 19.
  ScriptRnd({0.95, 0.12, 0.23, 0.34, 0.45, 0.6, 0.7, 0.8, 0.95});
  Read("#00111:01\r\n#00119:01\r\n#00116:01\r\n#00112:01\r\n#00121:01\r\n");
  std::vector<int32_t> got;
  for (const ObjRec& o : Stored()) got.push_back(o.Channel);
  EXPECT_EQ(got, (std::vector<int32_t>{19, 11, 16, 12, 21}));
  EXPECT_EQ(chart.ChannelMap[18], 18);
  EXPECT_EQ(chart.TotalNotes[0], 4);
}

// ---- courses ------------------------------------------------------------

TEST_F(BmsTest, CourseStageObjectsAndTables) {
  options.CourseMode = true;
  settings.CourseLoadMode = 2;
  // BMSInit runs once for the whole course. Read would call it again for the second stage and
  // clear what the first one stored, so the stages go through BMSReadText directly, with the stage
  // number and base measure set before each.
  BMSInit();
  chart.CourseStage = 0;
  chart.CourseBaseMeasure = 2;
  chart.LastMeasure = 2;
  BMSReadText(dir_ + "/a/one.bms", "#BPM 150.5\r\n#BPM01 200\r\n#00108:01\r\n#00311:01\r\n#WAV01 k.wav\r\n#BMP02 b.bmp\r\n");
  // Chart measures are shifted by the stage's base: 2 + 3 = 5.
  EXPECT_EQ(chart.LastMeasure, 5);
  chart.CourseStage = 1;
  chart.CourseBaseMeasure = 7;
  BMSReadText(dir_ + "/b/two.bms", "#BPM 90\r\n#00108:01\r\n#00108:02\r\n");

  // The definitions go to the stage's own tables and leave the single-chart slot empty. In this
  // load mode the sound is marked as loaded and the picture is not, though neither file exists.
  EXPECT_EQ(chart.CourseWavPath[0][1], dir_ + "/a/k.wav");
  EXPECT_TRUE(chart.CourseWavLoaded[0][1]);
  EXPECT_EQ(chart.CourseBmpPath[0][2], dir_ + "/a/b.bmp");
  EXPECT_FALSE(chart.CourseBmpLoaded[0][2]);
  EXPECT_EQ(chart.WavPath[1], "");

  auto resets = OnChannel(3);
  ASSERT_EQ(resets.size(), 2u);
  // Each stage opens with a tempo object at its base measure, so the tempo of the stage before
  // does not carry over. Value holds the whole number 150, while Tempo keeps the exact 150.5.
  EXPECT_EQ((Obj{resets[0].Channel, resets[0].Measure, resets[0].PosInMeasure, resets[0].Value}), (Obj{3, 2, 0, 150}));
  EXPECT_EQ(resets[0].Position, 384);
  EXPECT_EQ(resets[0].Tempo, 150.5f);
  EXPECT_EQ(resets[1].Value, 90);
  auto changes = OnChannel(CH_SONGCHANGE);
  ASSERT_EQ(changes.size(), 2u);
  // The song change sits one measure before the base, at 2 - 1 = 1 and 7 - 1 = 6, and carries the
  // stage number as its value. That measure is cut to a tenth of its length.
  EXPECT_EQ((Obj{changes[0].Channel, changes[0].Measure, changes[0].PosInMeasure, changes[0].Value}), (Obj{-2, 1, 0, 0}));
  EXPECT_EQ(changes[1].Measure, 6);
  EXPECT_EQ(changes[1].Value, 1);
  EXPECT_EQ(chart.MeasureLength[1], 0.1f);
  EXPECT_EQ(chart.MeasureLength[6], 0.1f);

  // Each stage keeps its own tempo table.
  auto t8 = OnChannel(8);
  ASSERT_EQ(t8.size(), 3u);
  EXPECT_EQ(t8[0].Tempo, 200.0f);
  // The second stage uses id 01 without defining it; 200 here would mean the first stage's table
  // had leaked in.
  EXPECT_EQ(t8[1].Tempo, 0.0f);
  EXPECT_EQ(t8[2].Tempo, 0.0f);
  EXPECT_EQ(t8[0].Measure, 3);
}

TEST_F(BmsTest, PreviewOfACourseAddsNoStageObjects) {
  options.CourseMode = true;
  options.PreviewLoad = true;
  Read("#00111:01\r\n");
  // Just the note itself: a course stage read without the preview option would add a tempo object
  // and a song change.
  EXPECT_EQ(chart.ObjCount, 1);
}

TEST_F(BmsTest, StagesBeyondTheTablesGetNoCourseTables) {
  options.CourseMode = true;
  BMSInit();
  // The first stage number past the end of the course tables. The definitions must then be
  // dropped, neither written into another stage's table nor put into the single-chart slots.
  chart.CourseStage = MAX_COURSE_STAGES;
  BMSReadText(ChartPath(), "#WAV01 a.wav\r\n#BMP01 a.bmp\r\n");
  EXPECT_EQ(chart.WavPath[1], "");
  for (const auto& t : chart.CourseWavPath) EXPECT_EQ(t[1], "");
}

// ---- the log ------------------------------------------------------------

TEST_F(BmsTest, ReadingLogsItsPhases) {
  options.ForcedPlayerSide = 2;
  options.RandomMode = true;
  // Seven draws that pair each lane with itself, with no draw repeated, so the lanes stay as they
  // are and only the log is of interest.
  ScriptRnd({0.0, 0.12, 0.23, 0.34, 0.45, 0.8, 0.95});
  Read("\n#TITLE x\n#00211:01\n");
  std::vector<std::string> want = {
      "[BMSInit] Initializing values", "[BMSRead] song.bms", "    Return-code converted",
      "    <RANDOM> Randomize keymap",  "    Found First at 5",   "    all lines compiled",
      "    last measure: 2",            "    Player FORCED TO 2P/BP", "    COPYING objects to 2P",
      "    Read complete",
  };
  // Compares the whole log, so a missing, extra or reordered line fails. This works because SetUp
  // empties the log file. The copying line appears because the text has no #PLAYER and so counts
  // as a one-player chart.
  EXPECT_EQ(LogLines(), want);
}

}  // namespace
}  // namespace kvt::test
