/*
 * Oscillators, envelopes and NoteHz are pure functions of phase, time or note, while Noise and the
 * two filters carry state between calls, so a filter needs one Run per sample, in time order.
 * Track::Add sums the resulting values into a buffer, Normalize rescales the finished mix, and
 * WriteWav clips what still lies outside -1..1 as it converts to 16 bits.
 */
#include "tools/datagen/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvt::datagen {

Track::Track(int ch, double seconds) : channels(ch) {
  // At least one frame, so the modulo in Add never divides by zero.
  const int64_t frames = std::max<int64_t>(1, std::llround(seconds * kRate));
  samples.assign(static_cast<size_t>(frames * channels), 0.0f);
}

void Track::Add(int64_t frame, float v, float pan, bool wrap) {
  const int64_t n = Frames();
  // The second modulo handles negative frames: with n = 100, -1 becomes 99 and 250 becomes 50.
  if (wrap) frame = ((frame % n) + n) % n;
  if (frame < 0 || frame >= n) return;
  if (channels == 1) {
    samples[static_cast<size_t>(frame)] += v;
    return;
  }
  // Constant-power pan.
  const double a = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4;
  // The factor sqrt(2) keeps a centred sound at v in both channels; a hard pan gives about 1.414 v
  // on one side.
  samples[static_cast<size_t>(frame * 2)] += static_cast<float>(v * std::cos(a) * std::sqrt(2.0));
  samples[static_cast<size_t>(frame * 2 + 1)] += static_cast<float>(v * std::sin(a) * std::sqrt(2.0));
}

void Track::Normalize(float peak) {
  float m = 0;
  for (float s : samples) m = std::max(m, std::fabs(s));
  // Silence stays as it is, which avoids dividing by zero.
  if (m <= 0) return;
  for (float& s : samples) s *= peak / m;
}

namespace {
void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
}  // namespace

bool WriteWav(const std::string& path, const Track& track) {
  const uint32_t ch = static_cast<uint32_t>(track.channels);
  const uint32_t dataBytes = static_cast<uint32_t>(track.samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, ch);
  Put32(out, kRate);
  Put32(out, kRate * ch * 2);
  Put16(out, ch * 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (float s : track.samples) {
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first so the file is closed even after a short write; it also reports errors from
  // flushing buffered data.
  return std::fclose(f) == 0 && ok;
}

double Sine(double phase) { return std::sin(2 * kPi * phase); }
double Square(double phase, double duty) { return phase - std::floor(phase) < duty ? 1.0 : -1.0; }
double Saw(double phase) { return 2 * (phase - std::floor(phase)) - 1; }
double Triangle(double phase) { return 1 - 4 * std::fabs(phase - std::floor(phase) - 0.5); }

double Noise::Next() {
  // Xorshift never leaves zero, hence the constructor's replacement of a zero seed.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<double>(state) / 2147483648.0 - 1.0;
}

double Adsr(double t, double attack, double decay, double sustain, double hold, double release) {
  if (t < 0) return 0;
  auto level = [&](double u) {
    if (u < attack) return u / attack;
    return sustain + (1 - sustain) * std::exp(-(u - attack) / decay);
  };
  if (t < hold) return level(t);
  // Release starts from the level reached at hold, even mid-attack: attack 0.1 and hold 0.05 fade
  // from 0.5.
  return level(hold) * std::exp(-(t - hold) / release);
}

double Pluck(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

double LowPass::Run(double x, double cutoffHz) {
  const double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
  y += a * (x - y);
  return y;
}

double BandPass::Run(double x, double centreHz, double q) {
  // Capping the centre at 7350 Hz keeps f at or below 2 * sin(pi / 6) = 1.
  const double f = 2 * std::sin(kPi * std::min(centreHz, kRate / 6.0) / kRate);
  const double high = x - low - band / q;
  band += f * high;
  low += f * band;
  return band;
}

double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace kvt::datagen
