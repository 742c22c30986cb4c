// The speaker volume against a fake mixer, and against the machine's own
// mixer where it has a sound card.
#include <gtest/gtest.h>

#include <memory>

#include "media/speaker_volume.h"
#include "platform/mixer.h"

namespace kvt {
namespace {

// What the fake mixer holds; tests change it while the mixer is open.
struct FakeMixerWorld {
  bool present = true;    // a device to open
  bool hasVolume = true;  // a Master/PCM control
  bool gone = false;      // the card went away after opening
  uint32_t value = 32768;
  int sets = 0;
};
// Every FakeMixer reads and writes this one record, so a test can change the level or take the
// card away after the engine already holds the device.
FakeMixerWorld world;

class FakeMixer : public MixerDevice {
 public:
  bool FindSpeakerVolume(std::string& name) override {
    if (!world.hasVolume || world.gone) return false;
    name = "Master";
    return true;
  }
  bool GetVolume(uint32_t& v) override {
    if (world.gone) return false;
    v = world.value;
    return true;
  }
  bool SetVolume(uint32_t v) override {
    // A refused value changes neither world.value nor world.sets, so a test can tell a refusal
    // from a clamped write.
    if (world.gone || v > kMixerMaxValue) return false;
    world.value = v;
    world.sets++;
    return true;
  }
};

// The presence of a device is looked up at each opening, so a test has to set world.present before
// it opens the mixer.
std::unique_ptr<MixerDevice> makeFake() {
  if (!world.present) return nullptr;
  return std::make_unique<FakeMixer>();
}

class SpeakerVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    world = FakeMixerWorld{};
    SetMixerFactoryForTest(makeFake);
  }
};

