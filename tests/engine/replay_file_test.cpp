// Replay record files: the fixed layout with its zero gap and events,
// written and read back, and the records a replay must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/common/record_files.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"
#include "engine/replay.h"
#include "platform/file_io.h"
#include "tests/support/fixtures.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// Turns pairs of hex digits into bytes, zero bytes included. Spaces may stand between pairs but
// not inside one, and a single digit left at the end is ignored.
std::string Hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      i++;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Overwrites four bytes in place, in the byte order of the machine, which must be little-endian to
// match the file. The string has to reach at least to at + 4.
void PutF32(std::string& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }
void PutI32(std::string& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

// Fills the engine's shared state with one known play before each test, so a test sets only what
// it wants different. The values are chosen to be recognisable in the saved bytes, and the layout
// test spells them out in hex.
class ReplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("replay");
    chart.ChartID = 0x12345678;
    chart.ChartHeader.Title = "T";
    chart.ChartHeader.Artist = "A";
    chart.ChartHeader.BPM = 150.0f;
    play.Gauge[0] = 85.0f;
    play.Score[0] = 150000.0;
    play.JPts[0] = 1234.5f;
    play.JPtsMax[0] = 1296;  // 72 judgements: ratio 0.95, class SS
    play.MaxCombo[0] = 300;
    const int32_t counts[5] = {250, 40, 10, 2, 3};
    for (int i = 0; i < 5; i++) play.JudgeCounts[0][i] = counts[i];
    settings.HiSpeed = 1.5f;
    settings.RealHiSpeed = 1.0f;
    settings.Hidden = true;
    settings.Stealth = true;
    settings.Kelv = true;
    options.ExRandomMode = true;
    options.SuddenDeath = true;
    replay.PlayerName = "ABC";
    // The shared event list outlives a test, so it is emptied before the three events of this play
    // go in. Their order is the order in the file.
    ClearReplayEvents();
    AddReplayEvent(11, 192, 2.5f, 0x00FFFF);
    AddReplayEvent(-11, 200, 0, 0);
    AddReplayEvent(REC_QUIT, 300, 0, 0);
  }
  // Options a refused record must leave alone.
  struct Snapshot {
    bool hidden, sudden, stealth, accel, kelv, random, exRandom, suddenDeath, comboLinked, randomSpeed;
    float hi, rhi;
    int32_t count;
    std::vector<int32_t> codes;
  };
  // Copies the events up to the count only, since the list may hold further entries behind it,
  // such as the zero end event.
  static Snapshot Take() {
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < replay.PlayRecordEventCount; i++) codes.push_back(replay.PlayRecordEvents[static_cast<size_t>(i)].Code);
    // The values must stand in the order in which Snapshot declares its members. Most are bool, so
    // two swapped ones would still compile. A new option needs a place here, in Snapshot and in
    // Same.
    return {settings.Hidden, settings.Sudden, settings.Stealth, settings.Accel, settings.Kelv, options.RandomMode,
            options.ExRandomMode, options.SuddenDeath, options.ComboLinkedHiSpeed, settings.RandomSpeed,
            settings.HiSpeed, settings.RealHiSpeed, replay.PlayRecordEventCount, codes};
  }
  // Floats are compared exactly because a refused record must not write them at all. A NaN that
  // slipped into a hi-speed would differ from the old value and so be noticed.
  static bool Same(const Snapshot& a, const Snapshot& b) {
    return a.hidden == b.hidden && a.sudden == b.sudden && a.stealth == b.stealth && a.accel == b.accel &&
           a.kelv == b.kelv && a.random == b.random && a.exRandom == b.exRandom && a.suddenDeath == b.suddenDeath &&
           a.comboLinked == b.comboLinked && a.randomSpeed == b.randomSpeed && a.hi == b.hi && a.rhi == b.rhi &&
           a.count == b.count && a.codes == b.codes;
  }
  std::string dir_;
};

