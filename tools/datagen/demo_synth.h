// A small synthesiser for the demo songs: drums, basses, leads, keys, pads
// and effects, each rendered as one short sound from oscillators, noise,
// envelopes and filters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt::datagen {

enum class Voice {
  Kick, Snare, Clap, HatClosed, HatOpen, Crash, Tom, Shaker, Sticks,
  Bass, SubBass, Lead, Pluck, Bell, EPiano, Pad, Stab, Organ,
  Riser, Scratch, Impact, Zap
};

// One sound to render. notes are MIDI note numbers (69 = A4 = 440 Hz); a
// chord has several. ms is the gate: how long the note is held before its
// release. variant picks a flavour of the voice.
struct SoundSpec {
  Voice voice = Voice::Kick;
  std::vector<int> notes;
  int ms = 0;
  float gain = 1.0f;
  int variant = 0;
  // When set, a pad ducks on every beat of this length, under the kick.
  int beatMs = 0;
};

struct Audio {
  int channels = 1;
  std::vector<float> data;  // interleaved when stereo
  size_t Frames() const { return channels > 0 ? data.size() / static_cast<size_t>(channels) : 0; }
};

Audio Render(const SoundSpec& spec);

}  // namespace kvt::datagen
