// List files and course files: their bytes, saving over longer files, and
// files whose counts and strings do not fit what they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "app/library/list_files.h"
#include "app/library/list_store.h"
#include "engine/common/record_files.h"
#include "platform/file_io.h"
#include "tests/app/library_fixture.h"

using namespace kvt;
using kvt::test::ReadFile;
using kvt::test::WriteFile;

namespace {

// Shifting the value out byte by byte gives the low byte first on any host, so 300 becomes 2C 01
// 00 00. A negative int32_t must be cast to uint32_t by the caller.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
// Keeps the two low bytes, so a value above 65535 would lose its upper half.
std::string le16(uint16_t v) { return le32(v).substr(0, 2); }
// Copies the bit pattern instead of converting the number: 150.5f is 0x43168000 and comes out as
// 00 80 16 43.
std::string f32(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return le32(u);
}
// The prefix counts encoded bytes, not characters. Three kana in CP932 take six bytes, so their
// prefix is 06 00. Callers pass text that is already encoded the way the file holds it.
std::string str16(const std::string& bytes) { return le16(static_cast<uint16_t>(bytes.size())) + bytes; }

// Builds the 24-byte list header: the signature, zeros up to offset 19, the byte 01 there, then
// four bytes for the index of the last record. That last value is one less than the number of
// records, so three records store 2 and an empty list stores -1.
std::string listHeader(int32_t last) {
  std::string h = "kvt_juke";
  h.resize(19, '\0');
  h += '\x01';
  return h + le32(static_cast<uint32_t>(last));
}

// Fields not named here keep the defaults of SongRecord.
SongRecord song(const std::string& title, int32_t length, const std::string& path) {
  SongRecord s;
  s.Title = title;
  s.Length = length;
  s.Path = path;
  return s;
}

// Compares BPM by its bytes, so the check is for an unchanged bit pattern: 0.0 and -0.0 would
// count as different, although == calls them equal.
bool sameSong(const SongRecord& a, const SongRecord& b) {
  return a.Title == b.Title && a.Artist == b.Artist && a.Genre == b.Genre && std::memcmp(&a.BPM, &b.BPM, 4) == 0 &&
         a.Player == b.Player && a.PlayLevel == b.PlayLevel && a.MidiFile == b.MidiFile && a.Rank == b.Rank &&
         a.VolWav == b.VolWav && a.Total == b.Total && a.Length == b.Length && a.StageFile == b.StageFile &&
         a.WavCount == b.WavCount && a.BmpCount == b.BmpCount && a.Path == b.Path;
}

// Fills the global library by hand and keeps its rules: SongCount is the index of the last record,
// so it is -1 for an empty list, and both mark vectors are as long as SongList.
void setList(const std::vector<SongRecord>& songs) {
  library.SongList = songs;
  library.SongCount = static_cast<int32_t>(songs.size()) - 1;
  library.SongCleared.assign(songs.size(), false);
  library.SongHasRecord.assign(songs.size(), false);
}

// Installed through SetAtomicWriteHookForTest, its false result makes a save fail, so the tests
// can look at what a failed write leaves behind.
bool failRename(const std::string&) { return false; }

class ListFileTest : public kvt::test::LibraryTest {};
class CourseFileTest : public kvt::test::LibraryTest {};

}  // namespace