TEST_F(ReplayFileTest, WrittenFileHasTheFixedLayoutAndReadsBack) {
  const std::string path = dir_ + "/song.kpd";
  ASSERT_TRUE(SaveUserRec(path));
  const std::string f = ReadFile(path);
  // The events start at 1443 and take 18 bytes each: three recorded ones and a zero event that
  // closes the list, 1515 bytes in all.
  ASSERT_EQ(f.size(), 1443u + 18u * 4u);
  EXPECT_EQ(f.substr(0, 4), Hex("78 56 34 12"));
  const std::string header = SongRecordBytes(chart.ChartHeader);
  EXPECT_EQ(f.substr(4, header.size()), header);
  // The chart id takes 4 bytes, the song record follows, and zeros fill the space up to the result
  // at the fixed offset 1023.
  EXPECT_EQ(f.substr(4 + header.size(), 1023 - 4 - header.size()), std::string(1023 - 4 - header.size(), '\0'));
  // The 44 bytes of the rank entry: cleared flag, padded name, score 150000, judge points 1234.5,
  // hi-speed 1.5, real hi-speed 1.0 and combo 300 (2C 01). Class SS is 00, Hidden with Stealth
  // gives 05, ExRandomMode 02, Kelv with SuddenDeath 06. The five judge counts come last.
  EXPECT_EQ(f.substr(1023, 44),
            Hex("FF FF 41 42 43 20 20 20 20 20 00 7C 12 48 00 50 9A 44 00 00 C0 3F 00 00 80 3F"
                " 2C 01 00 05 02 06 00 00 FA 00 28 00 0A 00 02 00 03 00"));
  // The result ends at 1023 + 44 = 1067, and 372 zeros lead to the event count at 1439.
  EXPECT_EQ(f.substr(1067, 372), std::string(372, '\0'));
  EXPECT_EQ(f.substr(1439, 4), Hex("03 00 00 00"));
  // Each event is position, code, value, extra and two zero bytes. The first reads 192, 11, 2.5
  // (00 00 20 40) and 0x00FFFF; in the second, F5 FF FF FF is -11.
  EXPECT_EQ(f.substr(1443),
            Hex("C0 00 00 00 0B 00 00 00 00 00 20 40 FF FF 00 00 00 00"
                "C8 00 00 00 F5 FF FF FF 00 00 00 00 00 00 00 00 00 00"
                "2C 01 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00") +
                std::string(18, '\0'));

  // Read back into a fresh state: events and options come from the file.
  settings = Settings{};
  options = ReadOptions{};
  replay = ReplayState{};
  // Differs from the 1.0 in the file. If the stored value were not applied, the scroll tempo
  // checked below would be 300 instead of 150.
  settings.RealHiSpeed = 2.0f;
  ASSERT_TRUE(LoadUserRec(path));
  ASSERT_EQ(replay.PlayRecordEventCount, 3);
  // The count leaves out the zero event, but the list must hold it too, since entry 3 is read
  // below.
  ASSERT_GE(replay.PlayRecordEvents.size(), 4u);
  EXPECT_EQ(replay.PlayRecordEvents[0].Code, 11);
  EXPECT_FLOAT_EQ(replay.PlayRecordEvents[0].Value, 2.5f);
  EXPECT_EQ(replay.PlayRecordEvents[0].Extra, 0x00FFFF);
  EXPECT_EQ(replay.PlayRecordEvents[1].Code, -11);
  EXPECT_EQ(replay.PlayRecordEvents[2].Code, REC_QUIT);
  EXPECT_EQ(replay.PlayRecordEvents[3].Code, 0);
  EXPECT_TRUE(settings.Hidden && settings.Stealth && !settings.Sudden);
  EXPECT_TRUE(!options.RandomMode && options.ExRandomMode);
  EXPECT_TRUE(!settings.Accel && settings.Kelv && options.SuddenDeath);
  EXPECT_FLOAT_EQ(settings.HiSpeed, 1.5f);
  EXPECT_FALSE(settings.RandomSpeed);
  EXPECT_FLOAT_EQ(settings.RealHiSpeed, 1.0f);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);  // the chart tempo at the stored real hi-speed
  const std::string log = ReadFile(DebugLogPath());
  EXPECT_NE(log.find("rhsp: 1"), std::string::npos);
  EXPECT_NE(log.find("TOTALTMPOBJS: 3"), std::string::npos);
}

TEST_F(ReplayFileTest, APlayWithoutEventsWritesNothingAndKeepsTheOldRecord) {
  const std::string path = dir_ + "/song.kpd";
  WriteFile(path, "old record");
  // Without events there is nothing to replay, so the save must give up before it touches the
  // file.
  replay.PlayRecordEventCount = 0;
  EXPECT_FALSE(SaveUserRec(path));
  EXPECT_EQ(ReadFile(path), "old record");
  EXPECT_FALSE(SaveUserRec(""));
}

TEST_F(ReplayFileTest, SavingReplacesALongerOldRecordWhole) {
  const std::string path = dir_ + "/song.kpd";
  // Longer than the 1515 bytes of the new record and filled with a nonzero byte, so old content
  // would show in the gap or as a longer file.
  WriteFile(path, std::string(4000, '\x77'));
  ASSERT_TRUE(SaveUserRec(path));
  const std::string f = ReadFile(path);
  EXPECT_EQ(f.size(), 1443u + 18u * 4u);
  EXPECT_EQ(f.substr(1067, 372), std::string(372, '\0'));
}

