// The system mixer's speaker volume, over the ALSA simple mixer of the
// default card: the "Master" control, else "PCM". Values are normalised to
// 0..65535 for all channels together.
//
// The calls keep the shape of the mixer calls they stand for: mixerOpen
// gives a handle (0 is none) and a result code (0 is success).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace kvt {

constexpr uint32_t kMixerMaxValue = 65535;
constexpr uint32_t MMSYSERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_ERROR = 1;
constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t MMSYSERR_INVALHANDLE = 5;

// One open mixer. The ALSA one is the program's; tests put in their own.
class MixerDevice {
 public:
  virtual ~MixerDevice() = default;
  // Finds the speaker volume; false when there is none. name gets the
  // control's name.
  virtual bool FindSpeakerVolume(std::string& name) = 0;
  // The current volume, 0..65535; false when it cannot be read.
  virtual bool GetVolume(uint32_t& value) = 0;
  // Sets every channel to value (0..65535); false when refused.
  virtual bool SetVolume(uint32_t value) = 0;
};

// Makes the device for mixerOpen; null when there is no mixer.
using MixerFactory = std::unique_ptr<MixerDevice> (*)();
// Tests install a fake mixer (nullptr: the system's again).
void SetMixerFactoryForTest(MixerFactory factory);
// The system's own: ALSA when built with it, else none.
std::unique_ptr<MixerDevice> OpenSystemMixer();

// Opens the mixer: handle gets a non-zero value and the result is 0, or
// handle 0 and an error code when there is no mixer.
uint32_t mixerOpen(uint32_t& handle);
uint32_t mixerClose(uint32_t handle);
// The open device of a handle, or null.
MixerDevice* MixerFromHandle(uint32_t handle);
// Closes whatever is open (tests, and the exit).
void ResetMixers();

}  // namespace kvt
