/*
 * Checks how file names from charts are matched to what is on disk. ResolvePath goes through a
 * path segment by segment and returns it in the spelling found on disk, or an empty string when
 * nothing fits. MatchesPattern compares one name with a wildcard pattern, and ListFiles gives the
 * matching files of a folder. The tests work on real temporary folders.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {
const std::string kTesutoCP932 = "\x83\x65\x83\x58\x83\x67";  // テスト

// A chart folder as archives leave them: mixed case, a file stored under
// its raw CP932 name, a folder with a UTF-8 name.
struct ChartFolder : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = test::MakeTempDir("paths");
    test::WriteFile(dir + "/Sounds/Kick.WAV", "k");
    test::WriteFile(dir + "/" + kTesutoCP932 + ".wav", "t");
    test::WriteFile(dir + "/曲/BGM.ogg", "b");
    // These two names differ only in case, so the temporary folder must be on a case-sensitive
    // file system; elsewhere the second write would overwrite the first.
    test::WriteFile(dir + "/same/a.wav", "lower");
    test::WriteFile(dir + "/same/A.wav", "upper");
  }
};
}  // namespace

TEST_F(ChartFolder, ResolvesCaseSeparatorsAndEncodings) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  // For A.WAV both a.wav and A.wav fit, and A.wav wins because 'A' (0x41) sorts before 'a' (0x61).
  // A ".." segment is kept and not folded away, while empty segments and a trailing slash are
  // dropped.
  const Case cases[] = {
      {"exact", dir + "/Sounds/Kick.WAV", dir + "/Sounds/Kick.WAV"},
      {"backslashes and case", dir + "\\sounds\\kick.wav", dir + "/Sounds/Kick.WAV"},
      {"upper case", dir + "/SOUNDS/KICK.WAV", dir + "/Sounds/Kick.WAV"},
      {"decoded name finds the raw cp932 file", dir + "/テスト.WAV", dir + "/" + kTesutoCP932 + ".wav"},
      {"raw cp932 name finds the raw file", dir + "/" + kTesutoCP932 + ".WAV", dir + "/" + kTesutoCP932 + ".wav"},
      {"raw cp932 name finds a utf-8 folder", dir + "/\x8B\xC8/bgm.OGG", dir + "/曲/BGM.ogg"},
      {"empty segments dropped", dir + "//sounds//kick.wav", dir + "/Sounds/Kick.WAV"},
      {"dot dot", dir + "/sounds/../sounds/kick.wav", dir + "/Sounds/../Sounds/Kick.WAV"},
      {"folder", dir + "/SOUNDS/", dir + "/Sounds"},
      {"exact name wins over a case match", dir + "/same/A.wav", dir + "/same/A.wav"},
      {"case match picks the first name in order", dir + "/same/A.WAV", dir + "/same/A.wav"},
      {"missing file", dir + "/sounds/snare.wav", ""},
      {"missing folder", dir + "/nope/kick.wav", ""},
      {"file used as a folder", dir + "/sounds/kick.wav/x", ""},
      {"windows drive", "C:\\bms\\a.wav", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.in), c.out) << c.what;
}

TEST_F(ChartFolder, RelativePathsStayRelative) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The working folder belongs to the whole process, so it must be set back for later tests. The
  // checks in between use EXPECT, which lets a failed one still reach the second chdir.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(ResolvePath("sounds\\KICK.wav"), "Sounds/Kick.WAV");
  EXPECT_EQ(ResolvePath("テスト.wav"), kTesutoCP932 + ".wav");
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(ChartFolder, SeesFilesAddedAfterAListing) {
  // This miss matters: it makes the resolver list the folder before the new file exists, so a
  // stale listing would hide that file below.
  EXPECT_EQ(ResolvePath(dir + "/sounds/snare.wav"), "");
  test::WriteFile(dir + "/Sounds/Snare.wav", "s");
  // The folder changed, so its cached listing is not used.
  EXPECT_EQ(ResolvePath(dir + "/sounds/SNARE.wav"), dir + "/Sounds/Snare.wav");
}

TEST(MatchesPattern, Cases) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"song.bms", "*.bms", true},   {"SONG.BMS", "*.bms", true},   {"song.bme", "*.bms", false},
      {"song.bms.bak", "*.bms", false}, {"a.b.bms", "*.bms", true}, {".bms", "*.bms", true},
      {"list.KBL", "*.kbl", true},   {"テスト.brd", "???.brd", true}, {"ab.brd", "???.brd", false},
      {"anything", "*", true},       {"", "*", true},               {"x", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(ListFiles, SortedCaseInsensitiveFilesOnly) {
  std::string dir = test::MakeTempDir("list");
  for (const char* n : {"b.bms", "A.BMS", "c.bme", "d.txt"}) test::WriteFile(dir + "/" + n, "x");
  // The folder's name fits the pattern, so only its type can keep it out of the list. The link to
  // a file does count, under its own name.
  ASSERT_EQ(mkdir((dir + "/folder.bms").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir + "/b.bms").c_str(), (dir + "/link.bms").c_str()), 0);
  std::vector<std::string> expected = {"A.BMS", "b.bms", "link.bms"};
  EXPECT_EQ(ListFiles(dir, "*.bms"), expected);
  EXPECT_TRUE(ListFiles(dir + "/missing", "*").empty());
}
