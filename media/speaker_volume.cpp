/*
 * Finds the speaker volume on the system mixer and moves it in steps, keeping the open mixer
 * handle and the control record in one shared state. OpenSpeakerVolume has to fill that record
 * first: reading and setting both refuse a control whose ID is not the one given there. A step
 * reads the present value, computes and limits the new one, writes it, and returns the text to
 * show.
 */
#include "media/speaker_volume.h"

#include "platform/mixer.h"

namespace kvt {

SpeakerVolumeState speakervolume;
const char* const kVolumeUnavailableMessage = "Volume: can't be changed (no mixer)";

namespace {
// Only one control is ever asked for: the speakers' volume.
constexpr uint32_t kSpeakerVolumeControlID = 1;
}  // namespace

bool GetVolumeControl(uint32_t& mixerHandle, MixerControl& control, uint32_t& componentType) {
  MixerDevice* dev = MixerFromHandle(mixerHandle);
  if (!dev || componentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) return false;
  std::string name;
  if (!dev->FindSpeakerVolume(name)) return false;
  MixerControl c;
  c.Size = 152;
  c.ControlID = kSpeakerVolumeControlID;
  c.ControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  c.ShortName = name.substr(0, 15);
  c.Name = name.substr(0, 63);
  c.Minimum = 0;
  c.Maximum = static_cast<int32_t>(kMixerMaxValue);
  control = c;
  return true;
}

bool GetVolumeControlValue(uint32_t mixerHandle, const MixerControl& control, uint32_t& value) {
  MixerDevice* dev = MixerFromHandle(mixerHandle);
  // A record that was never filled has ControlID 0 and fails here, so a volume key pressed before
  // a control was found changes nothing.
  if (!dev || control.ControlID != kSpeakerVolumeControlID) return false;
  uint32_t v = 0;
  if (!dev->GetVolume(v)) return false;
  value = v;
  return true;
}

bool SetVolumeControlValue(uint32_t mixerHandle, const MixerControl& control, uint32_t value) {
  MixerDevice* dev = MixerFromHandle(mixerHandle);
  if (!dev || control.ControlID != kSpeakerVolumeControlID) return false;
  return dev->SetVolume(value);
}

std::string StepSpeakerVolume(bool up) {
  SpeakerVolumeState& s = speakervolume;
  const MixerControl& c = s.VolumeControls[0];
  uint32_t value = 0;
  // Without a mixer, or with one that has stopped answering (a card taken
  // out), no computed value is shown as if it had been set.
  if (!GetVolumeControlValue(s.MixerHandle, c, value)) return kVolumeUnavailableMessage;
  int64_t maximum = c.Maximum;
  // With a maximum of 65535 a step is 3276. Twenty steps down from the top leave 15, and the next
  // one is cut to 0.
  int64_t step = maximum / 20;
  // Signed 64-bit arithmetic lets the value drop below zero before it is limited: 1000 less 3276
  // is -2276, which becomes 0 instead of wrapping to a huge unsigned volume.
  int64_t v = static_cast<int64_t>(value) + (up ? step : -step);
  if (v < 0) v = 0;
  if (v > maximum) v = maximum;
  if (!SetVolumeControlValue(s.MixerHandle, c, static_cast<uint32_t>(v))) return kVolumeUnavailableMessage;
  return "Volume: " + std::to_string(v) + "/" + std::to_string(maximum);
}

uint32_t OpenSpeakerVolume(bool& controlFound) {
  SpeakerVolumeState& s = speakervolume;
  controlFound = false;
  uint32_t r = mixerOpen(s.MixerHandle);
  uint32_t type = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
  controlFound = GetVolumeControl(s.MixerHandle, s.VolumeControls[0], type);
  return r;
}

void CloseSpeakerVolume() {
  SpeakerVolumeState& s = speakervolume;
  if (s.MixerHandle != 0) mixerClose(s.MixerHandle);
  // A zero handle makes a second close do nothing.
  s.MixerHandle = 0;
}

void ResetSpeakerVolume() {
  speakervolume = SpeakerVolumeState{};
  ResetMixers();
}

}  // namespace kvt
