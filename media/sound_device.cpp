/*
 * Opens the sound device, fills the table of system sounds from the data folder, and closes the
 * device again. The table is filled only after the device has opened, so without one its entries
 * stay as they were, which at start-up means empty. Closing goes the other way round: the chart's
 * sounds are released first, then the device.
 */
#include "media/sound_device.h"

#include <string>

#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "media/media_hooks.h"
#include "media/sound_files.h"

namespace kvt {

SoundDeviceState sounddevice;

const std::array<const char*, SYSTEM_SOUND_COUNT> SystemSoundFiles = {
    "sngchg.wav",   "select.wav",  "sngdecide.wav", "ready.wav",     "fade.wav",    "class_ss.wav",
    "class_s.wav",  "class_a.wav", "class_b.wav",   "class_c.wav",   "class_d.wav", "class_e.wav",
    "selstart.wav", "res_clear.wav", "res_fail.wav", "ptscount.wav"};

void InitDS(int32_t) {
  DebugLog("[InitDS]", 1);
  sounddevice.DSObject.reset();
  std::string reason;
  int32_t err = 0;
  sounddevice.DSObject = SoundDevice::Create(&reason, &err);
  if (!sounddevice.DSObject) {
    DebugLog("sound device: " + reason);
    DebugLog("Error: Can't create DirectSound object. : " + std::to_string(err), -1);
    return;
  }
  DebugLog("SetCooperativeLevel: DSSCL_PRIORITY");
  DebugLog("sound device: " + sounddevice.DSObject->Driver() + " 44100Hz 16bits 2ch, " +
           std::to_string(sounddevice.DSObject->Frames()) + " frames per buffer");
  DebugLog("loading SEs...");
  for (int id = 0; id < SYSTEM_SOUND_COUNT; ++id) {
    // CreateSndBuf may rewrite the path to the sibling file it found, so it gets a local string
    // and never the table's own name.
    std::string path = DataFolder() + "/wav/" + SystemSoundFiles[id];
    SoundBufferDesc desc;
    WaveFormat format;
    sounddevice.SystemSound[id] = CreateSndBuf(path, desc, format);
  }
  DebugLog("complete", -1);
}

void TermDS() {
  mediahooks.engine.ReleaseChartSounds();
  sounddevice.DSObject.reset();
}

}  // namespace kvt
