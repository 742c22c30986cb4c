// Small synthesis kit for the generated sounds (system sounds, demo songs):
// a float sample track, oscillators, envelopes, filters and a WAV writer.
// Everything is deterministic: the same build makes the same files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt::datagen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Interleaved float samples, nominally -1..1.
struct Track {
  int channels = 1;
  std::vector<float> samples;

  Track(int channels, double seconds);
  int Frames() const { return static_cast<int>(samples.size()) / channels; }
  // Adds a mono sample at a frame with a pan of -1 (left) .. 1 (right).
  // With wrap set, frames past the end come in again at the start (loops).
  void Add(int64_t frame, float v, float pan = 0.0f, bool wrap = false);
  // Scales so the loudest sample is `peak`.
  void Normalize(float peak);
};

// Writes 16-bit PCM at kRate; false when the file cannot be written.
bool WriteWav(const std::string& path, const Track& track);

// Oscillators over a phase in cycles.
double Sine(double phase);
double Square(double phase, double duty = 0.5);
double Saw(double phase);
double Triangle(double phase);

// A repeatable white-noise source.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed = 1) : state(seed ? seed : 1) {}
  double Next();  // -1..1
};

// Attack, exponential decay to a sustain level, release after `hold`
// seconds; t in seconds from the note's start.
double Adsr(double t, double attack, double decay, double sustain, double hold, double release);
// exp(-t / tau) after a linear attack.
double Pluck(double t, double attack, double tau);

// A one-pole low-pass and a state-variable band-pass.
struct LowPass {
  double y = 0;
  double Run(double x, double cutoffHz);
};
struct BandPass {
  double low = 0, band = 0;
  double Run(double x, double centreHz, double q);
};

// Frequency of a MIDI note number (69 = A 440 Hz).
double NoteHz(double note);

}  // namespace kvt::datagen