TEST_F(ReplayFileTest, ANameWithoutADotGetsTpd) {
  ASSERT_TRUE(SaveUserRec(dir_ + "/song"));
  EXPECT_TRUE(fs::exists(dir_ + "/song.tpd"));
  // A dot in a folder name does not count.
  fs::create_directories(dir_ + "/a.b");
  // If the whole path were searched for a dot, the one in a.b would count as an extension and no
  // .tpd would be added.
  ASSERT_TRUE(SaveUserRec(dir_ + "/a.b/song"));
  EXPECT_TRUE(fs::exists(dir_ + "/a.b/song.tpd"));
}

TEST_F(ReplayFileTest, ALongHeaderIsCutByTheResultAndStillLoads) {
  // The song record now needs over 1500 bytes, but only 1019 lie between the chart id and offset
  // 1023. Result and count must keep their offsets, and loading must not depend on a complete song
  // record.
  chart.ChartHeader.Title = std::string(1500, 'x');
  const std::string path = dir_ + "/song.kpd";
  ASSERT_TRUE(SaveUserRec(path));
  const std::string f = ReadFile(path);
  EXPECT_EQ(f.substr(1023, 2), Hex("FF FF"));
  EXPECT_EQ(f.substr(1439, 4), Hex("03 00 00 00"));
  // Emptied so that the count of 3 can come only from the file.
  replay = ReplayState{};
  ASSERT_TRUE(LoadUserRec(path));
  EXPECT_EQ(replay.PlayRecordEventCount, 3);
}

TEST_F(ReplayFileTest, StoredHiSpeedZeroIsRandomAndMinusOneIsComboLinked) {
  const std::string path = dir_ + "/song.kpd";
  settings.RandomSpeed = true;
  ASSERT_TRUE(SaveUserRec(path));
  settings = Settings{};
  // Must be replaced by the stored 0, which also switches random speed on.
  settings.HiSpeed = 3.0f;
  ASSERT_TRUE(LoadUserRec(path));
  EXPECT_TRUE(settings.RandomSpeed);
  EXPECT_FLOAT_EQ(settings.HiSpeed, 0.0f);
  EXPECT_FALSE(options.ComboLinkedHiSpeed);

  // RandomSpeed is still on from the load above, so this save has both modes set, and the
  // combo-linked mark wins. Loading that mark leaves HiSpeed alone, as the mark is no speed: the
  // 2.5 set below stays.
  options.ComboLinkedHiSpeed = true;
  ASSERT_TRUE(SaveUserRec(path));
  settings.HiSpeed = 2.5f;
  settings.RandomSpeed = false;
  options.ComboLinkedHiSpeed = false;
  ASSERT_TRUE(LoadUserRec(path));
  EXPECT_TRUE(options.ComboLinkedHiSpeed);
  EXPECT_FLOAT_EQ(settings.HiSpeed, 2.5f);
  EXPECT_FALSE(settings.RandomSpeed);
}

TEST_F(ReplayFileTest, AFullListLoadsAndOneMoreIsRefused) {
  ClearReplayEvents();
  // The list stops one short of its capacity, which leaves room for the zero end event. The
  // capacity is 100001, as the count of 100000 below shows, so 6 of the 100006 events are dropped.
  for (int i = 0; i < REPLAY_CAPACITY + 5; i++) AddReplayEvent(REC_HISPEED, i, 100, 0);
  EXPECT_EQ(replay.PlayRecordEventCount, REPLAY_CAPACITY - 1);  // the rest were dropped
  const std::string path = dir_ + "/full.kpd";
  ASSERT_TRUE(SaveUserRec(path));
  replay = ReplayState{};
  ASSERT_TRUE(LoadUserRec(path));
  EXPECT_EQ(replay.PlayRecordEventCount, 100000);

  std::string f = ReadFile(path);
  PutI32(f, 1439, 100001);
  // Adds the bytes of one more event, so the file is long enough for the raised count and only the
  // limit can refuse it.
  f += std::string(18, '\0');
  WriteFile(path, f);
  EXPECT_FALSE(LoadUserRec(path));
  EXPECT_EQ(replay.PlayRecordEventCount, 100000);
}

