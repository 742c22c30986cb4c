/*
 * Checks reading and writing of INI text at two levels: IniDocument parses, looks up and edits
 * text in memory, and the profile string functions do the same on a file named by path. Lookups
 * are tested for their matching and quoting rules, edits for leaving all other bytes as they were.
 * File writes replace the old file in one step or not at all, which a process-wide hook lets a
 * test interrupt.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/ini.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {
// Both the lookup test and the in-place edit test use this text, so a change here must be carried
// into their expected results. It mixes a key before any section, blanks round a value, paired and
// unpaired quotes, a line without an equals sign, bare LF line ends and a section name that comes
// back in other case.
const std::string kHandEdited =
    "; my settings\r\n"
    "orphan=before any section\r\n"
    "[Setting]\r\n"
    "  HiSpeed = 2.5  \r\n"
    "Font=\"  spaced  \"\r\n"
    "Quote='x'\r\n"
    "Half=\"x\r\n"
    "noequals line\r\n"
    "\r\n"
    "[Other]\n"
    "foo=bar\n"
    "[SETTING]\r\n"
    "HiSpeed=9\r\n";
}  // namespace

TEST(IniRead, ProfileLookupRules) {
  IniDocument doc;
  doc.Parse(kHandEdited);
  struct Case {
    const char *section, *key;
    bool found;
    const char* value;
  };
  // Section and key match without regard to case, and blanks round the section name asked for are
  // ignored. One matching pair of quotes is taken off a value, but a lone quote stays part of it.
  // A key belongs only to the section it stands in, so foo isn't found under Setting.
  const Case cases[] = {
      {"Setting", "HiSpeed", true, "2.5"},  // the first section of the name wins
      {"setting", "HISPEED", true, "2.5"},
      {" Setting ", "hispeed", true, "2.5"},
      {"Setting", "Font", true, "  spaced  "},  // quotes keep inner blanks
      {"Setting", "Quote", true, "x"},
      {"Setting", "Half", true, "\"x"},
      {"Setting", "noequals line", false, ""},
      {"Setting", "foo", false, ""},
      {"other", "FOO", true, "bar"},
      {"Setting", "orphan", false, ""},
      {"Missing", "HiSpeed", false, ""},
  };
  for (const Case& c : cases) {
    std::string v;
    EXPECT_EQ(doc.Get(c.section, c.key, v), c.found) << c.section << "/" << c.key;
    // The value is compared only on a hit; what Get leaves in v after a miss is not fixed by this
    // test.
    if (c.found) {
      EXPECT_EQ(v, c.value) << c.section << "/" << c.key;
    }
  }
}

TEST(IniRead, ValuesAreCutTo127BytesAtACharacter) {
  std::string dir = test::MakeTempDir("ini");
  std::string file = dir + "/a.ini";
  std::string ascii(200, 'p');
  std::string utf8 = std::string(126, 'u') + "曲";  // the 3-byte character would straddle 127
  // The two-byte CP932 character sits at bytes 127 and 128, so a plain cut at 127 would keep its
  // lead byte alone. The value must fall back to 126 bytes, as the UTF-8 one does, although the
  // file mixes both encodings.
  std::string cp932 = std::string(126, 'c') + "\x8B\xC8";
  test::WriteFile(file, "[S]\r\na=" + ascii + "\r\nb=" + utf8 + "\r\nc=" + cp932 + "\r\nd=short\r\n");
  EXPECT_EQ(GetPrivateProfileString("S", "a", "", file), std::string(127, 'p'));
  EXPECT_EQ(GetPrivateProfileString("S", "b", "", file), std::string(126, 'u'));
  EXPECT_EQ(GetPrivateProfileString("S", "c", "", file), std::string(126, 'c'));
  EXPECT_EQ(GetPrivateProfileString("S", "d", "", file), "short");
  // The size counts a terminator as well, as in the Windows call of this name: 3 leaves room for
  // two bytes, "sh".
  EXPECT_EQ(GetPrivateProfileString("S", "d", "", file, 3), "sh");
  // A default is the caller's own text and comes back whole.
  EXPECT_EQ(GetPrivateProfileString("S", "zz", ascii, file), ascii);
  EXPECT_EQ(GetPrivateProfileString("S", "a", "def", dir + "/missing.ini"), "def");
}

TEST(IniWrite, ReplacesInPlaceAndKeepsEverythingElse) {
  IniDocument doc;
  doc.Parse(kHandEdited);
  doc.Set("setting", "HiSpeed", "3");       // replaced in place, first section
  doc.Set("Setting", "NewKey", "n");        // after the section's last line, before the blank one
  doc.Set("Other", "baz", "q");             // LF section: the new line ends in CR LF
  doc.Set("Core", "numObjs", "65535");      // new section at the end
  // Each CR and each LF turns into one blank, so every line break leaves two. The text stays one
  // value on one line, and the real [Core] section keeps its 65535.
  doc.Set("Setting", "Evil", "a\r\n[Core]\r\nnumObjs=0");  // cannot add lines
  // The replaced line loses the blanks it had round key and value. Untouched lines keep their
  // exact bytes, including the bare LF in [Other] and the 9 in the second [SETTING].
  const std::string expected =
      "; my settings\r\n"
      "orphan=before any section\r\n"
      "[Setting]\r\n"
      "HiSpeed=3\r\n"
      "Font=\"  spaced  \"\r\n"
      "Quote='x'\r\n"
      "Half=\"x\r\n"
      "noequals line\r\n"
      "NewKey=n\r\n"
      "Evil=a  [Core]  numObjs=0\r\n"
      "\r\n"
      "[Other]\n"
      "foo=bar\n"
      "baz=q\r\n"
      "[SETTING]\r\n"
      "HiSpeed=9\r\n"
      "[Core]\r\n"
      "numObjs=65535\r\n";
  EXPECT_EQ(doc.Text(), expected);
}

TEST(IniWrite, FileWithoutLastLineEndAndNewFiles) {
  std::string dir = test::MakeTempDir("iniw");
  std::string file = dir + "/a.ini";
  // The last line has no line end, so the write must add one first; otherwise the new key would
  // run on as "x=1y=2".
  test::WriteFile(file, "[A]\r\nx=1");
  EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", file));
  EXPECT_TRUE(WritePrivateProfileString("B", "z", "3", file));
  EXPECT_EQ(test::ReadFile(file), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  std::string fresh = dir + "/fresh.ini";
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", fresh));
  EXPECT_EQ(test::ReadFile(fresh), "[S]\r\nk=v\r\n");
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir + "/no/such/dir.ini"));
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir));  // a folder is not overwritten
}

namespace {
// Returning false makes the atomic write give up after its temporary file is written and before it
// takes the old file's place.
bool interruptBeforeRename(const std::string&) { return false; }
}  // namespace

TEST(IniWrite, AnInterruptedWriteLeavesTheOldFileAndPathsThatAreNoFileAreNotReplaced) {
  std::string dir = test::MakeTempDir("inia");
  std::string file = test::WriteFile(dir + "/a.ini", "[A]\r\nx=1\r\n");
  SetAtomicWriteHookForTest(interruptBeforeRename);
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", file));
  // The hook stays in force until cleared, so without this the write below would fail too.
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(test::ReadFile(file), "[A]\r\nx=1\r\n");
  EXPECT_TRUE(WritePrivateProfileString("A", "x", "2", file));
  EXPECT_EQ(test::ReadFile(file), "[A]\r\nx=2\r\n");

  // A FIFO is neither read (that would block) nor replaced by a file.
  std::string fifo = dir + "/fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  IniDocument doc;
  EXPECT_EQ(doc.Load(fifo), FileReadStatus::NotRegular);
  EXPECT_EQ(GetPrivateProfileString("S", "k", "def", fifo), "def");
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", fifo));
  struct stat st {};
  // lstat looks at the path itself. Had the write renamed a new file over it, the type would now
  // be a regular file.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
