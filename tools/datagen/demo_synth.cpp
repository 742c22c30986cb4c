/*
 * Synthesizes the instruments of the demo songs, turning one sound description into a mono buffer
 * of samples. Render passes the description to RenderVoice, which picks the function for its
 * voice. That function fixes the length, runs oscillators and noise through filters and envelopes
 * one sample at a time, and ends with Finish for fades, gain and soft limiting; Render then scales
 * the result. Oscillators and filters carry their state from sample to sample, so each sound
 * creates its own and runs them in order. They are local to the call, which lets WriteSounds
 * render on several threads.
 */
#include "tools/datagen/demo_synth.h"

#include "tools/datagen/synth.h"

#include <algorithm>
#include <cmath>

namespace kvt::datagen {

namespace {

// Must be a double: i / kSR with an integer i gives the time in seconds, where an integer rate
// would cut it to whole seconds.
constexpr double kSR = kRate;
constexpr double kTwoPi = 2.0 * kPi;

// Topology-preserving state-variable filter: low, band and high outputs.
struct Svf {
  // ic1 and ic2 are the filter's memory; the others on this line are coefficients worked out by
  // Set.
  double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
  double low = 0, band = 0, high = 0;
  // Changes the coefficients but keeps the memory, so a voice can sweep the cutoff while the sound
  // runs without restarting the filter.
  void Set(double fc, double q) {
    // The tangent below grows without limit towards half the sample rate, so the cutoff stops at
    // 0.45 of the rate.
    fc = std::clamp(fc, 10.0, kSR * 0.45);
    const double g = std::tan(kPi * fc / kSR);
    k = 1.0 / std::max(q, 0.05);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Advances the filter by one sample, so call it exactly once per sample. It returns the low
  // output; callers that want band or high ignore the result and read the field afterwards.
  double Run(double x) {
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
    return low;
  }
};

// Correction that rounds off a jump at phase 0, to reduce aliasing. t is the phase from 0 to 1 and
// dt its step per sample; only the samples within one step of the jump are changed. With dt =
// 0.01, t = 0 gives -1, t = 0.005 gives -0.25 and t = 0.995 gives 0.25.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Band-limited sawtooth.
struct Saw {
  double phase = 0;
  double Next(double freq) {
    // The cap at half a cycle per sample also means that one subtraction is enough to bring the
    // phase back below 1.
    const double dt = std::min(freq / kSR, 0.5);
    double v = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

// Band-limited square.
struct Square {
  double phase = 0;
  double Next(double freq) {
    const double dt = std::min(freq / kSR, 0.5);
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    // The square jumps up at phase 0 and down at phase 0.5. Shifting the phase by half a cycle
    // puts the second jump at 0, where PolyBlep can correct it with the opposite sign.
    double p2 = phase + 0.5;
    if (p2 >= 1.0) p2 -= 1.0;
    v -= PolyBlep(p2, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

// Adds up its phase step by step, so the frequency may change on each call without a jump in the
// wave. The sweeps of the kick, tom and impact depend on this.
struct Sine {
  double phase = 0;
  double Next(double freq) {
    double v = std::sin(kTwoPi * phase);
    phase += freq / kSR;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

// The kit's envelope, with a release that is all but silent after rel
// seconds (the sound ends there).
double Env(double t, double gate, double att, double dec, double sus, double rel) {
  // The lower limits keep the decay and release times above zero.
  return datagen::Adsr(t, att, std::max(dec, 1e-4), sus, gate, std::max(rel, 1e-4) / 4.0);
}

// A negative length becomes 0 frames; cast directly, it would not give a usable size.
size_t Frames(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kSR); }

// Short fades at both ends keep sounds from clicking when they start or
// are cut.
void Finish(Audio& a, float gain) {
  const size_t n = a.Frames();
  // The fades shrink to the length of the sound when it is shorter than 44 or 220 frames.
  const size_t fin = std::min<size_t>(n, 44);
  const size_t fout = std::min<size_t>(n, 220);
  for (size_t i = 0; i < n; ++i) {
    double g = gain;
    // The first frame is silent, and frame 22 of 44 has half the gain.
    if (i < fin) g *= static_cast<double>(i) / fin;
    if (i + fout > n) g *= static_cast<double>(n - i) / fout;
    for (int c = 0; c < a.channels; ++c) {
      float& v = a.data[i * a.channels + c];
      // Soft limiter: quiet samples pass almost unchanged, and none can exceed 1 / 1.1, about
      // 0.91. The gain is applied before it, so a higher gain also means more saturation.
      v = static_cast<float>(std::tanh(v * g * 1.1) / 1.1);
    }
  }
}

Audio Mono(size_t n) {
  Audio a;
  a.channels = 1;
  a.data.assign(n, 0.0f);
  return a;
}

// Frequency ratio for an interval in cents: 1200 gives 2, an octave, and 7 gives about 1.004.
double Cents(double c) { return std::pow(2.0, c / 1200.0); }

// Six detuned squares at inharmonic ratios: the metallic body of hats and
// cymbals.
struct Metal {
  // Each square keeps its own phase, so one Metal has to serve the whole sound.
  Square sq[6];
  double Next(double base) {
    static const double ratios[6] = {1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637};
    double v = 0;
    for (int i = 0; i < 6; ++i) v += sq[i].Next(base * ratios[i]);
    return v / 6.0;
  }
};

Audio Kick(const SoundSpec& s) {
  const double len = 0.42;
  Audio a = Mono(Frames(len));
  Sine osc;
  Noise nz(11);
  Svf hp;
  hp.Set(3000, 0.7);
  const double f0 = s.variant == 1 ? 52.0 : 46.0;
  const double sweep = s.variant == 1 ? 170.0 : 125.0;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    // The pitch drops fast from f0 + sweep to f0: from 171 to 46 Hz, or from 222 to 52 Hz for
    // variant 1.
    const double f = f0 + sweep * std::exp(-t / 0.028);
    double body = osc.Next(f) * std::exp(-t / 0.30) * std::min(1.0, t / 0.0008);
    // Run is called to advance the filter; its low output is dropped and the high one makes the
    // click.
    hp.Run(nz.Next());
    double click = hp.high * std::exp(-t / 0.0025) * 0.5;
    a.data[i] = static_cast<float>(std::tanh(1.9 * (body + click)) * 0.92);
  }
  Finish(a, 0.85f * s.gain);
  return a;
}

Audio Snare(const SoundSpec& s) {
  const double len = 0.28;
  Audio a = Mono(Frames(len));
  Sine t1, t2;
  Noise nz(23);
  Svf hp, lp;
  hp.Set(1400, 0.7);
  lp.Set(9500, 0.7);
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    double tone = t1.Next(185.0 * (1.0 + 0.35 * std::exp(-t / 0.012))) * std::exp(-t / 0.045) * 0.55 +
                  t2.Next(330.0) * std::exp(-t / 0.025) * 0.25;
    hp.Run(nz.Next());
    // High-pass then low-pass leaves the noise between about 1400 and 9500 Hz. Variant 1 has the
    // longer tail.
    double n = lp.Run(hp.high) * std::exp(-t / (s.variant == 1 ? 0.14 : 0.085)) * 0.9;
    a.data[i] = static_cast<float>(tone + n);
  }
  Finish(a, 0.75f * s.gain);
  return a;
}

Audio Clap(const SoundSpec& s) {
  const double len = 0.32;
  Audio a = Mono(Frames(len));
  Noise nz(37);
  Svf bp;
  bp.Set(1150, 1.6);
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    double env = 0;
    // Three quick bursts imitate several hands, and the tail follows from 30 ms. Taking the
    // maximum and not the sum keeps the envelope at 1 or below where bursts overlap.
    for (double t0 : {0.0, 0.010, 0.021}) {
      if (t >= t0) env = std::max(env, std::exp(-(t - t0) / 0.0045));
    }
    if (t >= 0.03) env = std::max(env, 0.75 * std::exp(-(t - 0.03) / 0.11));
    bp.Run(nz.Next());
    a.data[i] = static_cast<float>(bp.band * env * 2.2);
  }
  Finish(a, 0.7f * s.gain);
  return a;
}

Audio Hat(const SoundSpec& s, bool open) {
  const double len = open ? 0.36 : 0.09;
  Audio a = Mono(Frames(len));
  Metal m;
  Noise nz(41);
  Svf hp, hp2;
  hp.Set(7200, 0.8);
  hp2.Set(6000, 0.7);
  const double decay = open ? 0.13 : 0.02;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    double x = m.Next(410.0) * 0.7 + nz.Next() * 0.5;
    hp.Run(x);
    // A second high-pass after the first cuts the low part of the squares and noise more steeply.
    hp2.Run(hp.high);
    a.data[i] = static_cast<float>(hp2.high * std::exp(-t / decay) * 1.6);
  }
  Finish(a, (open ? 0.38f : 0.34f) * s.gain);
  return a;
}

Audio Crash(const SoundSpec& s) {
  const double len = 1.7;
  Audio a = Mono(Frames(len));
  Metal m;
  Noise nl(53), nr(59);
  Svf hl, hr;
  hl.Set(3800, 0.6);
  hr.Set(4200, 0.6);
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    const double env = std::exp(-t / 0.5) * std::min(1.0, t / 0.002);
    const double metal = m.Next(520.0) * 0.5;
    hl.Run(metal + nl.Next() * 0.6);
    hr.Run(metal + nr.Next() * 0.6);
    // The two noise and filter chains have slightly different cutoffs and are added into the one
    // channel.
    a.data[i] = static_cast<float>((hl.high + hr.high) * env * 0.8);
  }
  Finish(a, 0.5f * s.gain);
  return a;
}

Audio Tom(const SoundSpec& s) {
  const double len = 0.4;
  Audio a = Mono(Frames(len));
  Sine osc;
  Noise nz(61);
  Svf lp;
  lp.Set(1200, 0.7);
  // Without a note the tom falls back to note 45. The other single-note voices have defaults of
  // their own and use only the first note of the list.
  const double f0 = NoteHz(s.notes.empty() ? 45 : s.notes[0]);
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    double body = osc.Next(f0 * (1.0 + 0.55 * std::exp(-t / 0.05))) * std::exp(-t / 0.17);
    double thump = lp.Run(nz.Next()) * std::exp(-t / 0.02) * 0.4;
    a.data[i] = static_cast<float>(std::tanh(1.4 * (body + thump)));
  }
  Finish(a, 0.72f * s.gain);
  return a;
}

Audio Shaker(const SoundSpec& s) {
  const double len = 0.1;
  Audio a = Mono(Frames(len));
  Noise nz(67);
  Svf bp;
  bp.Set(6500, 1.2);
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    // The envelope rises for 12 ms and then decays; the max holds the decay at 1 until the rise is
    // over.
    const double env = std::min(1.0, t / 0.012) * std::exp(-std::max(0.0, t - 0.012) / 0.025);
    bp.Run(nz.Next());
    a.data[i] = static_cast<float>(bp.band * env * 2.0);
  }
  Finish(a, 0.3f * s.gain);
  return a;
}

Audio Sticks(const SoundSpec& s) {
  const double len = 0.07;
  Audio a = Mono(Frames(len));
  Sine o1, o2;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    a.data[i] = static_cast<float>((o1.Next(1750) * 0.6 + o2.Next(2630) * 0.4) * std::exp(-t / 0.012));
  }
  Finish(a, 0.45f * s.gain);
  return a;
}

Audio Bass(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.045;
  // The buffer covers the held time plus the release, so the tail after the gate has room to die
  // away. The other held voices, except the riser, are sized the same way.
  Audio a = Mono(Frames(gate + rel));
  const double f = NoteHz(s.notes.empty() ? 33 : s.notes[0]);
  Saw s1, s2;
  Sine sub;
  Svf f1, f2;
  const bool dark = s.variant == 1;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    // The cutoff is updated only every 16 frames, which saves most of the tangent calls. Frame 0
    // counts, so the filters are set before their first Run.
    if ((i & 15) == 0) {
      const double fc = (dark ? 140.0 : 190.0) + f * 1.5 + (dark ? 1200.0 : 2600.0) * std::exp(-t / 0.075);
      f1.Set(fc, 0.9);
      f2.Set(fc, 0.6);
    }
    double x = (s1.Next(f * Cents(-7)) + s2.Next(f * Cents(7))) * 0.45;
    x = f2.Run(f1.Run(x));
    // The sine an octave below is added after the filters, so the cutoff sweep does not touch it.
    x += sub.Next(f * 0.5) * 0.45;
    const double env = Env(t, gate, 0.003, 0.25, 0.82, rel);
    // Saturating before the envelope keeps the tone's colour steady while the note fades; the
    // other way round it would get cleaner as it got quieter.
    a.data[i] = static_cast<float>(std::tanh(1.5 * x) * env);
  }
  Finish(a, 0.62f * s.gain);
  return a;
}

