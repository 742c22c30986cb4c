// The sixteen system sounds, synthesised. Each fits where it plays: a tick
// for the list cursor, a loop of music for the select screen, a chime for a
// decision, a jingle for the play start, and so on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/datagen/datagen.h"
#include "tools/datagen/synth.h"

namespace kvt::datagen {
namespace {

// Renders f(t) (t in seconds from `start`) for `length` seconds into the track.
void Render(Track& tr, double start, double length, float pan, bool wrap, const std::function<double(double)>& f,
            float gain = 1.0f) {
  const int64_t first = std::llround(start * kRate);
  const int64_t n = std::llround(length * kRate);
  for (int64_t i = 0; i < n; ++i) tr.Add(first + i, static_cast<float>(f(static_cast<double>(i) / kRate) * gain), pan, wrap);
}

// A struck bell: inharmonic partials that die away at different rates.
std::function<double(double)> Bell(double hz, double tau) {
  return [=](double t) {
    return Pluck(t, 0.002, tau) * (Sine(hz * t) + 0.45 * Sine(2.76 * hz * t) * std::exp(-t / (tau * 0.3)) +
                                    0.2 * Sine(5.4 * hz * t) * std::exp(-t / (tau * 0.1)));
  };
}

// A brass-like tone: a saw through a low-pass that opens with the note.
std::function<double(double)> Brass(double hz, double hold) {
  auto lp = std::make_shared<LowPass>();
  auto lp2 = std::make_shared<LowPass>();
  return [=](double t) {
    const double env = Adsr(t, 0.03, 0.15, 0.7, hold, 0.12);
    const double vib = 1 + 0.004 * Sine(5.5 * t) * std::min(1.0, t / 0.3);
    const double x = Saw(hz * vib * t) + 0.5 * Saw(hz * 1.003 * t);
    return lp2->Run(lp->Run(x, 400 + 3200 * env), 400 + 3200 * env) * env;
  };
}

// One-shot sounds open and close with a short ramp so they never click.
void FadeEdges(Track& tr) {
  const int64_t n = tr.Frames();
  const int64_t in = std::min<int64_t>(n / 4, kRate / 2000), out = std::min<int64_t>(n / 4, kRate / 100);
  for (int64_t i = 0; i < n; ++i) {
    double g = 1;
    if (i < in) g = static_cast<double>(i) / in;
    if (i >= n - out) g = std::min(g, static_cast<double>(n - 1 - i) / out);
    for (int c = 0; c < tr.channels; ++c) tr.samples[static_cast<size_t>(i * tr.channels + c)] *= static_cast<float>(g);
  }
}

void Save(const std::string& dir, const char* name, Track& tr, float peak, bool loop = false) {
  if (!loop) FadeEdges(tr);
  tr.Normalize(peak);
  const std::string path = dir + "/" + name;
  if (!WriteWav(path, tr)) std::fprintf(stderr, "kvt_datagen: cannot write %s\n", path.c_str());
}

// Cursor moved: a short bright tick.
void CursorTick(const std::string& dir) {
  Track tr(1, 0.045);
  Render(tr, 0, 0.045, 0, false, [](double t) {
    return Pluck(t, 0.0005, 0.007) * (0.6 * Square(1760 * t) + 0.4 * Sine(3520 * t));
  });
  Save(dir, "sngchg.wav", tr, 0.45f);
}

// Select-screen music: eight bars at 125 BPM (15.36 s) that loop without a
// seam; every tail wraps round to the start.
void SelectLoop(const std::string& dir) {
  const double beat = 60.0 / 125;
  const int bars = 8;
  Track tr(2, bars * 4 * beat);
  // Fmaj7, G6, Em7, Am7 twice; the last bar turns to Gsus to lead back.
  const std::vector<std::vector<int>> chords = {{53, 57, 60, 64}, {55, 59, 62, 64}, {52, 55, 59, 62},
                                                {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 64},
                                                {52, 55, 59, 62}, {55, 60, 62, 67}};
  const int roots[] = {41, 43, 40, 45, 41, 43, 40, 43};
  for (int bar = 0; bar < bars; ++bar) {
    const double t0 = bar * 4 * beat;
    const auto& ch = chords[static_cast<size_t>(bar)];
    // Pad: two slightly detuned triangles per note, one each side.
    for (size_t k = 0; k < ch.size(); ++k) {
      const double hz = NoteHz(ch[k]);
      for (int side = 0; side < 2; ++side) {
        const double d = side ? 1.0015 : 0.9985;
        Render(tr, t0, 4 * beat + 1.2, side ? 0.6f : -0.6f, true, [=](double t) {
          return Adsr(t, 0.35, 0.8, 0.7, 4 * beat, 0.35) * (Triangle(hz * d * t) + 0.3 * Sine(2 * hz * d * t));
        }, 0.035f);
      }
    }
    // Arpeggio in sixteenths an octave up.
    const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 3, 0, 2, 1, 3, 2, 3, 1, 2};
    for (int s = 0; s < 16; ++s) {
      const double hz = NoteHz(ch[static_cast<size_t>(pattern[s])] + 12);
      const float pan = s % 2 ? 0.35f : -0.35f;
      Render(tr, t0 + s * beat / 4, 0.5, pan, true, [=](double t) {
        return Pluck(t, 0.003, 0.11) * (Sine(hz * t) + 0.25 * Sine(2 * hz * t) + 0.08 * Sine(3 * hz * t));
      }, s % 4 == 0 ? 0.11f : 0.075f);
    }
    // Bass on 1, the and of 2, 3 and 4.
    const double bassBeats[] = {0, 1.5, 2, 3, 3.5};
    for (double b : bassBeats) {
      const double hz = NoteHz(roots[bar]);
      auto lp = std::make_shared<LowPass>();
      Render(tr, t0 + b * beat, 0.6, 0, true, [=](double t) {
        const double env = Adsr(t, 0.005, 0.15, 0.5, beat * 0.45, 0.06);
        return env * (Sine(hz * t) + 0.35 * lp->Run(Square(hz * t), 700));
      }, 0.22f);
    }
    // Drums: kick on 1 and 3 (and the and of 3 in even bars), clap on 2
    // and 4, hats on the off-beats.
    std::vector<double> kicks = {0, 2};
    if (bar % 2) kicks.push_back(2.5);
    for (double k : kicks) {
      Render(tr, t0 + k * beat, 0.35, 0, true, [](double t) {
        const double phase = 45 * t + (110 - 45) * 0.03 * (1 - std::exp(-t / 0.03));
        return Pluck(t, 0.001, 0.13) * Sine(phase);
      }, 0.42f);
    }
    for (double c : {1.0, 3.0}) {
      auto noise = std::make_shared<Noise>(static_cast<uint32_t>(bar * 31 + static_cast<int>(c) + 7));
      auto bp = std::make_shared<BandPass>();
      Render(tr, t0 + c * beat, 0.3, 0.1f, true, [=](double t) {
        return Pluck(t, 0.001, 0.07) * (bp->Run(noise->Next(), 1700, 1.2) * 1.6 + 0.3 * Sine(190 * t) * std::exp(-t / 0.03));
      }, 0.16f);
    }
    for (int h = 0; h < 4; ++h) {
      auto noise = std::make_shared<Noise>(static_cast<uint32_t>(bar * 97 + h + 3));
      auto lp = std::make_shared<LowPass>();
      Render(tr, t0 + (h + 0.5) * beat, 0.12, h % 2 ? 0.4f : -0.4f, true, [=](double t) {
        const double x = noise->Next();
        return Pluck(t, 0.0005, 0.025) * (x - lp->Run(x, 6000));
      }, 0.09f);
    }
  }
  // Ping-pong echo taken round the loop, so the seam stays clean.
  const int64_t n = tr.Frames();
  const int64_t d = std::llround(beat * 0.75 * kRate);
  std::vector<float> dry = tr.samples;
  for (int64_t i = 0; i < n; ++i) {
    auto at = [&](int64_t j, int c) { return dry[static_cast<size_t>((((j % n) + n) % n) * 2 + c)]; };
    tr.samples[static_cast<size_t>(i * 2)] += 0.22f * at(i - d, 1) + 0.1f * at(i - 3 * d, 1);
    tr.samples[static_cast<size_t>(i * 2 + 1)] += 0.22f * at(i - 2 * d, 0) + 0.1f * at(i - 4 * d, 0);
  }
  Save(dir, "select.wav", tr, 0.6f, true);
}

// A chart or course decided: two bell strokes a fifth apart.
void DecideChime(const std::string& dir) {
  Track tr(2, 1.2);
  Render(tr, 0, 1.2, -0.2f, false, Bell(NoteHz(88), 0.45), 0.6f);
  Render(tr, 0.09, 1.1, 0.2f, false, Bell(NoteHz(95), 0.4), 0.5f);
  Save(dir, "sngdecide.wav", tr, 0.6f);
}

// Play start: a rising arpeggio into a held chord.
void ReadyJingle(const std::string& dir) {
  Track tr(2, 1.7);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const double hz = NoteHz(notes[i]);
    auto lp = std::make_shared<LowPass>();
    Render(tr, i * 0.1, 0.5, -0.3f + 0.2f * i, false, [=](double t) {
      return Pluck(t, 0.002, 0.14) * lp->Run(Square(hz * t, 0.25), 2500);
    }, 0.35f);
  }
  for (int i = 0; i < 4; ++i) {
    const double hz = NoteHz(notes[i]);
    auto lp = std::make_shared<LowPass>();
    Render(tr, 0.45, 1.25, -0.45f + 0.3f * i, false, [=](double t) {
      const double env = Adsr(t, 0.01, 0.3, 0.55, 0.6, 0.2);
      return env * lp->Run(Square(hz * t, 0.3) + 0.5 * Triangle(2 * hz * t), 1800);
    }, 0.2f);
  }
  Save(dir, "ready.wav", tr, 0.6f);
}

