/*
 * Keeps open mixers in a table under numeric handles and converts ALSA's own volume range to and
 * from the common scale. A caller opens a mixer, turns the handle into a device, and has to find
 * the speaker control before the ALSA device will read or set a volume. The table owns the
 * devices, so closing a handle destroys its device and with it the ALSA connection.
 */
#include "platform/mixer.h"

#include <map>

#ifdef KVT_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace kvt {
namespace {

struct MixerState {
  MixerFactory factory = nullptr;
  std::map<uint32_t, std::unique_ptr<MixerDevice>> open;
  uint32_t nextHandle = 1;
};
MixerState& st() {
  static MixerState s;
  return s;
}

#ifdef KVT_HAVE_ALSA
// ALSA writes its own complaints to stderr; the callers report failures.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaMixer final : public MixerDevice {
 public:
  ~AlsaMixer() override {
    if (mixer_) snd_mixer_close(mixer_);
  }
  bool open() {
    snd_lib_error_set_handler(quietAlsa);
    if (snd_mixer_open(&mixer_, 0) < 0) {
      // The destructor closes a non-null mixer_, so each failure path here clears it.
      mixer_ = nullptr;
      return false;
    }
    if (snd_mixer_attach(mixer_, "default") < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer_) < 0) {
      snd_mixer_close(mixer_);
      mixer_ = nullptr;
      return false;
    }
    return true;
  }
  bool FindSpeakerVolume(std::string& name) override {
    for (const char* n : {"Master", "PCM"}) {
      snd_mixer_selem_id_t* id = nullptr;
      if (snd_mixer_selem_id_malloc(&id) < 0) return false;
      snd_mixer_selem_id_set_index(id, 0);
      snd_mixer_selem_id_set_name(id, n);
      snd_mixer_elem_t* e = snd_mixer_find_selem(mixer_, id);
      snd_mixer_selem_id_free(id);
      long lo = 0, hi = 0;
      // A control with an empty range is passed over, since GetVolume divides by max_ - min_.
      if (e && snd_mixer_selem_has_playback_volume(e) &&
          snd_mixer_selem_get_playback_volume_range(e, &lo, &hi) == 0 && hi > lo) {
        elem_ = e;
        min_ = lo;
        max_ = hi;
        name = n;
        return true;
      }
    }
    return false;
  }
  bool GetVolume(uint32_t& value) override {
    if (!elem_) return false;
    // Changes made by others (a desktop volume applet) are taken in first;
    // a card that has gone away fails here.
    if (snd_mixer_handle_events(mixer_) < 0) return false;
    long v = 0;
    if (snd_mixer_selem_get_playback_volume(elem_, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0 &&
        snd_mixer_selem_get_playback_volume(elem_, SND_MIXER_SCHN_MONO, &v) < 0)
      return false;
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    long long range = max_ - min_;
    // Half the range is added to round to the nearest value: with a range of 0 to 87, level 44
    // gives 33144, and SetVolume turns 33144 back into 44.
    value = static_cast<uint32_t>(((v - min_) * 65535LL + range / 2) / range);
    return true;
  }
  bool SetVolume(uint32_t value) override {
    if (!elem_ || value > kMixerMaxValue) return false;
    long long range = max_ - min_;
    long v = static_cast<long>(min_ + (value * range + 32767) / 65535);
    if (snd_mixer_selem_set_playback_volume_all(elem_, v) < 0) return false;
    return true;
  }

 private:
  snd_mixer_t* mixer_ = nullptr;
  snd_mixer_elem_t* elem_ = nullptr;
  long min_ = 0, max_ = 0;
};
#endif

}  // namespace

std::unique_ptr<MixerDevice> OpenSystemMixer() {
#ifdef KVT_HAVE_ALSA
  auto m = std::make_unique<AlsaMixer>();
  if (m->open()) return m;
#endif
  return nullptr;
}

void SetMixerFactoryForTest(MixerFactory factory) { st().factory = factory; }

uint32_t mixerOpen(uint32_t& handle) {
  handle = 0;
  MixerState& s = st();
  std::unique_ptr<MixerDevice> dev = s.factory ? s.factory() : OpenSystemMixer();
  if (!dev) return MMSYSERR_BADDEVICEID;
  uint32_t h = s.nextHandle++;
  // After 4294967295 the counter wraps to 0, which means no handle, so it starts again at 1.
  if (s.nextHandle == 0) s.nextHandle = 1;
  s.open[h] = std::move(dev);
  handle = h;
  return MMSYSERR_NOERROR;
}

uint32_t mixerClose(uint32_t handle) {
  return st().open.erase(handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

// The pointer is borrowed and stays valid until mixerClose or ResetMixers destroys the device.
MixerDevice* MixerFromHandle(uint32_t handle) {
  auto it = st().open.find(handle);
  return it == st().open.end() ? nullptr : it->second.get();
}

// Also removes a test factory, so a test has to install its fake again afterwards. Numbering
// restarts too, so an old handle number may come to name a new device.
void ResetMixers() {
  MixerState& s = st();
  s.open.clear();
  s.factory = nullptr;
  s.nextHandle = 1;
}

}  // namespace kvt