Audio SubBass(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.12;
  Audio a = Mono(Frames(gate + rel));
  const double f = NoteHz(s.notes.empty() ? 33 : s.notes[0]);
  Sine o;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    double x = o.Next(f);
    x = std::tanh(1.6 * x);
    a.data[i] = static_cast<float>(x * Env(t, gate, 0.008, 0.6, 0.7, rel));
  }
  Finish(a, 0.6f * s.gain);
  return a;
}

Audio Lead(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.09;
  Audio a = Mono(Frames(gate + rel));
  const double f = NoteHz(s.notes.empty() ? 69 : s.notes[0]);
  static const double det[5] = {-15, -6, 0, 6.5, 14};
  Saw saws[5];
  // Gives the saws the start phases 0, 0.20, 0.33, 0.39 and 0.59, so their jumps don't all line up
  // at the attack.
  for (int k = 0; k < 5; ++k) saws[k].phase = 0.13 * k + 0.07 * (k * k % 3);
  Sine body;
  Svf f1, f2;
  const bool soft = s.variant == 1;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    // Vibrato fades in after the attack, so short notes stay steady.
    const double depth = std::clamp((t - 0.16) / 0.25, 0.0, 1.0) * 9.0;
    // The depth is 0 up to 160 ms and reaches 9 cents at 410 ms. vf is a frequency ratio applied
    // to the saws and the body alike, so they stay in tune.
    const double vf = Cents(depth * std::sin(kTwoPi * 5.6 * t));
    if ((i & 15) == 0) {
      const double fc = (soft ? 1300.0 : 1900.0) + f * 1.2 + (soft ? 1800.0 : 3800.0) * std::exp(-t / 0.22);
      f1.Set(fc, 0.8);
      f2.Set(fc * 1.2, 0.6);
    }
    double x = 0;
    for (int k = 0; k < 5; ++k) x += saws[k].Next(f * vf * Cents(det[k]));
    x *= 0.24;
    x = f2.Run(f1.Run(x));
    x += body.Next(f * vf * 0.5) * 0.22;
    const double env = Env(t, gate, 0.006, 0.2, 0.72, rel);
    a.data[i] = static_cast<float>(x * env);
  }
  Finish(a, 0.7f * s.gain);
  return a;
}

