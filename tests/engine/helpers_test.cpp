/*
 * Checks the path, folder, file and number helpers against exact expected results. The pure
 * helpers are compared with literals, while the file tests build what they need in a temporary
 * folder. The chooser test installs a callback that BrowseFolder calls, so it must remove it
 * before it ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/common/helpers.h"
#include "tests/support/fixtures.h"

using namespace kvt;

TEST(PathHelpers, SplitAndExtension) {
  struct Case {
    std::string path, parent, name, ext;
  };
  // Parent and name joined give back the path. The extension is what follows the last dot of the
  // name alone, and a name without a dot counts whole: "/charts.old/song" gives "SONG".
  const Case cases[] = {
      {"song.bms", "", "song.bms", "BMS"},
      {"/charts.old/song", "/charts.old/", "song", "SONG"},
      {"/a/x.Bmp", "/a/", "x.Bmp", "BMP"},
      {"/a/b.c.wav", "/a/", "b.c.wav", "WAV"},
      {"/a/dir/", "/a/dir/", "", ""},
      {"", "", "", ""},
      {"テスト.ogg", "", "テスト.ogg", "OGG"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetParentPath(c.path), c.parent) << c.path;
    EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
    EXPECT_EQ(GetUpperExtension(c.path), c.ext) << c.path;
  }
  // An empty path becomes the root, and a slash already at the end is not doubled.
  EXPECT_EQ(AddBackslash(""), "/");
  EXPECT_EQ(AddBackslash("/a"), "/a/");
  EXPECT_EQ(AddBackslash("/a/"), "/a/");
}

TEST(PathHelpers, FileExistsOnlyForReadableFiles) {
  std::string dir = test::MakeTempDir("fe");
  test::WriteFile(dir + "/f.txt", "x");
  test::WriteFile(dir + "/empty.txt", "");
  EXPECT_TRUE(FileExists(dir + "/f.txt"));
  EXPECT_TRUE(FileExists(dir + "/empty.txt"));
  EXPECT_FALSE(FileExists(dir + "/missing.txt"));
  EXPECT_FALSE(FileExists(dir));
  EXPECT_FALSE(FileExists(""));
  // The length 3 keeps the NUL in the string. Handed on as a C string, the name would shrink to
  // "a" and ask about another file.
  EXPECT_FALSE(FileExists(std::string("a\0b", 3)));
}

TEST(PathHelpers, MakeFolderPathMakesEveryLevel) {
  std::string dir = test::MakeTempDir("mk");
  // The doubled and the trailing slash add no level of their own.
  MakeFolderPath(dir + "/a/b//c/");
  struct stat st {};
  EXPECT_EQ(::stat((dir + "/a/b/c").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // A level that is a file cannot be made; the call neither fails nor
  // touches the file.
  test::WriteFile(dir + "/file", "keep");
  MakeFolderPath(dir + "/file/sub");
  EXPECT_EQ(test::ReadFile(dir + "/file"), "keep");
}

TEST(BrowseFolder, ResultRules) {
  EXPECT_EQ(BrowseFolder(0, ""), "");  // no chooser installed: nothing chosen
  std::string answer, seenTitle;
  // Both locals are captured by reference, so setting answer changes what the next call chooses.
  SetFolderChooser([&](intptr_t, const std::string& title) {
    seenTitle = title;
    return answer;
  });
  // An empty answer must stay empty; adding the slash regardless would turn "nothing chosen" into
  // the root.
  answer = "";
  EXPECT_EQ(BrowseFolder(0, ""), "");
  EXPECT_EQ(seenTitle, "フォルダの選択");
  answer = "/charts";
  EXPECT_EQ(BrowseFolder(0, "pick"), "/charts/");
  EXPECT_EQ(seenTitle, "pick");
  answer = "/";
  EXPECT_EQ(BrowseFolder(0, ""), "/");
  // The answer is cut at the NUL before the slash is added.
  answer = std::string("/x\0junk", 7);
  EXPECT_EQ(BrowseFolder(0, ""), "/x/");
  // The captured locals die with this test, so the chooser must not outlive it.
  SetFolderChooser(nullptr);
}

TEST(NumberHelpers, MinSecAndOrdinals) {
  // Milliseconds are cut, not rounded: 59999 is still 59 seconds. Minutes widen past two digits
  // instead of wrapping into hours.
  EXPECT_EQ(FormatMinSec(59999), "00:59");
  EXPECT_EQ(FormatMinSec(60000), "01:00");
  EXPECT_EQ(FormatMinSec(125000), "02:05");
  EXPECT_EQ(FormatMinSec(6000000), "100:00");
  EXPECT_EQ(FormatMinSec(0), "00:00");
  const char* expected[] = {"th", "st", "nd", "rd", "th", "th", "th", "th", "th", "th", "th"};
  for (int16_t n = 0; n <= 10; n++) EXPECT_EQ(OrdinalSuffix(n), expected[n]) << n;
  EXPECT_EQ(MinInt(-3, 2), -3);
  EXPECT_EQ(MaxLong(-3, 2), 2);
  EXPECT_EQ(ClampNonNegative(-0.5f), 0.0f);
  EXPECT_EQ(ClampNonNegative(0.5f), 0.5f);
}

TEST(NumberHelpers, MemoryStatusText) {
  std::string s = GetMemoryStatusText();
  // "avail.d / total.d" with one decimal each.
  size_t sep = s.find(" / ");
  ASSERT_NE(sep, std::string::npos) << s;
  std::string a = s.substr(0, sep), t = s.substr(sep + 3);
  // With fewer than two characters, size() - 2 below would wrap around and index far outside the
  // string.
  ASSERT_GE(a.size(), 2u);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(a[a.size() - 2], '.');
  EXPECT_EQ(t[t.size() - 2], '.');
  EXPECT_LE(std::stod(a), std::stod(t));
}
