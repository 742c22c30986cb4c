// Charts that are broken, hostile or too big, and every real-world chart of
// the shared test data.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/engine/bms_fixture.h"

namespace kvt::test {
namespace {

// After a load that went through, the list is whole and in position order.
void ExpectPrepared() {
  // Even an empty chart needs two objects after preparation, as the "no room at all" case below
  // shows.
  ASSERT_GE(chart.ObjCount, 2);
  ASSERT_EQ(static_cast<size_t>(chart.ObjCount), chart.ObjList.size());
  EXPECT_GE(chart.TotalNotes[0], 0);
  EXPECT_GE(chart.TotalNotes[1], 0);
  EXPECT_LE(chart.KeySoundChangeCount, MAX_KEYSOUND_CHANGES);
}

TEST_F(BmsTest, RandomBytesLoadWithoutHarm) {
  // The fixed seed gives the same 200 charts on every run, so a failure can be repeated.
  std::mt19937 gen(20240601);
  for (int round = 0; round < 200; ++round) {
    size_t len = gen() % 4096;
    std::string text(len, '\0');
    // Mostly chart-like characters, so lines and fields really get parsed.
    static const char alphabet[] = "#0123456789ABCDEFZ:. \r\n\r\n-+RANDOMIFENDWAVBPMTITLE\xff\x81\x82\x00";
    // About three characters in four come from the alphabet and the rest are arbitrary bytes. The
    // - 1 leaves out the literal's own terminator, while the \x00 written at its end stays a
    // possible choice.
    for (char& c : text) c = (gen() % 4) ? alphabet[gen() % (sizeof alphabet - 1)] : static_cast<char>(gen());
    options.ForcedPlayerSide = static_cast<int32_t>(gen() % 4);
    options.RandomMode = gen() % 2;
    options.Mode4D = gen() % 2;
    options.CourseMode = gen() % 3 == 0;
    chart.CourseBaseMeasure = options.CourseMode ? static_cast<int32_t>(gen() % 3000) : 0;
    try {
      Load(text);
      ExpectPrepared();
    } catch (const FatalCalled&) {
      // Running out of room is the one accepted fatal error, and only when the object count really
      // exceeds the limit.
      EXPECT_GT(chart.ObjCount, settings.NumObjs);
    }
  }
}

TEST_F(BmsTest, BinaryLikeFileWithInvalidShiftJis) {
  // The literal is split before 01 because a hex escape takes in all hex digits that follow, so
  // \x40 would otherwise swallow them. The data is then two fields, the invalid bytes and 01, and
  // both become objects.
  std::string text = "\x89PNG\r\n\x1a\n#TITLE \x81\xff\x82\xa0\xe0\r\n#00111:\x81\x40" "01\r\n#ARTIST \xff\xfe\r\n";
  Load(text);
  ExpectPrepared();
  EXPECT_FALSE(chart.ChartHeader.Title.empty());
  EXPECT_EQ(OnChannel(11).size(), 2u);
}

TEST_F(BmsTest, HugeLinesAndManyLines) {
  // A megabyte of title and a megabyte of one measure's data.
  std::string text = "#TITLE " + std::string(1 << 20, 'x') + "\r\n#00111:" + std::string(1 << 20, '0') + "01\r\n";
  Load(text);
  EXPECT_EQ(chart.ChartHeader.Title.size(), 1u << 20);
  ASSERT_EQ(OnChannel(11).size(), 1u);
  // Fields of 00 place nothing, so only the last of 524289 fields counts. It lies at 192 * 524288
  // / 524289, about 191.9996, which ends up as 192.
  EXPECT_EQ(OnChannel(11)[0].PosInMeasure, 192);

  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "#GENRE g\n";
  many += "#00211:01\n";
  Load(many);
  EXPECT_EQ(chart.ChartHeader.Genre, "g");
  // One object, not two: nothing is left over from the chart loaded before.
  EXPECT_EQ(OnChannel(11).size(), 1u);
}

TEST_F(BmsTest, TooManyObjectsEndTheLoad) {
  // The need column is the total the message must name, not the limit plus one. 140000 digits are
  // 70000 two-character fields, three notes copied to the other side make 6, and three notes with
  // the objects added by the preparation also make 6.
  struct {
    const char* name;
    int32_t numObjs;
    std::string text;
    int32_t need;
  } cases[] = {
      // The reader counts what does not fit and stops before the preparation.
      {"read", 65535, "#00111:" + std::string(70000 * 2, '1') + "\r\n", 70000},
      {"copies to 2P", 4, "#PLAYER 1\r\n#00111:010101\r\n", 6},
      // The bar lines of the preparation no longer fit.
      {"bar lines", 3, "#00111:010101\r\n", 6},
      {"no room at all", -1, "", 2},
  };
  for (const auto& c : cases) {
    settings.NumObjs = c.numObjs;
    // Only the copying case forces a player side; the others must run out of room without it.
    options.ForcedPlayerSide = std::string(c.name) == "copies to 2P" ? 2 : 0;
    try {
      Load(c.text);
      ADD_FAILURE() << c.name << ": no fatal error";
    } catch (const FatalCalled& f) {
      EXPECT_EQ(f.title, "too few numObjs!") << c.name;
      EXPECT_EQ(f.message, "this time, I need at least " + std::to_string(c.need) +
                               " objs. but current numObjs value is " + std::to_string(c.numObjs) +
                               ".\r\nplease check \"numObjs\" value in \"kvt_conf.ini\" file.")
          << c.name;
      // The list may hold at most one object more than the limit, so with a limit of -1 it has to
      // stay empty.
      EXPECT_LE(chart.ObjList.size(), static_cast<size_t>(c.numObjs + 1)) << c.name;
    }
  }
}

TEST_F(BmsTest, ExactlyFullListIsFine) {
  // The same chart needs 6 objects in the "bar lines" case above, so this pins the limit as
  // inclusive: a count equal to NumObjs is no error.
  settings.NumObjs = 6;
  Load("#00111:010101\r\n");
  EXPECT_EQ(chart.ObjCount, 6);
}

TEST_F(BmsTest, OddAndOutOfRangeNumbers) {
  // Read is used instead of Load so that the parsed values can be checked before BMSPrepare works
  // on them. The 400 nines are too large for any number type here and are read as 0, while the
  // negative measure length is kept as written.
  Read(
      "#99902:" + std::string(400, '9') + "\r\n#00102:-0.5\r\n#RANDOM " + std::string(400, '9') +
      "\r\n#IF 1\r\n#ENDIF\r\n#BPM01 " + std::string(400, '9') + "\r\n#TOTAL -2147483648\r\n#PLAYLEVEL 2147483647.4\r\n");
  EXPECT_EQ(chart.MeasureLength[999], 0.0f);
  EXPECT_EQ(chart.MeasureLength[1], -0.5f);
  EXPECT_EQ(chart.BpmTable[1], 0.0f);
  EXPECT_EQ(chart.ChartHeader.Total, INT32_MIN);
  // The text is 2147483647.4, so the fraction is dropped without going past the largest int32_t.
  EXPECT_EQ(chart.ChartHeader.PlayLevel, INT32_MAX);
  BMSPrepare();
  ExpectPrepared();
}

TEST_F(BmsTest, EveryRealWorldChartLoads) {
  std::string root = SharedChartsDir();
  if (root.empty()) GTEST_SKIP() << "../shared/testdata/charts is absent; the real-world chart check is skipped";
  namespace fs = std::filesystem;
  int loaded = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    if (ext != ".bms" && ext != ".bme" && ext != ".bml") continue;
    SCOPED_TRACE(e.path().string());
    // All charts go through the same global chart, so each one starts with BMSInit, then is read
    // and prepared in that order.
    BMSInit();
    BMSRead(e.path().string());
    BMSPrepare();
    ExpectPrepared();
    // Equal positions are allowed, since several objects can fall on the same moment.
    for (int32_t i = 1; i < chart.ObjCount; ++i) ASSERT_LE(chart.ObjList[i - 1].Position, chart.ObjList[i].Position);
    EXPECT_GT(chart.PlayLengthMs, 0);
    loaded++;
  }
  // Without this, a folder that holds no chart files would pass with nothing tested.
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace kvt::test