Audio Pluck(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.06;
  Audio a = Mono(Frames(gate + rel));
  const double f = NoteHz(s.notes.empty() ? 69 : s.notes[0]);
  Saw saw;
  Square sq;
  Svf lp;
  const double bright = s.variant == 1 ? 3500.0 : 6500.0;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    if ((i & 15) == 0) lp.Set(260.0 + f + bright * std::exp(-t / 0.055), 1.1);
    double x = saw.Next(f) * 0.55 + sq.Next(f * 1.002) * 0.35;
    x = lp.Run(x);
    // With a sustain of 1 Env only shapes the attack and release; the fading of the held note
    // comes from the exponential.
    const double env = std::exp(-t / 0.32) * Env(t, gate, 0.002, 1.0, 1.0, rel);
    a.data[i] = static_cast<float>(x * env);
  }
  Finish(a, 0.8f * s.gain);
  return a;
}

// FM bell: an inharmonic modulator whose index dies away.
Audio Bell(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.35;
  Audio a = Mono(Frames(gate + rel));
  const double f = NoteHz(s.notes.empty() ? 81 : s.notes[0]);
  double pc = 0, pm = 0, p2 = 0;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    const double idx = 2.2 * std::exp(-t / 0.25) + 0.3;
    const double mod = std::sin(kTwoPi * pm) * idx;
    double x = std::sin(kTwoPi * pc + mod) * 0.7 + std::sin(kTwoPi * p2) * 0.25 * std::exp(-t / 0.15);
    pc += f / kSR;
    // The factor 3.5 isn't a whole number, so the modulation makes partials outside the harmonic
    // series, which gives the bell its sound.
    pm += f * 3.5 / kSR;
    p2 += f * 2.0 / kSR;
    // Keeps each phase between 0 and 1; whole cycles make no difference to the sine.
    pc -= std::floor(pc);
    pm -= std::floor(pm);
    p2 -= std::floor(p2);
    const double env = std::exp(-t / 0.9) * Env(t, gate, 0.001, 1.0, 1.0, rel);
    a.data[i] = static_cast<float>(x * env);
  }
  Finish(a, 0.62f * s.gain);
  return a;
}