// Builds the expected bytes by hand rather than with SongRecordBytes, so a change of the file
// format shows up here even if saving and loading still agree with each other.
TEST_F(ListFileTest, ThreeRecordsByteForByte) {
  SongRecord a;
  a.Title = "テスト";  // CP932 in the file
  a.Artist = "artist";
  a.BPM = 150.5f;
  a.Player = 1;
  a.PlayLevel = 7;
  a.Rank = 2;
  a.Length = 61000;
  a.Path = "/songs/曲/a.bms";
  SongRecord b;
  b.Title = "Café ♪ 🎵";  // no CP932 form: UTF-8 in the file
  b.Genre = "g";
  b.Total = -5;
  b.WavCount = 300;
  b.BmpCount = 2;
  b.StageFile = "s.bmp";
  b.MidiFile = "m.mid";
  b.VolWav = 100;
  b.Path = "/songs/b.bme";
  // The 48 bytes are six empty strings with a 2-byte length each (12) and nine 4-byte numbers
  // (36).
  SongRecord c;  // all empty: 48 bytes
  setList({a, b, c});
  const std::string path = Data("jukelist/three.kbl");
  ASSERT_TRUE(SaveListFile(path, false));

  // The fields follow in file order: Title, Artist, Genre, BPM, Player, PlayLevel, MidiFile, Rank,
  // VolWav, Total, Length, StageFile, WavCount, BmpCount, Path. The Japanese character in the path
  // is converted to CP932 as well, not just the title.
  const std::string recA = str16("\x83\x65\x83\x58\x83\x67") + str16("artist") + str16("") + f32(150.5f) + le32(1) +
                           le32(7) + str16("") + le32(2) + le32(0) + le32(0) + le32(61000) + str16("") + le32(0) +
                           le32(0) + str16("/songs/\x8B\xC8/a.bms");
  // Total is stored in two's complement, so -5 appears as FB FF FF FF. The title's length prefix
  // counts its UTF-8 bytes.
  const std::string recB = str16("Caf\xC3\xA9 \xE2\x99\xAA \xF0\x9F\x8E\xB5") + str16("") + str16("g") + f32(0) +
                           le32(0) + le32(0) + str16("m.mid") + le32(0) + le32(100) +
                           le32(static_cast<uint32_t>(-5)) + le32(0) + str16("s.bmp") + le32(300) + le32(2) +
                           str16("/songs/b.bme");
  const std::string recC = std::string(SONG_RECORD_FIXED_BYTES, '\0');
  const std::string file = ReadFile(path);
  EXPECT_EQ(file, listHeader(2) + recA + recB + recC);
  // Stops the test before file[19] could be read out of range.
  ASSERT_GE(file.size(), 24u);
  EXPECT_EQ(file[19], '\x01');
  EXPECT_EQ(library.CurrentListName, path);
  EXPECT_TRUE(messages_.empty());

  // Empties the library first, so the checks below can't pass on records left over from setList.
  ClearList();
  LoadListFile(path, false);
  ASSERT_EQ(library.SongCount, 2);
  EXPECT_TRUE(sameSong(library.SongList[0], a));
  EXPECT_TRUE(sameSong(library.SongList[1], b));
  EXPECT_TRUE(sameSong(library.SongList[2], c));
  // The first record alone has a length, so the total is 61000 + 0 + 0.
  EXPECT_EQ(library.ListTotalTime, 61000);
  EXPECT_EQ(library.SongCleared.size(), 3u);
  EXPECT_EQ(library.SongHasRecord.size(), 3u);
  EXPECT_EQ(library.CurrentListName, path);
  EXPECT_TRUE(messages_.empty());
}

// A save over a longer file replaces the front and leaves the remaining bytes as they were, so the
// file size does not shrink. The count in the header is what keeps a later load out of the old
// tail.
TEST_F(ListFileTest, SavingTwoOverTenKeepsTheOldTail) {
  std::vector<SongRecord> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(song("old song " + std::to_string(i), 1000 * i, "/o/" + std::to_string(i)));
  setList(ten);
  const std::string path = Data("jukelist/ten.kbl");
  ASSERT_TRUE(SaveListFile(path, true));
  const std::string before = ReadFile(path);

  setList({song("new a", 5, "/n/a"), song("new b", 7, "/n/b")});
  ASSERT_TRUE(SaveListFile(path, true));
  const std::string after = ReadFile(path);
  // The new header and records take 24 + 2 * 57 = 138 bytes, while the old second record ended at
  // 24 + 2 * 62 = 148. The old tail therefore begins in the middle of a record and could not be
  // parsed on its own.
  std::string head = listHeader(1) + SongRecordBytes(library.SongList[0]) + SongRecordBytes(library.SongList[1]);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, head.size()), head);
  EXPECT_EQ(after.substr(head.size()), before.substr(head.size()));

  LoadListFile(path, false);
  ASSERT_EQ(library.SongCount, 1);
  EXPECT_EQ(library.SongList[1].Title, "new b");
  // 5 + 7, so no length from the old records has been added.
  EXPECT_EQ(library.ListTotalTime, 12);
  EXPECT_TRUE(messages_.empty());
}

