// The speaker volume that two option keys turn down and up: the mixer the
// program start opens, its volume control, and reading and setting it.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

// A mixer control record. On this platform the control stands for the
// system mixer's speaker volume, normalised to Minimum 0 .. Maximum 65535.
struct MixerControl {
  uint32_t Size = 0;  // 152 once filled
  uint32_t ControlID = 0;
  uint32_t ControlType = 0;  // 0x50030001, a volume control
  uint32_t ControlFlags = 0;
  uint32_t MultipleItems = 0;
  std::string ShortName;  // at most 16 characters
  std::string Name;       // at most 64 characters
  int32_t Minimum = 0;
  int32_t Maximum = 0;
};

constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

struct SpeakerVolumeState {
  uint32_t MixerHandle = 0;        // 0 when no mixer is open
  MixerControl VolumeControls[5];  // entry 0: the speakers' volume
};
extern SpeakerVolumeState speakervolume;

// Fills control with the volume control of the first line of the component
// type (only the speakers, 4, exist here). False, control untouched, when
// there is none.
bool GetVolumeControl(uint32_t& mixerHandle, MixerControl& control, uint32_t& componentType);
// True and the current value; false with value untouched.
bool GetVolumeControlValue(uint32_t mixerHandle, const MixerControl& control, uint32_t& value);
// True when the mixer took the value.
bool SetVolumeControlValue(uint32_t mixerHandle, const MixerControl& control, uint32_t value);

// The volume keys: one twentieth of the range down (up = false) or up,
// within the range, on the first volume control. Returns the message to
// show: "Volume: " value "/" maximum, or, where there is no mixer or it
// does not answer, that the volume cannot be changed.
std::string StepSpeakerVolume(bool up);
extern const char* const kVolumeUnavailableMessage;

// The start's mixer step: opens the mixer and finds its volume control.
// Returns 0 and fills speakervolume, or the mixer's error (the start shows
// its message box, beeps and logs as it says).
uint32_t OpenSpeakerVolume(bool& controlFound);
// The exit's: closes the mixer.
void CloseSpeakerVolume();

void ResetSpeakerVolume();

}  // namespace kvt