// Electric piano: a 1:1 FM pair for the body and a fast high "tine".
Audio EPiano(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.18;
  Audio a = Mono(Frames(gate + rel));
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    double x = 0;
    for (int n : s.notes) {
      const double f = NoteHz(n);
      const double idx = 1.6 * std::exp(-t / 0.45) + 0.15;
      // The pitch of a note never changes here, so its phase can come straight from the time,
      // without an oscillator per note.
      const double ph = f * t;
      const double mod = std::sin(kTwoPi * ph) * idx;
      x += std::sin(kTwoPi * ph + mod) * 0.6 +
           std::sin(kTwoPi * f * 14.0 * t) * 0.12 * std::exp(-t / 0.015);
    }
    // Divides by the number of notes so that chords aren't louder than single notes. The minimum
    // of 1 avoids a division by zero, and an empty list gives silence.
    x /= std::max<size_t>(1, s.notes.size()) * 0.8;
    const double env = std::exp(-t / 1.4) * Env(t, gate, 0.002, 1.0, 1.0, rel);
    a.data[i] = static_cast<float>(x * env);
  }
  Finish(a, 0.7f * s.gain);
  return a;
}

// Mono, like every sound here: the songs must stay small.
Audio Pad(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.35;
  Audio a = Mono(Frames(gate + rel));
  const size_t nv = s.notes.size();
  // Two banks with two saws per note each; note k owns entries 2k and 2k + 1 in both. The banks
  // are detuned in opposite directions and later summed into one channel.
  std::vector<Saw> l(nv * 2), r(nv * 2);
  for (size_t k = 0; k < l.size(); ++k) {
    l[k].phase = 0.37 * k - std::floor(0.37 * k);
    r[k].phase = 0.61 * k - std::floor(0.61 * k);
  }
  Svf fl, fr;
  const double base = s.variant == 1 ? 600.0 : 950.0;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    if ((i & 31) == 0) {
      // Unlike in the plucked voices the cutoff opens with time, from base up towards base + 1300
      // Hz.
      const double fc = base + 1300.0 * (1.0 - std::exp(-t / 0.6));
      fl.Set(fc, 0.7);
      fr.Set(fc * 1.05, 0.7);
    }
    double xl = 0, xr = 0;
    for (size_t k = 0; k < nv; ++k) {
      const double f = NoteHz(s.notes[k]);
      xl += l[2 * k].Next(f * Cents(-9)) + l[2 * k + 1].Next(f * Cents(4));
      xr += r[2 * k].Next(f * Cents(9)) + r[2 * k + 1].Next(f * Cents(-4));
    }
    const double norm = 0.5 / std::max<size_t>(1, nv);
    double env = Env(t, gate, 0.14, 0.8, 0.85, rel);
    // Pumping: each beat starts at 0.3 of the level and is back at full after 55 percent of it.
    // With beatMs = 400 that is 220 ms. The beats count from the start of the sound, so a pumping
    // pad has to start on a beat.
    if (s.beatMs > 0) {
      const double beat = s.beatMs / 1000.0;
      const double u = std::fmod(t, beat) / beat;
      env *= 0.3 + 0.7 * std::pow(std::min(1.0, u / 0.55), 0.8);
    }
    a.data[i] = static_cast<float>((fl.Run(xl * norm) + fr.Run(xr * norm)) * 0.6 * env);
  }
  Finish(a, 0.75f * s.gain);
  return a;
}

