/*
 * Turns written parts and step patterns into background sounds and playable notes on a chart
 * builder. Each tone or hit first gets its sound from Snd, then goes to the builder as a
 * background object or as a note on a lane. Gated and pumped sounds depend on the tempo at their
 * time, so tempo changes must be in the builder before these methods run. Notes that find no lane
 * are reported on stderr and left out.
 */
#include "tools/datagen/demo_compose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvt::datagen {

// The name is the key under which the builder shares sounds, so pitches, gate and beat length go
// into it. Voice, gain, variant and fixed length do not, so instruments that differ in these need
// different prefixes. A gated E2 of 500 ms gives 480, then class 450, and ends in _e2_450.
int Composer::Snd(const Inst& in, const std::vector<int>& pitches, int64_t t, int64_t len) {
  std::string name = in.prefix;
  for (int p : pitches) name += "_" + PitchName(p);
  SoundSpec spec;
  spec.voice = in.voice;
  spec.notes = pitches;
  spec.gain = in.gain;
  spec.variant = in.variant;
  if (in.gated) {
    // A little shorter than the note, so that it ends before the next one.
    spec.ms = GateClass(b.Ms(t, t + len) * 0.96);
    name += "_" + std::to_string(spec.ms);
  } else {
    spec.ms = in.fixedMs;
  }
  if (in.pump) {
    spec.beatMs = static_cast<int>(std::lround(b.Ms(t, t + kBeat)));
    name += "_p" + std::to_string(spec.beatMs);
  }
  return b.Sound(name, spec);
}

void Composer::Bgm(const Inst& in, int64_t start, std::string_view text, int transpose) {
  for (Tone& tone : ParsePart(start, text)) {
    for (int& p : tone.pitches) p += transpose;
    b.Bgm(tone.t, Snd(in, tone.pitches, tone.t, tone.len));
  }
}

// Each character is one sixteenth, and spaces count as steps too. A negative pitch makes a sound
// without notes.
void Composer::BgmHits(const Inst& in, int measure, std::string_view pattern, int pitch, int length16) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '.' || pattern[i] == ' ') continue;
    const int64_t t = b.At(measure, static_cast<int>(i));
    std::vector<int> ps;
    if (pitch >= 0) ps.push_back(pitch);
    b.Bgm(t, Snd(in, ps, t, static_cast<int64_t>(length16) * kSixteenth));
  }
}

void Composer::Arp(const Inst& in, int measure, const std::vector<int>& tones, std::string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c < '0' || c > '9') continue;
    const size_t k = static_cast<size_t>(c - '0');
    // A digit past the end of tones acts as a rest, so one pattern can serve chords of different
    // sizes.
    if (k >= tones.size()) continue;
    const int64_t t = b.At(measure, static_cast<int>(i));
    b.Bgm(t, Snd(in, {tones[k]}, t, kSixteenth));
  }
}

int Composer::Place(int64_t t, int side, int lane, int lo, int hi, int dir, int sound) {
  if (dir == 0) dir = 1;
  // Searches outwards from the wanted lane, the dir side first: lane 3 with dir 1 in 0 to 6 tries
  // 3, 4, 2, 5, 1, 6, 0. Note both tests and adds, so the first success ends the search.
  for (int d = 0; d <= hi - lo; ++d) {
    for (int s : {dir, -dir}) {
      const int l = lane + s * d;
      if (l < lo || l > hi) continue;
      if (b.Note(t, side, l, sound)) return l;
      if (d == 0) break;
    }
  }
  std::fprintf(stderr, "demo songs: no free lane at %lld\n", static_cast<long long>(t));
  return -1;
}

