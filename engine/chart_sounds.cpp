/*
 * Loads chart sounds into buffers by id 0..255, plays them and keeps a list of those still
 * sounding. A play request first enters the id in that list, then loads the sound if it is not
 * ready, then restarts its buffer from the beginning. Loading goes through a byte budget and a
 * record of failed files, both kept in chartsounds with the buffers. The chart supplies the file
 * names and loaded flags, while system sounds are played straight from the sound device and join
 * neither list nor budget.
 */
#include "engine/chart_sounds.h"

#include <algorithm>
#include <cstdio>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numfmt.h"
#include "engine/common/numbers.h"
#include "engine/common/records.h"
#include "engine/play_state.h"
#include "engine/common/screen_state.h"
#include "media/sound_device.h"
#include "media/sound_files.h"
#include "platform/clock.h"

namespace kvt {

ChartSounds chartsounds;

namespace {

// Logged when a load failed without leaving an error code.
constexpr int32_t E_FAIL_CODE = static_cast<int32_t>(0x80004005u);

bool ValidId(int32_t id) { return id >= 0 && id <= 255; }

// The course stage whose tables are in use, or -1 when the stage number
// does not name a stage the tables hold.
int32_t CourseStageIndex() {
  // The course tables are empty until first use, so even stage 0 gives -1 before then.
  const int32_t s = chart.CourseStage;
  if (s < 0 || s >= static_cast<int32_t>(chart.CourseWavPath.size()) ||
      s >= static_cast<int32_t>(chart.CourseWavLoaded.size()))
    return -1;
  return s;
}

// The leading bracket closes the "Err[" that LoadWav writes before the number. The id indexes
// WavPath, so it must already be in range.
std::string ErrorName(int32_t err, int32_t id) {
  switch (static_cast<uint32_t>(err)) {
    case 0x8878000Au: return "]: DSERR_ALLOCATED";
    case 0x88780064u: return "]: DSERR_BADFORMAT";
    case 0x80070057u: return "]: DSERR_INVALIDPARAM";
    case 7u: return "]: DSERR_OUTOFMEMORY";
    case 0x887800AAu: return "]: DSERR_UNINITIALIZED";
    case 0x80004001u: return "]: DSERR_UNSUPPORTED";
    default: return "]: other error : " + chart.WavPath[static_cast<size_t>(id)];
  }
}


// The chart reset empties the list by setting the count to 0; the entries
// past the count are no longer part of it.
void SyncPlayingList() {
  // Add, remove and expire call this first, so that ids left over from before a reset are neither
  // found nor expired. A count larger than the list is cut to the list's size.
  auto& cs = chartsounds;
  const int32_t n = std::clamp<int32_t>(cs.PlayingSoundCount, 0, static_cast<int32_t>(cs.PlayingSounds.size()));
  cs.PlayingSounds.resize(static_cast<size_t>(n));
  cs.PlayingSoundCount = n;
}

// Volume for a sound started now: sounds started during an end fade come in
// already faded. Values outside -10000..0 are left for the buffer to refuse.
int64_t TransitionVolume(uint32_t now) {
  // Zero or negative once the transition has begun. Closing the shutter, 100 ms in gives -5000 and
  // 200 ms gives -10000. After a failure the first second gives values above 0, 1500 ms in gives
  // -2500, and -10000 is reached at 3000 ms.
  const int64_t since = static_cast<int64_t>(play.TransitionStart) - static_cast<int32_t>(now);
  switch (play.TransitionState) {
    case TRANS_SHUTTER_CLOSE: return since * 50;
    case TRANS_FAILED: return (since + 1000) * 5;
    default: return -500;
  }
}

}  // namespace

// Walks the normal and the course buffers anew on each call, so no running total has to be kept in
// step when a buffer is released. Empty slots add nothing.
uint64_t ChartSoundBytes() {
  const auto& cs = chartsounds;
  uint64_t total = 0;
  // Every slot has a buffer of its own.
  auto add = [&](const SoundBufferPtr& b) {
    if (b) total += HeldSampleBytes(b->Format(), b->BufferBytes());
  };
  for (const SoundBufferPtr& b : cs.WavBuffer) add(b);
  for (const auto& stage : cs.CourseWavBuffer)
    for (const SoundBufferPtr& b : stage) add(b);
  return total;
}

SoundBufferPtr CreateChartSound(std::string& path, SoundBufferDesc& desc, WaveFormat& format) {
  auto& failed = chartsounds.FailedFiles;
  // A file that failed before is not opened again; its old error code is put back so the caller
  // reports the same cause.
  if (auto it = failed.find(path); it != failed.end()) {
    soundfiles.LastError = it->second;
    return nullptr;
  }
  // The loader may change path to a sibling file's name, so the failure is recorded under the name
  // that was asked for, the one the lookup above uses.
  const std::string asked = path;
  const uint64_t held = ChartSoundBytes();
  const uint64_t budget = chartsounds.BudgetBytes;
  // This refusal is not recorded as a failed file, because the same sound may fit once other
  // buffers are released. It also keeps the unsigned budget - held below from wrapping.
  if (held >= budget) {
    soundfiles.LastError = DSERR_OUTOFMEMORY;
    DebugLog("> sound skipped: " + GetFileName(path) + ": the chart's sounds already hold " +
             std::to_string(held >> 20) + " MiB");
    return nullptr;
  }
  SoundBufferPtr b = CreateSndBuf(path, desc, format, budget - held);
  if (!b) {
    DebugLog("> sound not loaded: " + GetFileName(path) + ": " + soundfiles.LastReason);
    failed[asked] = soundfiles.LastError;
  }
  return b;
}

// Brings one slot in line with the path the chart now names, loading only when that path differs
// from the one the slot was last filled for. Id 0 is never loaded.
void LoadWav(int32_t wavId) {
  if (wavId <= 0 || wavId > 255) return;
  const size_t id = static_cast<size_t>(wavId);
  auto& cs = chartsounds;
  const uint32_t t0 = timeGetTime();
  const bool course = options.CourseMode && screenstate.ScreenMode == 3;
  std::string wanted;
  if (course) {
    const int32_t s = CourseStageIndex();
    if (s < 0) return;
    // Set before the load is tried, so PlayWav does not ask again for a course sound that failed.
    chart.CourseWavLoaded[static_cast<size_t>(s)][id] = true;
    wanted = chart.CourseWavPath[static_cast<size_t>(s)][id];
  } else {
    wanted = chart.WavPath[id];
  }

  if (wanted == cs.WavLoadedPath[id]) {
    DebugLog(std::string(course ? "loadwav2: " : "loadwav: ") + std::to_string(wavId) + " > cancelled");
  } else {
    DebugLog("loadwav: " + std::to_string(wavId), 1);
    // Released before the new sound is created, since ChartSoundBytes would otherwise count the
    // old one against the budget.
    cs.WavBuffer[id].reset();
    // A copy: the slot stays keyed by the name the chart asked for, so a
    // sound found under its mp3/wav sibling is not reloaded on every read.
    std::string path = wanted;
    SoundBufferDesc desc;
    WaveFormat format;
    cs.WavBuffer[id] = CreateChartSound(path, desc, format);
    // Stored on failure too, so the next request for the same path takes the cancelled branch
    // instead of loading again.
    cs.WavLoadedPath[id] = wanted;
    const std::string elapsed = std::to_string(timeGetTime() - t0);
    if (!cs.WavBuffer[id]) {
      const int32_t err = soundfiles.LastError ? soundfiles.LastError : E_FAIL_CODE;
      DebugLog("> Err[" + std::to_string(err) + ErrorName(err, wavId));
      DebugLog("> complete in " + elapsed + " ms", -1);
      return;
    }
    ShowMessage("WAV LOAD: " + HexText(wavId) + " (in " + elapsed + "ms)");
    // Read while the buffer is fresh. The speed factor below is applied to this base each time, so
    // repeated calls do not multiply it up.
    cs.WavBaseFrequency[id] = cs.WavBuffer[id]->GetFrequency();
    DebugLog("> complete in " + elapsed + " ms", -1);
    const WaveFormat& f = cs.WavBuffer[id]->Format();
    const double bytes = desc.BufferBytes;
    // For example, 88200 bytes at 176400 bytes per second last 500 ms. ExpirePlayingSounds relies
    // on this length.
    if (format.AvgBytesPerSec > 0) {
      cs.WavLengthMs[id] = static_cast<float>(bytes / format.AvgBytesPerSec * 1000.0);
    } else {
      // A header without a byte rate: the length from the frames instead.
      const double frameBytes = static_cast<double>(f.Channels) * (f.BitsPerSample / 8);
      cs.WavLengthMs[id] =
          frameBytes > 0 && f.SamplesPerSec > 0 ? static_cast<float>(bytes / frameBytes / f.SamplesPerSec * 1000.0) : 0.0f;
    }
  }

  // Also reached when the path was unchanged, which marks a kept sound as loaded again for the
  // current chart.
  chart.WavLoaded[id] = 255;
  if (SoundBuffer* b = cs.WavBuffer[id].get()) {
    b->SetFrequency(iround(static_cast<double>(cs.WavBaseFrequency[id]) * settings.RealHiSpeed));
    b->SetCurrentPosition(0);
    b->SetVolume(0);
  }
}

void PlayWav(int32_t wavId) {
  if (!ValidId(wavId)) return;
  const size_t id = static_cast<size_t>(wavId);
  auto& cs = chartsounds;
  // Listed before the buffer is looked up, so an id without a sound is in the list too until it
  // expires.
  AddPlayingSound(wavId);

  const bool course = options.CourseMode;
  const int32_t stage = CourseStageIndex();
  if (course) {
    if (stage >= 0 && !chart.CourseWavLoaded[static_cast<size_t>(stage)][id]) LoadWav(wavId);
  } else if (!(chart.WavLoaded[id] != 0 && cs.WavBuffer[id])) {
    LoadWav(wavId);
  }

  SoundBuffer* b = nullptr;
  // With CourseLoadMode 2 the sound comes from the stage's own buffers, except during a preview. A
  // stage outside them leaves b null and nothing is heard.
  if (!options.PreviewLoad && course && settings.CourseLoadMode == 2) {
    const int32_t s = chart.CourseStage;
    if (s >= 0 && s < static_cast<int32_t>(cs.CourseWavBuffer.size()))
      b = cs.CourseWavBuffer[static_cast<size_t>(s)][id].get();
  } else {
    b = cs.WavBuffer[id].get();
  }
  if (!b) return;

  const int64_t volume = TransitionVolume(timeGetTime());
  // The buffer refuses a volume outside -10000..0 and keeps the one it had.
  if (volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX) b->SetVolume(static_cast<int32_t>(volume));
  // Play on a buffer that is already running would just let it run on, so a repeated note is
  // stopped and rewound first.
  b->Stop();
  b->SetCurrentPosition(0);
  b->Play(0);
}

void AddPlayingSound(int32_t wavId) {
  if (!ValidId(wavId)) return;
  auto& cs = chartsounds;
  SyncPlayingList();
  auto it = std::find(cs.PlayingSounds.begin(), cs.PlayingSounds.end(), wavId);
  // An id is listed once. Playing it again moves it to the end and renews its start time, so the
  // list stays in order of latest start.
  if (it != cs.PlayingSounds.end()) cs.PlayingSounds.erase(it);
  cs.PlayingSounds.push_back(wavId);
  cs.PlayingSoundStart[static_cast<size_t>(wavId)] = static_cast<int32_t>(timeGetTime());
  cs.PlayingSoundCount = static_cast<int32_t>(cs.PlayingSounds.size());
}

void RemovePlayingSound(int32_t wavId) {
  if (!ValidId(wavId)) return;
  auto& cs = chartsounds;
  SyncPlayingList();
  auto it = std::find(cs.PlayingSounds.begin(), cs.PlayingSounds.end(), wavId);
  if (it == cs.PlayingSounds.end()) return;
  cs.PlayingSounds.erase(it);
  cs.PlayingSoundStart[static_cast<size_t>(wavId)] = 0;
  cs.PlayingSoundCount = static_cast<int32_t>(cs.PlayingSounds.size());
}

void ExpirePlayingSounds() {
  auto& cs = chartsounds;
  SyncPlayingList();
  const double now = static_cast<int32_t>(timeGetTime());
  // Collected first, because RemovePlayingSound erases from the very list this loop walks and
  // would invalidate its iterator.
  std::vector<int32_t> ended;
  for (int32_t id : cs.PlayingSounds) {
    const size_t i = static_cast<size_t>(id);
    // A sound started at 1000 with a length of 500 ms is still listed at 1500 and goes at 1501.
    if (static_cast<double>(cs.PlayingSoundStart[i]) + cs.WavLengthMs[i] < now) ended.push_back(id);
  }
  for (int32_t id : ended) RemovePlayingSound(id);
}

// A looping sound runs until StopSystemSound is called for its id. An unknown id or an empty slot
// is ignored.
void PlaySystemSound(int32_t id, bool looping) {
  if (id < 0 || id >= SYSTEM_SOUND_COUNT) return;
  SoundBuffer* b = sounddevice.SystemSound[static_cast<size_t>(id)].get();
  if (!b) return;
  b->Stop();
  b->SetCurrentPosition(0);
  b->Play(looping ? DSBPLAY_LOOPING : 0);
}

void StopSystemSound(int32_t id) {
  if (id < 0 || id >= SYSTEM_SOUND_COUNT) return;
  if (SoundBuffer* b = sounddevice.SystemSound[static_cast<size_t>(id)].get()) b->Stop();
}

}  // namespace kvt