// The seed is fixed, so a failure can be repeated with the same records.
TEST_F(ListFileTest, RandomRecordsSurviveSaveAndLoad) {
  std::mt19937 gen(20261219);
  // Mixes text that has a CP932 form with text that has none, so a string may need either
  // encoding. Backslash and tilde are included because CP932 conversions differ in how they treat
  // these two.
  const std::vector<std::string> pieces = {"a", "Z", " ", "曲", "テスト", "ä", "🎵", "\\", "/", "~", "#"};
  // Joins zero to five pieces, so empty strings occur too.
  auto text = [&] {
    std::string s;
    for (int n = gen() % 6; n > 0; --n) s += pieces[gen() % pieces.size()];
    return s;
  };
  auto num = [&] { return static_cast<int32_t>(gen()); };
  std::vector<SongRecord> songs;
  for (int i = 0; i < 300; ++i) {
    SongRecord s;
    s.Title = text(), s.Artist = text(), s.Genre = text(), s.MidiFile = text(), s.StageFile = text(), s.Path = text();
    // Any 32-bit pattern may become the BPM, including infinities and denormals.
    uint32_t bits = gen();
    std::memcpy(&s.BPM, &bits, 4);
    // NaN is the one kind of float that differs from itself, which is what this test relies on.
    if (s.BPM != s.BPM) s.BPM = 1.25f;  // NaN payloads need not survive
    s.Player = num(), s.PlayLevel = num(), s.Rank = num(), s.VolWav = num(), s.Total = num();
    // The remainder lies between -999999 and 999999, so the lengths of 300 records add up to less
    // than 300 million either way and fit in 32 bits.
    s.Length = num() % 1000000, s.WavCount = num(), s.BmpCount = num();
    songs.push_back(s);
  }
  setList(songs);
  const std::string path = Data("jukelist/random.kbl");
  ASSERT_TRUE(SaveListFile(path, false));
  ClearList();
  LoadListFile(path, false);
  ASSERT_EQ(library.SongList.size(), songs.size());
  for (size_t i = 0; i < songs.size(); ++i) EXPECT_TRUE(sameSong(library.SongList[i], songs[i])) << i;
  EXPECT_TRUE(messages_.empty());
}

// Loads the same missing path twice, first quietly and then with reporting. Both leave the list
// and its name alone, and just the second shows a message.
TEST_F(ListFileTest, MissingFileChangesNothing) {
  setList({song("kept", 10, "/k")});
  library.CurrentListName = "before";
  LoadListFile(Data("jukelist/none.kbl"), true);
  // Zero is the index of the one record kept, not an empty list.
  EXPECT_EQ(library.SongCount, 0);
  EXPECT_EQ(library.CurrentListName, "before");
  EXPECT_TRUE(messages_.empty());

  LoadListFile(Data("jukelist/none.kbl"), false);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Icon, "exclamation");
  EXPECT_EQ(messages_[0].Title, "error");
  EXPECT_EQ(messages_[0].Text, "listfile " + Data("jukelist/none.kbl") + "is not exist.");
  EXPECT_EQ(library.SongList[0].Title, "kept");
}