Audio Stab(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.08;
  Audio a = Mono(Frames(gate + rel));
  const size_t nv = s.notes.size();
  // Three saws per note, at -10, 0 and 10 cents; note k owns entries 3k to 3k + 2.
  std::vector<Saw> saws(nv * 3);
  for (size_t k = 0; k < saws.size(); ++k) saws[k].phase = 0.29 * k - std::floor(0.29 * k);
  Svf f1;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    if ((i & 15) == 0) f1.Set(900.0 + 5200.0 * std::exp(-t / 0.09), 0.9);
    double x = 0;
    for (size_t k = 0; k < nv; ++k) {
      const double f = NoteHz(s.notes[k]);
      x += saws[3 * k].Next(f * Cents(-10)) + saws[3 * k + 1].Next(f) + saws[3 * k + 2].Next(f * Cents(10));
    }
    x *= 0.42 / std::max<size_t>(1, nv);
    const double env = Env(t, gate, 0.003, 0.12, 0.55, rel);
    a.data[i] = static_cast<float>(f1.Run(x) * env);
  }
  Finish(a, 0.9f * s.gain);
  return a;
}

// House organ: stacked harmonics with a percussive click.
Audio Organ(const SoundSpec& s) {
  const double gate = s.ms / 1000.0;
  const double rel = 0.06;
  Audio a = Mono(Frames(gate + rel));
  Svf lp;
  lp.Set(4200, 0.7);
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    double x = 0;
    for (int n : s.notes) {
      const double f = NoteHz(n);
      x += std::sin(kTwoPi * f * t) * 0.5 + std::sin(kTwoPi * 2 * f * t) * 0.3 +
           std::sin(kTwoPi * 3 * f * t) * 0.2 * std::exp(-t / 0.08) + std::sin(kTwoPi * 4 * f * t) * 0.12;
    }
    x /= std::max<size_t>(1, s.notes.size());
    // The organ fades even while the note is held, because of the exponential in front of Env.
    const double env = std::exp(-t / 0.35) * Env(t, gate, 0.002, 1.0, 1.0, rel);
    a.data[i] = static_cast<float>(lp.Run(x) * env);
  }
  Finish(a, 0.85f * s.gain);
  return a;
}