int Composer::Play(const Inst& in, int64_t start, std::string_view text, int side, int lo, int hi, int transpose) {
  std::vector<Tone> tones = ParsePart(start, text);
  int pmin = 999, pmax = -999;
  for (Tone& tone : tones) {
    for (int& p : tone.pitches) p += transpose;
    std::sort(tone.pitches.begin(), tone.pitches.end());
    pmin = std::min(pmin, tone.pitches.back());
    pmax = std::max(pmax, tone.pitches.back());
  }
  int placed = 0;
  int prevLane = -1, prevPitch = -1;
  for (const Tone& tone : tones) {
    const int top = tone.pitches.back();
    int lane;
    if (pmax > pmin) {
      // Spreads the range of top pitches over the lanes: for 60 to 72 on lanes 0 to 6, pitch 66
      // lands on 3.
      lane = lo + static_cast<int>(std::lround(static_cast<double>(top - pmin) * (hi - lo) / (pmax - pmin)));
    } else {
      lane = (lo + hi) / 2;
    }
    int dir = 0;
    if (prevLane >= 0) {
      // Keep the melody's contour: up goes right, down goes left, a
      // repeated note stays.
      if (top > prevPitch) {
        dir = 1;
        if (lane <= prevLane) lane = std::min(hi, prevLane + 1);
      } else if (top < prevPitch) {
        dir = -1;
        if (lane >= prevLane) lane = std::max(lo, prevLane - 1);
      } else {
        lane = prevLane;
      }
    }
    // A written lane overrides the contour, but Place may still move the note if that lane is
    // taken.
    if (tone.lane >= 0) lane = tone.lane;
    const int used = Place(tone.t, side, lane, lo, hi, dir, Snd(in, {top}, tone.t, tone.len));
    if (used >= 0) ++placed;
    // The rest of a chord goes to the left of its top note, two lanes apart.
    int l = used >= 0 ? used : lane;
    const int base = l;
    for (int k = static_cast<int>(tone.pitches.size()) - 2; k >= 0; --k) {
      l -= 2;
      // Past the left edge the note is mirrored to the right of the top note: with lo 0 and base
      // 1, -1 becomes 3.
      int want = l >= lo ? l : std::min(hi, base + (base - l));
      if (Place(tone.t, side, want, lo, hi, -1, Snd(in, {tone.pitches[static_cast<size_t>(k)]}, tone.t, tone.len)) >= 0)
        ++placed;
    }
    // Remembers the lane really used, so the contour follows the notes as placed.
    if (used >= 0) prevLane = used;
    prevPitch = top;
  }
  return placed;
}

int Composer::PlayHits(const Inst& in, int measure, std::string_view pattern, int side, int pitch, int length16) {
  int placed = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // The digit is the lane itself, 7 being the scratch, and no other lane is tried if it is
    // refused.
    if (c < '0' || c > '7') continue;
    const int64_t t = b.At(measure, static_cast<int>(i));
    std::vector<int> ps;
    if (pitch >= 0) ps.push_back(pitch);
    const int snd = Snd(in, ps, t, static_cast<int64_t>(length16) * kSixteenth);
    if (b.Note(t, side, c - '0', snd)) {
      ++placed;
    } else {
      std::fprintf(stderr, "demo songs: hit refused in measure %d at %zu\n", measure, i);
    }
  }
  return placed;
}

bool Composer::PlayOn(int64_t t, int side, const std::vector<int>& prefs, int sound) {
  for (int l : prefs) {
    if (b.Note(t, side, l, sound)) return true;
  }
  std::fprintf(stderr, "demo songs: no lane for a note at %lld\n", static_cast<long long>(t));
  return false;
}

// Ranks lanes by distance to the nearest key within two sixteenths, farthest first; ties go to the
// lower lane. With one note on lane 2, lanes 0 to 6 come out as 6, 5, 0, 4, 1, 3, 2. With no note
// near, all score 99 and keep their order.
std::vector<int> Composer::FarLanes(int64_t t, int side, int lo, int hi) const {
  std::vector<std::pair<int, int>> score;
  for (int l = lo; l <= hi; ++l) {
    int d = 99;
    for (const ChartNote& n : b.Notes()) {
      if (n.side == side && n.lane < kScratch && std::llabs(n.t - t) <= 2 * kSixteenth) d = std::min(d, std::abs(n.lane - l));
    }
    score.push_back({-d, l});
  }
  std::stable_sort(score.begin(), score.end());
  std::vector<int> out;
  for (auto& s : score) out.push_back(s.second);
  return out;
}

}  // namespace kvt::datagen
