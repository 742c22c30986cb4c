// The sound device and the sixteen system sounds.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/sound.h"

namespace kvt {

constexpr int SYSTEM_SOUND_COUNT = 16;
// File names under _kvtfiles/wav, by system sound id.
extern const std::array<const char*, SYSTEM_SOUND_COUNT> SystemSoundFiles;

struct SoundDeviceState {
  // Open from InitDS to TermDS; none when the machine has no sound.
  std::unique_ptr<SoundDevice> DSObject;
  // Played and stopped only through PlaySystemSound and StopSystemSound.
  std::array<SoundBufferPtr, SYSTEM_SOUND_COUNT> SystemSound;
};
extern SoundDeviceState sounddevice;

// Opens the device and loads the system sounds; once at start-up.
void InitDS(int32_t hWnd);
// Empties the key-sound slots and closes the device; once at exit.
void TermDS();

}  // namespace kvt