// Screen transition: filtered noise swept up and down and across.
void FadeWhoosh(const std::string& dir) {
  const double len = 0.9;
  Track tr(2, len);
  Noise noise(12345);
  BandPass bp;
  for (int64_t i = 0; i < tr.Frames(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / len;
    const double env = std::pow(std::sin(kPi * u), 1.5);
    const double centre = 300 + 2700 * std::sin(kPi * std::min(1.0, u * 1.2));
    const double v = bp.Run(noise.Next(), centre, 0.9) * env;
    tr.Add(i, static_cast<float>(v), static_cast<float>(-0.8 + 1.6 * u));
  }
  Save(dir, "fade.wav", tr, 0.5f);
}

// The class announcements: a sung "ah" through two formants, higher and
// rising for the better classes, lower and falling for the weaker ones.
void ClassStinger(const std::string& dir, const char* name, double note, double glide) {
  const double len = 0.65;
  Track tr(1, len);
  BandPass f1, f2, f3;
  double phase = 0;
  for (int64_t i = 0; i < tr.Frames(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = NoteHz(note + glide * std::min(1.0, t / 0.25)) * (1 + 0.01 * Sine(5.8 * t) * std::min(1.0, t / 0.2));
    phase += hz / kRate;
    const double src = Saw(phase);
    const double v = f1.Run(src, 800, 6) + 0.6 * f2.Run(src, 1250, 7) + 0.25 * f3.Run(src, 2600, 8);
    tr.Add(i, static_cast<float>(v * Adsr(t, 0.03, 0.2, 0.8, len - 0.2, 0.06)));
  }
  Save(dir, name, tr, 0.55f);
}

// Back on the select screen: a sweep up into a bell.
void SelectStart(const std::string& dir) {
  Track tr(2, 0.9);
  double phase = 0;
  for (int64_t i = 0; i < std::llround(0.25 * kRate); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += (400 + 800 * (t / 0.25) * (t / 0.25)) / kRate;
    tr.Add(i, static_cast<float>(0.3 * Sine(phase) * std::sin(kPi * t / 0.25)), static_cast<float>(-0.5 + 4 * t));
  }
  Render(tr, 0.22, 0.68, 0.3f, false, Bell(NoteHz(91), 0.3), 0.5f);
  Save(dir, "selstart.wav", tr, 0.55f);
}

// Stage cleared: a brass fanfare ending on a held major chord.
void ClearFanfare(const std::string& dir) {
  Track tr(2, 2.6);
  struct N {
    double at, hold;
    int note;
    float pan;
  } lead[] = {{0.0, 0.08, 67, 0}, {0.13, 0.08, 67, 0}, {0.26, 0.08, 67, 0}, {0.39, 0.3, 72, 0}};
  for (const N& n : lead) Render(tr, n.at, n.hold + 0.3, n.pan, false, Brass(NoteHz(n.note), n.hold), 0.35f);
  const int chord[] = {60, 64, 67, 72};
  for (int i = 0; i < 4; ++i)
    Render(tr, 0.75, 1.85, -0.45f + 0.3f * i, false, Brass(NoteHz(chord[i]), 1.3), 0.22f);
  Render(tr, 0.75, 1.8, 0, false, [](double t) { return Pluck(t, 0.001, 0.5) * Sine(NoteHz(36) * t); }, 0.4f);
  Save(dir, "res_clear.wav", tr, 0.65f);
}

// Stage failed: four falling steps, the last one wavering.
void FailFall(const std::string& dir) {
  Track tr(2, 2.2);
  const int notes[] = {64, 63, 62, 61};
  for (int i = 0; i < 4; ++i) {
    const double hold = i == 3 ? 0.9 : 0.25;
    const double hz = NoteHz(notes[i] - 12);
    auto lp = std::make_shared<LowPass>();
    const bool last = i == 3;
    Render(tr, i * 0.36, hold + 0.4, 0, false, [=](double t) {
      const double vib = last ? 1 + 0.02 * Sine(6 * t) * std::min(1.0, t / 0.2) : 1.0;
      const double env = Adsr(t, 0.03, 0.2, 0.75, hold, 0.15);
      return env * lp->Run(Saw(hz * vib * t) + 0.4 * Square(hz * 0.5 * vib * t), 900 + 600 * env);
    }, 0.4f);
  }
  Save(dir, "res_fail.wav", tr, 0.6f);
}

// Option keys and the result count-up, which plays it looped: one tick and
// a short rest, so the loop ticks about 22 times a second.
void PointsTick(const std::string& dir) {
  Track tr(1, 0.045);
  Render(tr, 0, 0.012, 0, false, [](double t) {
    return Pluck(t, 0.0003, 0.0025) * (Triangle(2400 * t) + 0.3 * Sine(4800 * t));
  });
  Save(dir, "ptscount.wav", tr, 0.4f);
}

}  // namespace

void GenerateSystemSounds(const std::string& kvtfiles) {
  const std::string dir = kvtfiles + "/wav";
  CursorTick(dir);
  SelectLoop(dir);
  DecideChime(dir);
  ReadyJingle(dir);
  FadeWhoosh(dir);
  // SS, S, A, B, C, D, E: from a high rising call to a low falling one.
  ClassStinger(dir, "class_ss.wav", 69, 5);
  ClassStinger(dir, "class_s.wav", 67, 4);
  ClassStinger(dir, "class_a.wav", 65, 3);
  ClassStinger(dir, "class_b.wav", 62, 0);
  ClassStinger(dir, "class_c.wav", 60, 0);
  ClassStinger(dir, "class_d.wav", 57, -2);
  ClassStinger(dir, "class_e.wav", 55, -4);
  SelectStart(dir);
  ClearFanfare(dir);
  FailFall(dir);
  PointsTick(dir);
}

}  // namespace kvt::datagen
