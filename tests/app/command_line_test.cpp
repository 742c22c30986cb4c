/*
 * Checks how a command line is split into arguments, how switches change the settings and how
 * charts and play lists are taken in order. The fixture puts the shared settings and play state
 * back to their defaults, and a hook records the entry numbers that would be played.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"

using namespace kvt;

namespace {

TEST(CommandLineSplit, QuotesGroupBlanksAndSingleBlanksSplit) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  // Two blanks in a row enclose an empty argument, adjoining quoted parts join into one, and a
  // quote left open runs to the end of the line.
  const Case cases[] = {
      {"a.bms", {"a.bms"}},
      {"-B- a.bms", {"-B-", "a.bms"}},
      {"\"/My Songs/x.bme\" -W", {"/My Songs/x.bme", "-W"}},
      {"a  b", {"a", "", "b"}},
      {"\"a b\"\"c d\"", {"a bc d"}},
      {"x \"un closed", {"x", "un closed"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLineSplit, JoinQuotesArgumentsWithBlanks) {
  const char* argv[] = {"kelvtorvix", "/My Songs/x.bme", "-W", ""};
  // The program name in argv[0] is left out. The empty argument needs its quotes, or splitting the
  // line again would not give it back as an empty string after -W.
  std::string line = JoinCommandLine(4, argv);
  EXPECT_EQ(line, "\"/My Songs/x.bme\" -W \"\"");
  EXPECT_EQ(SplitCommandLine(line), (std::vector<std::string>{"/My Songs/x.bme", "-W", ""}));
}

struct CommandLineFixture : ::testing::Test {
  std::vector<int32_t> played;
  std::vector<std::string> lists;
  void SetUp() override {
    ResetCommandLine();
    settings = Settings{};
    play = PlayState{};
    SetPlayListEntryHook([this](int32_t i) { played.push_back(i); });
  }
  void TearDown() override { ResetCommandLine(); }
};

TEST_F(CommandLineFixture, Switches) {
  struct Case {
    const char* arg;
    bool noBga, noWav, quit;
  };
  const Case cases[] = {{"-b-", true, false, false}, {"/B-", true, false, false}, {"-W-", false, true, false},
                        {"/S", false, false, true},  {"-P", false, false, false}, {"/q+", false, false, false}};
  for (const Case& c : cases) {
    // Fresh settings for each case, so a switch set by the case before cannot make this one pass.
    settings = Settings{};
    play.QuitPlay = false;
    ParseCommandLine(c.arg);
    EXPECT_EQ(settings.NoBGA, c.noBga) << c.arg;
    EXPECT_EQ(settings.NoWAV, c.noWav) << c.arg;
    EXPECT_EQ(play.QuitPlay, c.quit) << c.arg;
  }
  // Both start as true, so the test shows that + turns a switch back off, in either case of letter
  // and with either lead character.
  settings.NoBGA = true;
  settings.NoWAV = true;
  ParseCommandLine("-B /w+");
  EXPECT_FALSE(settings.NoBGA);
  EXPECT_FALSE(settings.NoWAV);
  EXPECT_TRUE(played.empty());
  // -Bx is a chart.
  ParseCommandLine("-Bx");
  EXPECT_EQ(CommandLineSongs(), (std::vector<std::string>{"-Bx"}));
  EXPECT_EQ(played, (std::vector<int32_t>{0}));
}

TEST_F(CommandLineFixture, ChartsAndPlayListsInSequence) {
  cmdlinelist.LoadListFile = [this](const std::string& p, bool quiet) {
    EXPECT_FALSE(quiet);
    lists.push_back(p);
  };
  // A play list alone plays nothing.
  ParseCommandLine("songs.kpl");
  EXPECT_EQ(lists, (std::vector<std::string>{"songs.kpl"}));
  EXPECT_TRUE(played.empty());
  // Two charts: one list, the first played once.
  ParseCommandLine("a.bms \"b c.bme\"");
  EXPECT_EQ(CommandLineSongs(), (std::vector<std::string>{"a.bms", "b c.bme"}));
  // One entry for two charts: playing starts once per command line, at index 0, and not once per
  // chart.
  EXPECT_EQ(played, (std::vector<int32_t>{0}));
  // A chart after a play list clears the loaded list first.
  played.clear();
  // The extension in capitals still counts as a play list, since only y.bms ends up among the
  // songs.
  ParseCommandLine("x.KPL y.bms");
  EXPECT_EQ(CommandLineSongs(), (std::vector<std::string>{"y.bms"}));
  EXPECT_EQ(played, (std::vector<int32_t>{0}));
}

TEST_F(CommandLineFixture, EmptyArgumentsAreSkippedAndManyArgumentsAreFine) {
  ParseCommandLine("  ");
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(CommandLineSongs().empty());
  std::string line;
  // The two blanks after each name put an empty argument between charts, so the count of 10000
  // also shows that empty arguments add no entry.
  for (int i = 0; i < 10000; i++) line += "c" + std::to_string(i) + ".bms  ";
  ParseCommandLine(line);
  EXPECT_EQ(CommandLineSongs().size(), 10000u);
  EXPECT_EQ(played, (std::vector<int32_t>{0}));
}

TEST_F(CommandLineFixture, AMissingChartStillGetsAnEntryAndIsPlayed) {
  ParseCommandLine("/no/such/chart.bms");
  EXPECT_EQ(CommandLineSongs(), (std::vector<std::string>{"/no/such/chart.bms"}));
  EXPECT_EQ(played, (std::vector<int32_t>{0}));
  SetPlayListEntryHook(nullptr);
  PlayListEntry(5);  // no such entry: logged, nothing played
  // The index still points at the chart parsed above, so a request for a missing entry does not
  // move it.
  EXPECT_EQ(CommandLineSongIndex(), 0);
}

}  // namespace