// Files whose counts promise more than they hold: the list never grows past
// what the file can hold, strings are cut at the end, and the failure is
// reported unless quiet.
TEST_F(ListFileTest, CountsAndStringsAreBoundedByTheFile) {
  // Each record takes 48 fixed bytes plus 5 bytes of text, so the two together are 106 bytes.
  const std::string twoRecs = SongRecordBytes(song("one", 100, "/1")) + SongRecordBytes(song("two", 200, "/2"));
  struct Case {
    const char* name;
    std::string bytes;
    size_t maxEntries;  // what the list may hold afterwards
    // Whether a load that is not quiet must show the error message.
    bool reported;
  };
  std::mt19937 gen(5);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(gen());
  // A record needs at least SONG_RECORD_FIXED_BYTES, so dividing the bytes after the header by 48
  // gives the most records that could be there: 106 / 48 = 2 for the huge count and 4976 / 48 =
  // 103 for the noise.
  const std::vector<Case> cases = {
      {"huge count", listHeader(0x7FFFFFFF) + twoRecs, (twoRecs.size()) / SONG_RECORD_FIXED_BYTES, true},
      {"negative count", listHeader(-5) + twoRecs, 0, true},
      {"count -1 is empty", listHeader(-1), 0, false},
      {"24-byte file", listHeader(3), 0, true},
      {"shorter than a header", "kvt_juke", 0, true},
      {"string past the end", listHeader(0) + le16(60000) + "abc" + std::string(50, 'x'), 1, true},
      {"random bytes", noise, (noise.size() - 24) / SONG_RECORD_FIXED_BYTES, true},
      {"exact", listHeader(1) + twoRecs, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(Data("jukelist/bad.kbl"), c.bytes);
    messages_.clear();
    LoadListFile(path, false);
    // This is an upper limit, since a damaged file may yield fewer records than its size would
    // allow.
    EXPECT_LE(library.SongList.size(), c.maxEntries);
    // Holds for an empty result as well: size 0 gives -1. The marks must follow the list size in
    // the same way.
    EXPECT_EQ(library.SongCount, static_cast<int32_t>(library.SongList.size()) - 1);
    EXPECT_EQ(library.SongCleared.size(), library.SongList.size());
    // A damaged file still becomes the current list, unlike a missing one, which leaves the name
    // unchanged.
    EXPECT_EQ(library.CurrentListName, path);
    if (c.reported) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].Icon, "stop");
      EXPECT_EQ(messages_[0].Text, "an error occured in list loading process!");
    } else {
      EXPECT_TRUE(messages_.empty());
    }
    // Loads the same bytes again quietly, where even a damaged file must show no message.
    messages_.clear();
    LoadListFile(path, true);
    EXPECT_TRUE(messages_.empty());
  }
  // The records that are there come back whole, a cut string as far as it goes.
  WriteFile(Data("jukelist/bad.kbl"), listHeader(0x7FFFFFFF) + twoRecs);
  LoadListFile(Data("jukelist/bad.kbl"), true);
  ASSERT_GE(library.SongList.size(), 2u);
  EXPECT_EQ(library.SongList[1].Title, "two");
  EXPECT_EQ(library.SongList[1].Length, 200);
  WriteFile(Data("jukelist/bad.kbl"), listHeader(0) + le16(60000) + "abc" + std::string(50, 'x'));
  LoadListFile(Data("jukelist/bad.kbl"), true);
  ASSERT_EQ(library.SongList.size(), 1u);
  // The prefix promises 60000 bytes and 53 are left, so the title takes those 53. Nothing remains
  // for the later fields, and Length reads as 0.
  EXPECT_EQ(library.SongList[0].Title, "abc" + std::string(50, 'x'));
  EXPECT_EQ(library.SongList[0].Length, 0);
  // The quiet loads above show no message, but the log still tells of the mismatch.
  EXPECT_NE(LogSinceStart().find("list file holds"), std::string::npos);
}

// A folder is handled like a missing file: the list stays and the icon is "exclamation", not the
// "stop" used for damaged contents.
TEST_F(ListFileTest, AFolderIsNoListFile) {
  std::filesystem::create_directories(Data("jukelist/dir.kbl"));
  setList({song("kept", 1, "/k")});
  LoadListFile(Data("jukelist/dir.kbl"), false);
  EXPECT_EQ(library.SongList.size(), 1u);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Icon, "exclamation");
}