// Filtered noise sweeping up with a rising tone under it.
Audio Riser(const SoundSpec& s) {
  // The lower limit keeps u = t / len well defined for a length of 0. There is no release: the
  // sound ends near its loudest, with only the short fade of Finish.
  const double len = std::max(0.2, s.ms / 1000.0);
  Audio a = Mono(Frames(len));
  Noise nl(71), nr(73);
  Svf bl, br;
  Saw tone;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    const double u = t / len;
    if ((i & 15) == 0) {
      // Rises by equal ratios, from 300 Hz to 9000 Hz, passing about 1640 Hz halfway. The tone
      // below climbs two octaves, from 110 to 440 Hz.
      const double fc = 300.0 * std::pow(30.0, u);
      bl.Set(fc, 2.0);
      br.Set(fc * 1.1, 2.0);
    }
    const double env = 0.08 + 0.92 * u * u;
    const double tn = tone.Next(110.0 * std::pow(4.0, u)) * 0.08 * u;
    bl.Run(nl.Next());
    br.Run(nr.Next());
    a.data[i] = static_cast<float>(((bl.band + br.band) * 0.9 + tn) * env);
  }
  Finish(a, 0.5f * s.gain);
  return a;
}

// A record scratch: a vowel-like source read back at a speed that swings
// forwards and backwards, silent where the record stands still.
Audio Scratch(const SoundSpec& s) {
  const int v = s.variant;
  const double len = v == 2 ? 0.34 : 0.24;
  Audio a = Mono(Frames(len));
  // The "record": one second of a buzzy vowel.
  std::vector<float> rec(Frames(1.0));
  {
    Saw saw;
    Noise nz(83);
    Svf f1, f2;
    f1.Set(750, 4.0);
    f2.Set(1250, 4.0);
    for (size_t i = 0; i < rec.size(); ++i) {
      const double t = i / kSR;
      const double x = saw.Next(150.0 + 40.0 * std::sin(kTwoPi * 3.0 * t)) * 0.7 + nz.Next() * 0.25;
      // Both band filters get the same source; their peaks at 750 and 1250 Hz act as the formants
      // of the vowel.
      f1.Run(x);
      f2.Run(x);
      rec[i] = static_cast<float>(f1.band + f2.band * 0.8);
    }
  }
  // Starts a quarter of a second into the record, which leaves room to move backwards.
  double pos = 0.25 * kSR;
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    double speed;
    if (v == 1) {
      speed = 2.2 * std::sin(kPi * std::min(1.0, t / 0.12));  // one forward push
      if (t > 0.12) speed = -0.9 * std::sin(kPi * std::min(1.0, (t - 0.12) / 0.12));
    } else if (v == 2) {
      // One swing takes 0.17 s, so the length of 0.34 s holds exactly two.
      speed = 2.0 * std::sin(kTwoPi * t / 0.17);  // back and forth twice
    } else {
      speed = 1.8 * std::sin(kTwoPi * t / 0.24);  // baby scratch
    }
    pos += speed;
    // Keeps p and p + 1 inside the record for the interpolation below.
    pos = std::clamp(pos, 1.0, static_cast<double>(rec.size() - 2));
    const size_t p = static_cast<size_t>(pos);
    const double fr = pos - p;
    const double x = rec[p] * (1 - fr) + rec[p + 1] * fr;
    // Loudness follows the speed: silent at the turning points and full from a speed of about 0.83
    // in either direction.
    double amp = std::min(1.0, std::fabs(speed) * 1.2);
    if (v == 2 && std::fmod(t, 0.085) > 0.06) amp *= 0.1;  // fader cuts
    a.data[i] = static_cast<float>(x * amp);
  }
  Finish(a, 0.8f * s.gain);
  return a;
}

