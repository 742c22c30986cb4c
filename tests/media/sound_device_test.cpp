// The sound device and the system sounds, under SDL's dummy audio driver.
#include "media/sound_device.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/common/app_path.h"
#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "media/sound_files.h"
#include "tests/media/sound_fixtures.h"
#include "tests/support/fixtures.h"

namespace kvt {
namespace {

class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedAppPath = AppPath;
    AppPath = test::MakeTempDir("app");
    // Every system sound gets a tiny valid file here; a test that wants one missing removes it
    // before it calls InitDS.
    for (const char* name : SystemSoundFiles)
      test::WriteFile(AppPath + "/_kvtfiles/wav/" + name, test::Wav16({1, 2, 3, 4, 5, 6}));
  }
  void TearDown() override {
    TermDS();
    // Empties the global slots, so the next test sees just what its own InitDS loads.
    for (auto& s : sounddevice.SystemSound) s.reset();
    AppPath = savedAppPath;
    // The variable belongs to the whole process and one test changes it, so the dummy driver is
    // put back here.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // What this test wrote to the debug log.
  std::string Log() const { return test::ReadFile(DebugLogPath()).substr(logStart); }
  std::string savedAppPath;
  // Taken while the fixture is built, before SetUp and the test body run, so Log() cuts off what
  // earlier tests wrote to the same file.
  size_t logStart = test::ReadFile(DebugLogPath()).size();
};

TEST_F(SoundDeviceTest, LoadsTheSystemSoundsAMissingOneStaysEmpty) {
  std::remove((AppPath + "/_kvtfiles/wav/ready.wav").c_str());
  InitDS(0);
  ASSERT_TRUE(sounddevice.DSObject);
  EXPECT_EQ(sounddevice.DSObject->Driver(), "dummy");
  // Slot 3 belongs to ready.wav, the file removed above; every other slot must hold a buffer.
  for (int id = 0; id < SYSTEM_SOUND_COUNT; ++id) EXPECT_EQ(!sounddevice.SystemSound[id], id == 3) << id;
  const std::string log = Log();
  for (const char* line : {"[InitDS]", "SetCooperativeLevel: DSSCL_PRIORITY", "loading SEs...",
                           "LoadWav:ready.wav - ERROR", "CreateSndBuf:select.wav", "complete",
                           "frames per buffer"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_GE(sounddevice.DSObject->Frames(), 256);
  EXPECT_LE(sounddevice.DSObject->Frames(), 512);
  EXPECT_EQ(logstate.LogIndent, 0) << "the indent comes back";

  // Playing the missing one does nothing; the others play.
  PlaySystemSound(3, false);
  PlaySystemSound(1, true);
  // The second argument asks for looping, which shows as a bit of its own beside the playing one.
  EXPECT_EQ(sounddevice.SystemSound[1]->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  StopSystemSound(1);
  EXPECT_EQ(sounddevice.SystemSound[1]->GetStatus(), 0u);
}

TEST_F(SoundDeviceTest, TermDSEmptiesTheKeySoundSlots) {
  InitDS(0);
  for (int id : {1, 100, 255}) {
    std::string p = AppPath + "/_kvtfiles/wav/sngchg.wav";
    // Buffer and path are filled together because TermDS has to clear both; a path left behind
    // would name a sound that is no longer loaded.
    chartsounds.WavBuffer[id] = CreateSndBuf(p, DSBCAPS_CTRLVOLUME);
    chartsounds.WavLoadedPath[id] = p;
    ASSERT_TRUE(chartsounds.WavBuffer[id]);
  }
  TermDS();
  EXPECT_FALSE(sounddevice.DSObject);
  for (int id = 0; id < 256; ++id) {
    EXPECT_FALSE(chartsounds.WavBuffer[id]) << id;
    EXPECT_EQ(chartsounds.WavLoadedPath[id], "") << id;
  }
}

TEST_F(SoundDeviceTest, WithoutADeviceTheProgramGoesOnSilently) {
  // SDL knows no driver of this name, so opening the device fails.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  InitDS(0);
  EXPECT_FALSE(sounddevice.DSObject);
  const std::string log = Log();
  EXPECT_NE(log.find("Error: Can't create DirectSound object. : -2005401480"), std::string::npos);
  // InitDS gives up before it reaches the system sounds, so this line is absent and the slots stay
  // empty, yet the log indent must still return to 0.
  EXPECT_EQ(log.find("loading SEs..."), std::string::npos);
  for (const auto& s : sounddevice.SystemSound) EXPECT_FALSE(s);
  EXPECT_EQ(logstate.LogIndent, 0);
  PlaySystemSound(1, true);  // nothing to play, nothing breaks

  // Buffers still work as objects, so the engine runs the same.
  std::string p = AppPath + "/_kvtfiles/wav/fade.wav";
  auto b = CreateSndBuf(p, DSBCAPS_CTRLVOLUME);
  ASSERT_TRUE(b);
  b->Play(0);
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING);
  b->Stop();
}

}  // namespace
}  // namespace kvt