TEST_F(SpeakerVolume, ControlIsFoundAndReadAndSet) {
  bool found = false;
  ASSERT_EQ(OpenSpeakerVolume(found), 0u);
  ASSERT_TRUE(found);
  const MixerControl& c = speakervolume.VolumeControls[0];
  EXPECT_NE(speakervolume.MixerHandle, 0u);
  EXPECT_EQ(c.Size, 152u);
  EXPECT_EQ(c.ControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
  EXPECT_EQ(c.Minimum, 0);
  EXPECT_EQ(c.Maximum, 65535);
  EXPECT_EQ(c.Name, "Master");
  // 7 differs from the fake's 32768, so the check below shows that the call really wrote v.
  uint32_t v = 7;
  EXPECT_TRUE(GetVolumeControlValue(speakervolume.MixerHandle, c, v));
  EXPECT_EQ(v, 32768u);
  EXPECT_TRUE(SetVolumeControlValue(speakervolume.MixerHandle, c, 1000));
  EXPECT_EQ(world.value, 1000u);
  EXPECT_FALSE(SetVolumeControlValue(speakervolume.MixerHandle, c, 70000));  // out of range: refused
  EXPECT_EQ(world.value, 1000u);
  CloseSpeakerVolume();
  EXPECT_EQ(speakervolume.MixerHandle, 0u);
  EXPECT_FALSE(GetVolumeControlValue(0, c, v));
}

TEST_F(SpeakerVolume, NoSpeakersLineLeavesTheRecordAndNoMixerFailsToOpen) {
  // The mixer itself still opens, hence the 0 result; only found, which starts as true and must be
  // cleared, tells that there is no volume control.
  world.hasVolume = false;
  bool found = true;
  EXPECT_EQ(OpenSpeakerVolume(found), 0u);
  EXPECT_FALSE(found);
  EXPECT_EQ(speakervolume.VolumeControls[0].Size, 0u);
  EXPECT_EQ(speakervolume.VolumeControls[0].Maximum, 0);
  uint32_t otherType = 1;
  // With the control back in place, the refusal below can only come from the type asked for.
  world.hasVolume = true;
  EXPECT_FALSE(GetVolumeControl(speakervolume.MixerHandle, speakervolume.VolumeControls[0], otherType));
  CloseSpeakerVolume();

  world.present = false;
  // Starts at a nonzero value to show that a failed open writes 0 into the handle.
  uint32_t h = 99;
  EXPECT_NE(mixerOpen(h), 0u);
  EXPECT_EQ(h, 0u);
  uint32_t v = 1234;
  EXPECT_FALSE(GetVolumeControlValue(h, speakervolume.VolumeControls[0], v));
  EXPECT_EQ(v, 1234u);  // untouched on failure
}

TEST_F(SpeakerVolume, KeysStepByATwentiethWithinTheRange) {
  bool found = false;
  OpenSpeakerVolume(found);
  ASSERT_TRUE(found);
  // One step is 3276, so 64535 + 3276 = 67811 would pass the top; the result has to stop at 65535,
  // and a further step has to stay there.
  world.value = 65535 - 1000;
  EXPECT_EQ(StepSpeakerVolume(true), "Volume: 65535/65535");
  EXPECT_EQ(StepSpeakerVolume(true), "Volume: 65535/65535");
  // 5000 - 3276 = 1724. The next step down would go below zero, which in an unsigned value would
  // wrap to a huge number, so it must stop at 0.
  world.value = 5000;
  EXPECT_EQ(StepSpeakerVolume(false), "Volume: 1724/65535");  // 65535 div 20 = 3276
  EXPECT_EQ(StepSpeakerVolume(false), "Volume: 0/65535");
  EXPECT_EQ(world.value, 0u);
}

TEST_F(SpeakerVolume, KeysWithoutAMixerSayTheVolumeCannotBeChanged) {
  world.present = false;
  bool found = true;
  EXPECT_NE(OpenSpeakerVolume(found), 0u);
  EXPECT_FALSE(found);
  EXPECT_EQ(StepSpeakerVolume(true), kVolumeUnavailableMessage);
  EXPECT_EQ(StepSpeakerVolume(false), kVolumeUnavailableMessage);

  // A mixer that disappears while the program runs.
  world = FakeMixerWorld{};
  // The fresh world has a device again, so this open succeeds after the failed one above.
  OpenSpeakerVolume(found);
  ASSERT_TRUE(found);
  // 32768 + 3276 = 36044.
  EXPECT_EQ(StepSpeakerVolume(true), "Volume: 36044/65535");
  // From here the fake refuses every call, so the step must give the message and leave the level
  // at 36044.
  world.gone = true;
  EXPECT_EQ(StepSpeakerVolume(true), kVolumeUnavailableMessage);
  EXPECT_EQ(world.value, 36044u);
}

TEST(SpeakerVolumeAlsa, MachineMixerReadsAndSetsBack) {
  std::unique_ptr<MixerDevice> dev = OpenSystemMixer();
  if (!dev) GTEST_SKIP() << "no sound card mixer on this machine (ALSA default cannot be opened)";
  std::string name;
  if (!dev->FindSpeakerVolume(name)) GTEST_SKIP() << "the sound card has no Master or PCM volume";
  uint32_t before = 0;
  ASSERT_TRUE(dev->GetVolume(before));
  EXPECT_LE(before, kMixerMaxValue);
  // Set and read back, then leave the machine as it was.
  uint32_t target = before >= 32768 ? before - 6553 : before + 6553;
  // The target moves toward the side with room, so the unsigned sum cannot wrap: 65535 gives 58982
  // and 0 gives 6553.
  ASSERT_TRUE(dev->SetVolume(target));
  uint32_t after = 0;
  ASSERT_TRUE(dev->GetVolume(after));
  // The tolerance is about 4096, less than the 6553 moved, so a SetVolume that changed nothing
  // would still fail here.
  EXPECT_NEAR(static_cast<double>(after), target, 65535.0 / 16);  // the card's steps are coarser
  EXPECT_TRUE(dev->SetVolume(before));
  EXPECT_FALSE(dev->SetVolume(kMixerMaxValue + 1));
}

}  // namespace
}  // namespace kvt