TEST_F(ListFileTest, AFailedSaveLeavesTheOldFileAndIsReported) {
  const std::string path = Data("jukelist/keep.kbl");
  setList({song("old", 1, "/o")});
  ASSERT_TRUE(SaveListFile(path, false));
  const std::string before = ReadFile(path);
  setList({song("new title that is longer", 2, "/n")});
  // The hook stays in force until it is reset, so it goes in after the good save and must come out
  // again before other code writes files.
  SetAtomicWriteHookForTest(failRename);
  EXPECT_FALSE(SaveListFile(path, false));
  EXPECT_FALSE(SaveListFile(path, true));
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(ReadFile(path), before);
  ASSERT_EQ(messages_.size(), 1u);  // the quiet save only logs
  EXPECT_EQ(messages_[0].Text, "an error occured in list saving process!");
  EXPECT_NE(LogSinceStart().find("list file not written: " + path), std::string::npos);
  // Nothing but the list file is left in the folder.
  size_t files = 0;
  // Each regular file adds 1, so a temporary file left by one of the failed saves would raise the
  // sum above 1.
  for (auto& e : std::filesystem::directory_iterator(Data("jukelist"))) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(CourseFileTest, CurrentFormByteForByte) {
  course.CourseInfo.Level = 7;
  course.CourseInfo.NumSongs = 3;
  course.CourseInfo.TotalLength = 360000;
  course.CourseSongs = {song("c1", 100000, "/c/1.bms"), song("曲2", 120000, "/c/2.bms"),
                        song("c3", 140000, "/c/3.bms")};
  const std::string path = Data("courselist/three.kcl");
  ASSERT_TRUE(SaveCourseFile(path));
  // The header is 34 bytes: the signature padded with spaces to 24, one byte each for level and
  // song count, a 4-byte field that is 0 here, and the total length. The count is the real number
  // of songs, not the last index as in list files.
  std::string expected = "kvtcourse2" + std::string(14, ' ') + "\x07\x03" + le32(0) + le32(360000);
  for (const SongRecord& s : course.CourseSongs) expected += SongRecordBytes(s);
  EXPECT_EQ(ReadFile(path), expected);

  // Bytes after the third record are ignored.
  WriteFile(path, expected + SongRecordBytes(song("stray", 1, "/x")));
  // Keeps a copy, because the next line resets the whole course so that the loaded values must
  // come from the file.
  const std::vector<SongRecord> saved = course.CourseSongs;
  course = CourseState{};
  LoadCourseFile(path, false);
  EXPECT_EQ(course.CourseInfo.Level, 7);
  EXPECT_EQ(course.CourseInfo.NumSongs, 3);
  EXPECT_EQ(course.CourseInfo.TotalLength, 360000);
  ASSERT_EQ(course.CourseSongs.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(sameSong(course.CourseSongs[i], saved[i])) << i;
  const std::string log = LogSinceStart();
  EXPECT_NE(log.find("[CourseLoad] three.kcl"), std::string::npos);
  EXPECT_NE(log.find("course loaded."), std::string::npos);
}

// Loading an old file also rewrites it on disk in the current form.
TEST_F(CourseFileTest, OldFormIsConvertedOnItsFirstLoad) {
  // The old header is just 24 bytes, padded with zeros, and the records follow at once. It has no
  // level, count or total.
  std::string old = "kvt_course" + std::string(14, '\0');
  std::vector<SongRecord> five;
  for (int i = 0; i < 5; ++i) five.push_back(song("s" + std::to_string(i), 1000 * (i + 1), "/o/" + std::to_string(i)));
  for (const SongRecord& s : five) old += SongRecordBytes(s);
  const std::string path = WriteFile(Data("courselist/old.kcl"), old);

  LoadCourseFile(path, false);
  // The conversion fills in what the old form lacks: level 5, five songs, and the sum of the
  // lengths, 1000 + 2000 + 3000 + 4000 + 5000 = 15000.
  std::string expected = "kvtcourse2" + std::string(14, ' ') + "\x05\x05" + le32(0) + le32(15000);
  for (const SongRecord& s : five) expected += SongRecordBytes(s);
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(course.CourseInfo.Level, 5);
  EXPECT_EQ(course.CourseInfo.NumSongs, 5);
  EXPECT_EQ(course.CourseInfo.TotalLength, 15000);
  ASSERT_EQ(course.CourseSongs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(sameSong(course.CourseSongs[i], five[i])) << i;

  // A conversion that cannot be written still loads the course.
  WriteFile(path, old);
  course = CourseState{};
  SetAtomicWriteHookForTest(failRename);
  LoadCourseFile(path, false);
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(course.CourseInfo.NumSongs, 5);
  EXPECT_EQ(course.CourseSongs.size(), 5u);
  EXPECT_NE(LogSinceStart().find("old course file not converted"), std::string::npos);
}

TEST_F(CourseFileTest, HeaderOnlyReadsTheHeaderAndLogsNothing) {
  course.CourseInfo = {4, 2, 0, 9999};
  course.CourseSongs = {song("a", 1, "/a"), song("b", 2, "/b")};
  const std::string path = Data("courselist/h.kcl");
  ASSERT_TRUE(SaveCourseFile(path));
  course = CourseState{};
  // A marker record: a header-only load must leave CourseSongs as it finds them.
  course.CourseSongs = {song("untouched", 0, "")};
  // Taken after the save, so the comparison below covers just the header-only load.
  const std::string logBefore = LogSinceStart();
  LoadCourseFile(path, true);
  EXPECT_EQ(course.CourseInfo.Level, 4);
  EXPECT_EQ(course.CourseInfo.TotalLength, 9999);
  ASSERT_EQ(course.CourseSongs.size(), 1u);
  EXPECT_EQ(course.CourseSongs[0].Title, "untouched");
  EXPECT_EQ(LogSinceStart(), logBefore);

  // A missing file keeps everything.
  LoadCourseFile(Data("courselist/none.kcl"), false);
  EXPECT_EQ(course.CourseInfo.Level, 4);
  EXPECT_NE(LogSinceStart().find("[CourseLoad] none.kcl"), std::string::npos);
}

TEST_F(CourseFileTest, SongCountIsBoundedByTheRecordsThere) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t songs;
  };
  const std::string sig = "kvtcourse2" + std::string(14, ' ');
  const std::string two = SongRecordBytes(song("a", 1, "/a")) + SongRecordBytes(song("b", 2, "/b"));
  // The count byte is unsigned, so FF promises 255 songs. A record whose string is cut still
  // counts as a song, as in the last case, where 999 bytes are promised and 60 are there.
  const std::vector<Case> cases = {
      {"255 promised, 2 there", sig + "\x03\xFF" + le32(0) + le32(3) + two, 2},
      {"header only", sig + "\x03\x04" + le32(0) + le32(3), 0},
      {"cut header", sig + "\x03", 0},
      {"empty file", "", 0},
      {"old form cut short", "kvt_course" + std::string(14, '\0') + SongRecordBytes(song("x", 5, "/x")), 1},
      {"string past the end", sig + "\x01\x01" + le32(0) + le32(0) + le16(999) + std::string(60, 'q'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(Data("courselist/bad.kcl"), c.bytes);
    course = CourseState{};
    LoadCourseFile(path, false);
    EXPECT_EQ(course.CourseSongs.size(), c.songs);
    // NumSongs is corrected to the number of records found, so it agrees with CourseSongs whatever
    // the header promised.
    EXPECT_EQ(course.CourseInfo.NumSongs, c.songs);
  }
}

TEST_F(CourseFileTest, AFailedSaveLeavesTheOldFile) {
  course.CourseInfo = {1, 1, 0, 5};
  course.CourseSongs = {song("a", 5, "/a")};
  const std::string path = Data("courselist/k.kcl");
  ASSERT_TRUE(SaveCourseFile(path));
  const std::string before = ReadFile(path);
  course.CourseSongs.push_back(song("b", 6, "/b"));
  // The first save has to succeed before this, since its bytes are what the failed save must leave
  // in place.
  SetAtomicWriteHookForTest(failRename);
  EXPECT_FALSE(SaveCourseFile(path));
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_NE(LogSinceStart().find("course file not written: " + path), std::string::npos);
}