Audio Impact(const SoundSpec& s) {
  const double len = 1.6;
  Audio a = Mono(Frames(len));
  Sine o;
  Noise nz(89);
  Svf lp;
  lp.Set(900, 0.7);
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    // The pitch falls from 94 to 34 Hz while the tone dies away more slowly than the noise on top.
    double x = o.Next(34.0 + 60.0 * std::exp(-t / 0.08)) * std::exp(-t / 0.55);
    x += lp.Run(nz.Next()) * std::exp(-t / 0.12) * 0.6;
    x = std::tanh(1.6 * x);
    a.data[i] = static_cast<float>(x);
  }
  Finish(a, 0.75f * s.gain);
  return a;
}

Audio Zap(const SoundSpec& s) {
  const double len = 0.2;
  Audio a = Mono(Frames(len));
  Square sq;
  Svf lp;
  lp.Set(5000, 0.7);
  for (size_t i = 0; i < a.Frames(); ++i) {
    const double t = i / kSR;
    // The fast fall from 2380 towards 180 Hz makes the zap.
    const double f = 180.0 + 2200.0 * std::exp(-t / 0.035);
    a.data[i] = static_cast<float>(lp.Run(sq.Next(f)) * std::exp(-t / 0.07) * 0.6);
  }
  Finish(a, 0.55f * s.gain);
  return a;
}

}  // namespace

namespace {
// A new voice needs a case here as well as its function.
Audio RenderVoice(const SoundSpec& s) {
  switch (s.voice) {
    case Voice::Kick: return Kick(s);
    case Voice::Snare: return Snare(s);
    case Voice::Clap: return Clap(s);
    case Voice::HatClosed: return Hat(s, false);
    case Voice::HatOpen: return Hat(s, true);
    case Voice::Crash: return Crash(s);
    case Voice::Tom: return Tom(s);
    case Voice::Shaker: return Shaker(s);
    case Voice::Sticks: return Sticks(s);
    case Voice::Bass: return Bass(s);
    case Voice::SubBass: return SubBass(s);
    case Voice::Lead: return Lead(s);
    case Voice::Pluck: return Pluck(s);
    case Voice::Bell: return Bell(s);
    case Voice::EPiano: return EPiano(s);
    case Voice::Pad: return Pad(s);
    case Voice::Stab: return Stab(s);
    case Voice::Organ: return Organ(s);
    case Voice::Riser: return Riser(s);
    case Voice::Scratch: return Scratch(s);
    case Voice::Impact: return Impact(s);
    case Voice::Zap: return Zap(s);
  }
  // A voice without a case gives a sound with no samples; WriteSounds then writes a single silent
  // frame.
  return Audio{};
}
}  // namespace

Audio Render(const SoundSpec& s) {
  // Each voice leaves Finish at no more than about 0.91, so after the scaling below no sample goes
  // beyond about 0.68.
  Audio a = RenderVoice(s);
  // Headroom for the mixer, which saturates: a dense chorus with a crash
  // and a chord stays below full scale at the normal chart volume.
  for (float& v : a.data) v *= 0.75f;
  return a;
}

}  // namespace kvt::datagen
