/*
 * Checks that song, course, rank and event records keep one exact little-endian byte layout when
 * written and read. The layout tests compare a writer's output with bytes put together by the
 * small helpers here, so a mistake shared by writer and reader still shows. Round trips, cut-off
 * buffers and random bytes then go through ByteReader, where a failed read must stay inside the
 * buffer and empty the record. Buffers are local to each test and the random generators have fixed
 * seeds, so a failing round repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/common/record_files.h"

using namespace kvt;

namespace {
// Shifting puts the lowest byte first whatever the byte order of the machine: 0x01020304 gives 04
// 03 02 01.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
// The low half comes first in le32, so its first two bytes are the 16-bit form: 500 gives F4 01.
std::string le16(uint16_t v) { return le32(v).substr(0, 2); }
std::string f32(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return le32(u);
}
// The length counts bytes, not characters, and the cast would wrap above 65535, so this helper
// suits short strings only.
std::string str16(const std::string& bytes) { return le16(static_cast<uint16_t>(bytes.size())) + bytes; }

SongRecord sampleSong() {
  SongRecord s;
  s.Title = "テスト";
  s.Artist = "artist";
  s.Genre = "";
  s.BPM = 150.5f;
  s.Player = 1;
  s.PlayLevel = 7;
  s.MidiFile = "m.mid";
  s.Rank = 2;
  s.VolWav = 100;
  s.Total = -5;
  s.Length = 123456;
  s.StageFile = "stage.bmp";
  s.WavCount = 300;
  s.BmpCount = 0x01020304;
  s.Path = "/charts/曲/song.bms";
  return s;
}

// BPM is compared as raw bits: under == a NaN would differ from itself and -0.0 would pass for
// 0.0.
bool sameSong(const SongRecord& a, const SongRecord& b) {
  return a.Title == b.Title && a.Artist == b.Artist && a.Genre == b.Genre &&
         std::memcmp(&a.BPM, &b.BPM, 4) == 0 && a.Player == b.Player && a.PlayLevel == b.PlayLevel &&
         a.MidiFile == b.MidiFile && a.Rank == b.Rank && a.VolWav == b.VolWav && a.Total == b.Total &&
         a.Length == b.Length && a.StageFile == b.StageFile && a.WavCount == b.WavCount &&
         a.BmpCount == b.BmpCount && a.Path == b.Path;
}
}  // namespace

TEST(SongRecordFile, LayoutFieldByField) {
  std::string expected = str16("\x83\x65\x83\x58\x83\x67") + str16("artist") + str16("") + f32(150.5f) +
                         le32(1) + le32(7) + str16("m.mid") + le32(2) + le32(100) +
                         le32(static_cast<uint32_t>(-5)) + le32(123456) + str16("stage.bmp") + le32(300) +
                         le32(0x01020304) + str16("/charts/\x8B\xC8/song.bms");
  EXPECT_EQ(SongRecordBytes(sampleSong()), expected);
  // With empty strings there remain six two-byte lengths and nine four-byte numbers: 12 + 36 = 48
  // bytes.
  EXPECT_EQ(SongRecordBytes(SongRecord{}).size(), SONG_RECORD_FIXED_BYTES);
  SongRecord five;
  // Five kana take two CP932 bytes each, hence 10 more.
  five.Title = "あいうえお";
  EXPECT_EQ(SongRecordBytes(five).size(), SONG_RECORD_FIXED_BYTES + 10);
}

TEST(SongRecordFile, RoundTripsByteForByte) {
  std::vector<SongRecord> recs = {sampleSong(), SongRecord{}};
  SongRecord odd = sampleSong();
  odd.Title = "曲😀";          // no CP932 form: stored as UTF-8
  odd.Artist = "¥100";         // CP932 would turn the yen into a backslash
  odd.Path = "/home/ü/a\\b";
  odd.BPM = -0.0f;
  recs.push_back(odd);
  // A NaN with extra payload bits comes back unchanged only if its four bytes are copied as they
  // are.
  SongRecord nan = SongRecord{};
  uint32_t payload = 0x7FC01234u;
  std::memcpy(&nan.BPM, &payload, 4);
  recs.push_back(nan);

  std::string file;
  ByteWriter w(file);
  for (const SongRecord& r : recs) WriteSongRecord(w, r);
  ByteReader r(file);
  std::string again;
  ByteWriter w2(again);
  for (const SongRecord& expected : recs) {
    SongRecord got;
    ASSERT_TRUE(ReadSongRecord(r, got));
    EXPECT_TRUE(sameSong(got, expected)) << expected.Title;
    WriteSongRecord(w2, got);
  }
  // Records follow each other without a separator, so one misread length would shift the rest;
  // nothing left over and an identical second file rule that out.
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(again, file);
}

TEST(SongRecordFile, ReadsWhatTheOldProgramWrote) {
  // Strings of records written on Windows are CP932 bytes, with a
  // backslash where a path separator was.
  std::string bytes = str16("\x83\x65") + str16("") + str16("") + f32(120) + le32(1) + le32(3) + str16("") +
                      le32(2) + le32(0) + le32(0) + le32(0) + str16("") + le32(0) + le32(0) +
                      str16("C:\\bms\\\x8B\xC8\\a.bms");
  ByteReader r(bytes);
  SongRecord got;
  ASSERT_TRUE(ReadSongRecord(r, got));
  EXPECT_EQ(got.Title, "テ");
  EXPECT_EQ(got.Path, "C:\\bms\\曲\\a.bms");
  EXPECT_EQ(got.BPM, 120.0f);
}

TEST(SongRecordFile, TruncatedOrLyingInputFailsInsideTheBuffer) {
  std::string whole = SongRecordBytes(sampleSong());
  for (size_t n = 0; n < whole.size(); n++) {
    // A copy of exactly n bytes, so that the sanitizer sees any over-read.
    std::string part = whole.substr(0, n);
    ByteReader r(part);
    // Starts out filled, so that the comparison with an empty record proves that a failed read
    // clears the fields.
    SongRecord got = sampleSong();
    ASSERT_FALSE(ReadSongRecord(r, got)) << n;
    ASSERT_TRUE(sameSong(got, SongRecord{})) << n;
    ASSERT_LE(r.pos(), part.size());
  }
  // The length says 500 but 5 bytes follow, so it has to be checked against what remains.
  std::string lying = le16(500) + "short";
  ByteReader r(lying);
  SongRecord got;
  EXPECT_FALSE(ReadSongRecord(r, got));
  // A start offset beyond the 7 bytes puts the reader in a failed state from the outset.
  ByteReader past(lying, 999);
  EXPECT_FALSE(past.ok());
  uint8_t b;
  EXPECT_FALSE(past.U8(b));
}

TEST(SongRecordFile, GarbageNeverCrashes) {
  std::mt19937 gen(7);
  for (int round = 0; round < 3000; round++) {
    std::string bytes(gen() % 200, '\0');
    // Raises the share of bytes from 0 to 7, so that small string lengths turn up more often and a
    // read can get further into the record.
    for (char& c : bytes) c = static_cast<char>(gen() % 4 == 0 ? gen() % 8 : gen());
    ByteReader r(bytes);
    SongRecord got;
    // A record takes at least 48 bytes and the buffer holds at most 199, so no more than four
    // reads can succeed; the guard ends the loop if a read ever succeeded without advancing.
    int guard = 0;
    while (ReadSongRecord(r, got) && guard++ < 1000) {
    }
    ASSERT_LE(r.pos(), bytes.size());
  }
}

TEST(SongRecordFile, OverlongStringIsCutAtACharacter) {
  SongRecord s;
  // 65534 letters leave one byte below 65535, the largest value a 16-bit length can hold.
  s.Title = std::string(65534, 'a') + "テスト";
  std::string bytes = SongRecordBytes(s);
  ByteReader r(bytes);
  SongRecord got;
  ASSERT_TRUE(ReadSongRecord(r, got));
  EXPECT_EQ(got.Title, std::string(65534, 'a'));  // "テ" would need two bytes more
}

TEST(FixedRecords, LayoutOffsets) {
  CourseHeader ch;
  ch.Stars = 5;
  ch.SongCount = 3;
  ch.Reserved = 0;
  ch.TotalLength = 0x0A0B0C0D;
  std::string b;
  ByteWriter w(b);
  WriteCourseHeader(w, ch);
  EXPECT_EQ(b, std::string("\x05\x03", 2) + le32(0) + le32(0x0A0B0C0D));

  RankEntry re;
  re.Cleared = true;
  re.PlayerName = "ABC";
  re.Score = 1.5f;
  re.JudgePoints = 2.5f;
  re.HiSpeed = -1.0f;
  re.RealHiSpeed = 1.25f;
  re.MaxCombo = 300;
  re.ClassIndex = 6;
  re.HideFlags = 5;
  re.RandomFlags = 2;
  re.PlayFlags = 4;
  int16_t counts[5] = {10, 20, 30, 40, -1};
  std::memcpy(re.JudgeCounts, counts, sizeof counts);
  // The writer appends to b, so b is emptied before the next record while w stays bound to it.
  b.clear();
  WriteRankEntry(w, re);
  // The explicit length 6 keeps the two zero bytes, which would otherwise end the literal. The
  // sizes add up to 2 + 8 + 16 + 2 + 6 + 10 = 44 bytes.
  std::string expected = le16(0xFFFF) + "ABC     " + f32(1.5f) + f32(2.5f) + f32(-1.0f) + f32(1.25f) + le16(300) +
                         std::string("\x06\x05\x02\x04\x00\x00", 6) + le16(10) + le16(20) + le16(30) + le16(40) +
                         le16(0xFFFF);
  ASSERT_EQ(b.size(), RANK_ENTRY_BYTES);
  EXPECT_EQ(b, expected);

  PlayRecordEvent ev;
  ev.Position = 1920;
  ev.Code = -16;
  ev.Value = 2.0f;
  ev.Extra = 3;
  b.clear();
  WritePlayRecordEvent(w, ev);
  EXPECT_EQ(b, le32(1920) + le32(static_cast<uint32_t>(-16)) + f32(2.0f) + le32(3) + le16(0));
}

TEST(FixedRecords, AnyBytesRoundTripExactly) {
  std::mt19937 gen(11);
  for (int round = 0; round < 500; round++) {
    std::string bytes(COURSE_HEADER_BYTES + PLAY_RECORD_EVENT_BYTES + RANK_ENTRY_BYTES, '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    // The rank entry's flag is stored as -1 or 0 and its name as text; the
    // rest is kept bit for bit (NaN payloads included).
    size_t rank = COURSE_HEADER_BYTES + PLAY_RECORD_EVENT_BYTES;
    bytes[rank] = bytes[rank + 1] = static_cast<char>(round % 2 ? 0xFF : 0);
    // Eight capital letters fill the name exactly, so neither padding, cutting nor text conversion
    // can change it.
    for (size_t i = rank + 2; i < rank + 10; i++) bytes[i] = static_cast<char>('A' + gen() % 26);
    ByteReader r(bytes);
    CourseHeader ch;
    PlayRecordEvent ev;
    RankEntry re;
    ASSERT_TRUE(ReadCourseHeader(r, ch));
    ASSERT_TRUE(ReadPlayRecordEvent(r, ev));
    ASSERT_TRUE(ReadRankEntry(r, re));
    std::string again;
    ByteWriter w(again);
    WriteCourseHeader(w, ch);
    WritePlayRecordEvent(w, ev);
    WriteRankEntry(w, re);
    ASSERT_EQ(again, bytes) << round;
  }
}

TEST(FixedRecords, TruncatedReadsFailAndEmptyTheRecord) {
  std::string b;
  ByteWriter w(b);
  RankEntry re;
  re.MaxCombo = 9;
  WriteRankEntry(w, re);
  std::string part = b.substr(0, RANK_ENTRY_BYTES - 1);
  ByteReader r(part);
  RankEntry got;
  got.MaxCombo = 5;
  EXPECT_FALSE(ReadRankEntry(r, got));
  EXPECT_EQ(got.MaxCombo, 0);
  // One byte short of a course header (2 + 4 + 4 = 10) and half of an 18-byte event.
  std::string nine(9, '\x01');
  ByteReader r2(nine);
  CourseHeader ch;
  EXPECT_FALSE(ReadCourseHeader(r2, ch));
  ByteReader r3(nine);
  PlayRecordEvent ev;
  EXPECT_FALSE(ReadPlayRecordEvent(r3, ev));
}

TEST(FixedRecords, PlayerNameFitsEightBytes) {
  struct Case {
    std::string name, bytes, readBack;
  };
  // Padding and cutting count encoded bytes. The five Japanese characters would need 10, so four
  // remain. A letter and one emoji make 5, a second emoji would make 9, so it is dropped and three
  // spaces fill up. Those spaces stay in the name when it is read back.
  const Case cases[] = {
      {"ABC", "ABC     ", "ABC     "},
      {"ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGH"},
      {"テスト太郎", "\x83\x65\x83\x58\x83\x67\x91\xBE", "テスト太"},
      {"a😀😀", "a\xF0\x9F\x98\x80   ", "a😀   "},  // no CP932 form: UTF-8, cut at a character
      {"", "        ", "        "},
  };
  for (const Case& c : cases) {
    RankEntry re;
    re.PlayerName = c.name;
    std::string b;
    ByteWriter w(b);
    WriteRankEntry(w, re);
    // The name starts after the two bytes of the cleared flag.
    EXPECT_EQ(b.substr(2, 8), c.bytes) << c.name;
    ByteReader r(b);
    RankEntry got;
    ASSERT_TRUE(ReadRankEntry(r, got));
    EXPECT_EQ(got.PlayerName, c.readBack) << c.name;
  }
}