TEST_F(ReplayFileTest, BadRecordsAreRefusedAndChangeNothing) {
  const std::string path = dir_ + "/song.kpd";
  ASSERT_TRUE(SaveUserRec(path));
  const std::string good = ReadFile(path);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Applies one change to a fresh copy of the good file, so that each damaged record has a single
  // fault and the cases do not affect each other.
  auto with = [&good](auto change) {
    std::string b = good;
    change(b);
    return b;
  };
  std::string random;
  uint32_t x = 99;
  // The unsigned arithmetic wraps at 32 bits, so the bytes are the same on every run. The top byte
  // is taken because the low bits of such a generator repeat after a short period.
  for (int i = 0; i < 3000; i++) random.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  random.replace(0, 4, good.substr(0, 4));  // passes the chart check, damaged beyond it
  // Offsets used below: in the result at 1023, hi-speed follows flag, name, score and judge points
  // (2 + 8 + 4 + 4 = 18) and real hi-speed is at 22. In an event, the code is at 4 and the value
  // at 8. Cutting 19 bytes removes the zero end event and the last byte of the quit event.
  // Hi-speed -2 is refused although -1 has a meaning.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"another chart", with([](std::string& b) { PutI32(b, 0, 0x11111111); }), "Record File is not collect!"},
      {"empty file", "", "Record File is broken!"},
      {"three bytes", good.substr(0, 3), "Record File is broken!"},
      {"cut before the count", good.substr(0, 1200), "Record File is broken!"},
      {"cut inside the events", good.substr(0, good.size() - 19), "Record File is broken!"},
      {"count 0x7FFFFFFF", with([](std::string& b) { PutI32(b, 1439, 0x7FFFFFFF); }), "Record File is broken!"},
      {"negative count", with([](std::string& b) { PutI32(b, 1439, -1); }), "Record File is broken!"},
      {"NaN hi-speed", with([nan](std::string& b) { PutF32(b, 1023 + 18, nan); }), "Record File is broken!"},
      {"negative hi-speed", with([](std::string& b) { PutF32(b, 1023 + 18, -2.0f); }), "Record File is broken!"},
      {"NaN real hi-speed", with([nan](std::string& b) { PutF32(b, 1023 + 22, nan); }), "Record File is broken!"},
      {"real hi-speed 0", with([](std::string& b) { PutF32(b, 1023 + 22, 0.0f); }), "Record File is broken!"},
      {"negative real hi-speed", with([](std::string& b) { PutF32(b, 1023 + 22, -1.0f); }), "Record File is broken!"},
      {"real hi-speed event 0",
       with([](std::string& b) {
         // Turns the first event into a real hi-speed change to 0, so the result itself stays
         // valid and only a check of the events can find it.
         PutI32(b, 1443 + 4, REC_REALHISPEED);
         PutF32(b, 1443 + 8, 0.0f);
       }),
       "Record File is broken!"},
      {"NaN judged value", with([nan](std::string& b) { PutF32(b, 1443 + 8, nan); }), "Record File is broken!"},
      {"random bytes", random, "Record File is broken!"},
  };
  // A state the refused records must not touch.
  settings.HiSpeed = 2.0f;
  // These options differ from the good record (hi-speed 1.5, real hi-speed 1.0, Sudden and
  // RandomMode off), so a loader that applied them before it had checked the whole file would be
  // caught.
  settings.RealHiSpeed = 1.25f;
  settings.Sudden = true;
  options.RandomMode = true;
  ClearReplayEvents();
  AddReplayEvent(REC_HISPEED, 10, 200, 0);
  const Snapshot before = Take();
  for (const Case& c : cases) {
    // Cleared for each case, so that the message of the case before cannot satisfy the check.
    logstate.MessageText.clear();
    WriteFile(path, c.bytes);
    EXPECT_FALSE(LoadUserRec(path)) << c.what;
    EXPECT_TRUE(Same(before, Take())) << c.what;
    EXPECT_EQ(logstate.MessageText, c.message) << c.what;
  }
  EXPECT_NE(ReadFile(DebugLogPath()).find("RECORD IS NOT COLLECT!"), std::string::npos);
  // A missing file or a folder in its place is not read at all.
  EXPECT_FALSE(LoadUserRec(dir_ + "/missing.kpd"));
  // The file has to go first, because a folder cannot be created under a name that is taken.
  fs::remove(path);
  fs::create_directories(path);
  EXPECT_FALSE(LoadUserRec(path));
  EXPECT_FALSE(LoadUserRec(""));
  EXPECT_TRUE(Same(before, Take()));
}

TEST_F(ReplayFileTest, AWriteThatFailsIsReportedAndTheOldRecordStays) {
  const std::string path = dir_ + "/song.kpd";
  WriteFile(path, "old");
  // The hook makes the atomic write fail. It is set after the old file was written, so only the
  // save meets it.
  SetAtomicWriteHookForTest([](const std::string&) { return false; });
  EXPECT_FALSE(SaveUserRec(path));
  // The hook is shared and would make later saves fail as well. The check above is an EXPECT,
  // which goes on after a failure, so this line is still reached.
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(logstate.MessageText, "Record File cannot be written!");
}

}  // namespace
}  // namespace kvt::test
