#include <gtest/gtest.h>

#include <regex>

#include "engine/common/log.h"
#include "platform/clock.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {
// Points the log at a fresh file for one test and puts it back after.
struct LogFixture : ::testing::Test {
  std::string saved, path;
  void SetUp() override {
    saved = DebugLogPath();
    path = test::MakeTempDir("log") + "/debug.txt";
    SetDebugLogPath(path);
    logstate = LogState{};
  }
  void TearDown() override {
    SetDebugLogPath(saved);
    logstate = LogState{};
  }
  // The lines written, without their time stamps.
  std::vector<std::string> Lines() {
    std::string all = test::ReadFile(path);
    std::vector<std::string> out;
    std::regex stamp("^[0-2][0-9]:[0-5][0-9]:[0-6][0-9]> ");
    size_t b = 0;
    while (b < all.size()) {
      size_t e = all.find("\r\n", b);
      EXPECT_NE(e, std::string::npos) << "line without CR LF";
      if (e == std::string::npos) break;
      std::string line = all.substr(b, e - b);
      EXPECT_TRUE(std::regex_search(line, stamp)) << line;
      out.push_back(line.size() >= 10 ? line.substr(10) : line);
      b = e + 2;
    }
    return out;
  }
};
}  // namespace

TEST_F(LogFixture, IndentAndTrimRules) {
  DebugLog("[Phase]", 1);
  DebugLog("  inside  ", 0);
  DebugLog("", 0);
  DebugLog("   ", -5);
  DebugLog("back", 0);
  EXPECT_EQ(logstate.LogIndent, 0);
  std::vector<std::string> expected = {"[Phase]", "    inside", "    Ready.", "    ", "back"};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(LogFixture, UnwritableLogLosesTheLineButKeepsTheIndent) {
  SetDebugLogPath(path + "/no/such/folder/debug.txt");
  DebugLog("lost", 2);
  EXPECT_EQ(logstate.LogIndent, 2);
}

TEST_F(LogFixture, MessageRunsOutFromTheLeft) {
  ClockSetManual(true);
  ClockSet(50000);
  ShowMessage("ABCDEF");
  EXPECT_EQ(logstate.MessageTime, 50000);
  // Drawn whole while n = (elapsed - 1000) div 100 is 0 or 1.
  for (uint32_t t : {0u, 500u, 1000u, 1099u, 1100u, 1199u}) EXPECT_EQ(StepMessage(50000 + t), "ABCDEF") << t;
  // n = 2 drops one character per drawn frame, n = 3 two.
  EXPECT_EQ(StepMessage(51200), "ABCDEF");
  EXPECT_EQ(StepMessage(51250), "BCDEF");
  EXPECT_EQ(StepMessage(51300), "CDEF");
  EXPECT_TRUE(logstate.MessageVisible);
  EXPECT_EQ(StepMessage(51310), "EF");  // its last frame: nothing is left after it
  EXPECT_FALSE(logstate.MessageVisible);
  EXPECT_EQ(StepMessage(51320), "");
  ClockSetManual(false);
}

TEST_F(LogFixture, MessageCountsCharactersAndSurvivesClockWrap) {
  ClockSetManual(true);
  ClockSet(0xFFFFFF00u);
  ShowMessage("テスト");
  EXPECT_EQ(StepMessage(0xFFFFFF00u + 1200), "テスト");
  EXPECT_EQ(StepMessage(0xFFFFFF00u + 1200), "スト");  // wrapped past 0
  ShowMessage("new");  // replaces at once
  EXPECT_EQ(StepMessage(0xFFFFFF00u), "new");
  ClockSetManual(false);
}
