// "Prism Transit": the single-player demo. A trance-pop song in A minor at
// 150 BPM that drops to 120 for a piano breakdown, climbs back through a
// build-up and lifts a whole step to B minor at 160 for the last chorus,
// slowing down at the end. The player plays the lead lines, the riff,
// the snare and the fills; everything else is background music.
#include <map>

#include "tools/datagen/demo_compose.h"
#include "tools/datagen/demo_songs.h"

namespace kvt::datagen {

namespace {

struct Chord {
  std::vector<int> pad;   // sustained voicing
  int root = 0;           // bass note, octave 2
  std::vector<int> arp;   // four tones for the arpeggio
  std::vector<int> stab;  // short voicing the player hits
};

std::vector<int> Up(std::vector<int> v, int n) {
  for (int& x : v) x += n;
  return v;
}

Chord ChordOf(const std::string& name, int transpose) {
  static const std::map<std::string, Chord> table = {
      {"Am", {{57, 60, 64}, 45, {64, 69, 72, 76}, {69, 72, 76}}},
      {"F", {{57, 60, 65}, 41, {65, 69, 72, 77}, {65, 69, 72}}},
      {"C", {{55, 60, 64}, 48, {64, 67, 72, 76}, {67, 72, 76}}},
      {"G", {{55, 59, 62}, 43, {62, 67, 71, 74}, {67, 71, 74}}},
      {"Dm", {{57, 62, 65}, 50, {62, 65, 69, 74}, {65, 69, 74}}},
      {"Em", {{55, 59, 64}, 40, {64, 67, 71, 76}, {67, 71, 76}}},
      {"E", {{56, 59, 64}, 40, {64, 68, 71, 76}, {68, 71, 76}}},
  };
  auto it = table.find(name);
  Chord c = it != table.end() ? it->second : table.at("Am");
  c.pad = Up(c.pad, transpose);
  c.arp = Up(c.arp, transpose);
  c.stab = Up(c.stab, transpose);
  c.root += transpose;
  return c;
}

// Measures of the song.
constexpr int kIntro = 1, kVerse1 = 9, kVerse2 = 17, kPre = 25, kChorus = 29, kBreak = 45, kBuild = 53,
              kFinal = 57, kOutro = 73, kMeasures = 77;

const Inst kKick{Voice::Kick, "kick", 1.0f, 0, false};
const Inst kSnare{Voice::Snare, "snare", 1.0f, 0, false};
const Inst kSnareSoft{Voice::Snare, "snare_soft", 0.55f, 0, false};
const Inst kClap{Voice::Clap, "clap", 0.9f, 0, false};
const Inst kHat{Voice::HatClosed, "hat", 0.8f, 0, false};
const Inst kOpenHat{Voice::HatOpen, "ohat", 0.8f, 0, false};
const Inst kCrash{Voice::Crash, "crash", 1.0f, 0, false};
const Inst kTom{Voice::Tom, "tom", 1.0f, 0, false};
const Inst kSticks{Voice::Sticks, "sticks", 1.0f, 0, false};
const Inst kShaker{Voice::Shaker, "shaker", 1.0f, 0, false};
const Inst kBass{Voice::Bass, "bass", 0.9f, 0, true};
const Inst kSub{Voice::SubBass, "sub", 1.0f, 0, true};
const Inst kLead{Voice::Lead, "lead", 1.0f, 0, true};
const Inst kLeadSoft{Voice::Lead, "leadsoft", 0.8f, 1, true};
const Inst kPluck{Voice::Pluck, "pluck", 0.85f, 0, true};
const Inst kArp{Voice::Pluck, "arp", 0.32f, 1, false, 90};
const Inst kBell{Voice::Bell, "bell", 0.9f, 0, true};
const Inst kPiano{Voice::EPiano, "epiano", 0.9f, 0, true};
const Inst kPianoLow{Voice::EPiano, "epiano_low", 0.75f, 0, true};
const Inst kPad{Voice::Pad, "pad", 0.55f, 0, true};
const Inst kPadDark{Voice::Pad, "paddark", 0.6f, 1, true};
const Inst kPadPump{Voice::Pad, "padpump", 0.7f, 0, true, 0, true};
const Inst kStab{Voice::Stab, "stab", 0.75f, 0, true};
const Inst kRiser{Voice::Riser, "riser", 0.8f, 0, true};
const Inst kScratchA{Voice::Scratch, "scratch_a", 1.0f, 0, false};
const Inst kScratchB{Voice::Scratch, "scratch_b", 1.0f, 1, false};
const Inst kImpact{Voice::Impact, "impact", 1.0f, 0, false};

// The chorus melody, in A minor; the last chorus plays it a whole step up.
constexpr const char* kChorusA =
    "C5:2 C5:2 A4:2 C5:4 D5:2 E5:4 | D5:2 D5:2 B4:2 D5:4 E5:2 G5:4 | G5:3 E5:3 B4:2 E5:4 D5:2 E5:2 |"
    "C5:3 B4:3 A4:8 G4:2 | A4:2 C5:2 F5:2 E5:2 F5:2 A5:4 G5:2 | G5:2 F5:2 E5:2 D5:2 B4:2 D5:4 G5:2 |"
    "E5:3 G5:3 C6:4 B5:2 A5:2 G5:2 | G#5:4 E5:4 B4:4 G#4:2 B4:2";
constexpr const char* kChorusB =
    "C5:2 C5:2 A4:2 C5:4 D5:2 E5:4 | D5:2 D5:2 B4:2 D5:4 E5:2 G5:4 | G5:3 E5:3 B4:2 E5:4 D5:2 E5:2 |"
    "C5:3 B4:3 A4:8 G4:2 | A4:2 C5:2 F5:2 E5:2 F5:2 A5:4 G5:2 | G5:2 F5:2 E5:2 D5:2 B4:2 D5:4 G5:2 |"
    "E5:2 G5:2 C6:4 D6:2 C6:2 B5:2 G5:2 | G#5:2 B5:2 E6:4 D6:2 B5:2 G#5:4";
// The same with thirds under the long notes, for the last half of the
// last chorus.
constexpr const char* kChorusHarm =
    "C5:2 C5:2 A4:2 A4/C5:4 D5:2 C5/E5:4 | D5:2 D5:2 B4:2 B4/D5:4 E5:2 D5/G5:4 |"
    "G5:3 E5:3 B4:2 B4/E5:4 D5:2 E5:2 | C5:3 B4:3 E4/A4:8 G4:2 | A4:2 C5:2 F5:2 E5:2 F5:2 F5/A5:4 G5:2 |"
    "G5:2 F5:2 E5:2 D5:2 B4:2 B4/D5:4 G5:2 | E5:2 G5:2 E5/C6:4 D6:2 C6:2 B5:2 G5:2 |"
    "G#5:2 B5:2 G#5/E6:4 D6:2 B5:2 G#5:4";

}  // namespace

std::vector<double> PrismTransitMeasures() {
  std::vector<double> len(kMeasures, 1.0);
  len[kPre + 3] = 0.75;   // a breath before the chorus
  len[kBuild + 3] = 0.5;  // the fill into the last chorus
  return len;
}

void ComposePrismTransit(ChartBuilder& b, DemoSong& song) {
  Composer c(b);
  std::vector<std::string> prog(kMeasures, "");
  auto setProg = [&](int m0, std::vector<std::string> cs) {
    for (size_t i = 0; i < cs.size(); ++i) prog[static_cast<size_t>(m0) + i] = cs[i];
  };
  const std::vector<std::string> four = {"Am", "F", "C", "G", "Am", "F", "C", "G"};
  const std::vector<std::string> chorus = {"F", "G", "Em", "Am", "F", "G", "C", "E"};
  setProg(kIntro, four);
  setProg(kVerse1, four);
  setProg(kVerse2, four);
  setProg(kPre, {"Dm", "Em", "F", "E"});
  setProg(kChorus, chorus);
  setProg(kChorus + 8, chorus);
  setProg(kBreak, {"Am", "F", "C", "G", "Am", "F", "Dm", "E"});
  setProg(kBuild, {"Dm", "Em", "F", "G"});
  setProg(kFinal, chorus);
  setProg(kFinal + 8, chorus);
  setProg(kOutro, {"F", "G", "E", "Am"});
  auto key = [&](int m) { return m >= kFinal ? 2 : 0; };
  auto chordAt = [&](int m) { return ChordOf(prog[static_cast<size_t>(m)], key(m)); };

  // ---- tempo map ----
  b.Tempo(b.At(kBreak), 120);
  b.Tempo(b.At(kBuild), 130);
  b.Tempo(b.At(kBuild + 1), 140);
  b.Tempo(b.At(kBuild + 2), 150);
  b.Tempo(b.At(kBuild + 3), 155);
  b.Tempo(b.At(kFinal), 160);
  b.Tempo(b.At(kOutro), 150);
  b.Tempo(b.At(kOutro + 1), 137.5);
  b.Tempo(b.At(kOutro + 2), 122.5);
  b.Tempo(b.At(kOutro + 3), 100);

  // ---- background: pads, bass, drums, arpeggio ----
  for (int m = kIntro; m < kMeasures; ++m) {
    if (prog[static_cast<size_t>(m)].empty()) continue;
    const Chord ch = chordAt(m);
    const int64_t t = b.At(m);
    const bool dark = m >= kBreak && m < kBuild;
    const bool pump = (m >= kChorus && m < kBreak) || (m >= kFinal && m < kOutro);
    const int64_t len = m == kOutro + 3 ? 4 * 192 / 2 : b.MeasureUnits(m);
    b.Bgm(t, c.Snd(dark ? kPadDark : pump ? kPadPump : kPad, ch.pad, t, len));
  }
  // Count-in.
  c.BgmHits(kSticks, 0, "........x...x...");
  c.BgmHits(kRiser, 0, "x", -1, 16);

  auto fourFloor = [&](int m) { c.BgmHits(kKick, m, "x...x...x...x..."); };
  auto hats = [&](int m) {
    c.BgmHits(kHat, m, ".x.x.x.x.x.x.x.x");
    c.BgmHits(kOpenHat, m, "..x...x...x...x.");
  };
  auto bassHits = [&](int m, const char* pattern, int length16) {
    const int r = chordAt(m).root;
    for (int i = 0; pattern[i]; ++i) {
      if (pattern[i] == '.') continue;
      const int p = pattern[i] == 'o' ? r + 12 : r;
      const int64_t t = b.At(m, i);
      b.Bgm(t, c.Snd(kBass, {p}, t, static_cast<int64_t>(length16) * kSixteenth));
    }
  };
  auto arp = [&](int m, const char* pattern) { c.Arp(kArp, m, chordAt(m).arp, pattern); };
  const char* arpUp = "0123123201231232";

  // Intro: pads and arpeggio, the beat comes in halfway.
  for (int m = kIntro; m < kVerse1; ++m) {
    arp(m, arpUp);
    if (m >= kIntro + 4) {
      fourFloor(m);
      c.BgmHits(kOpenHat, m, "..x...x...x...x.");
    }
  }
  c.BgmHits(kSnareSoft, kVerse1 - 1, "............xxxx");
  // Verses: four on the floor, off-beat bass, hats; claps in the first.
  for (int m = kVerse1; m < kPre; ++m) {
    fourFloor(m);
    hats(m);
    bassHits(m, "..x...x...x...o.", 2);
    if (m < kVerse2) c.BgmHits(kClap, m, "....x.......x...");
    if ((m - kVerse1) % 8 >= 4) arp(m, arpUp);
  }
  // Pre-chorus: half-time beat, pulsing bass, a riser into the breath.
  for (int m = kPre; m < kPre + 3; ++m) {
    c.BgmHits(kKick, m, "x.......x.......");
    c.BgmHits(kHat, m, "..x...x...x...x.");
    bassHits(m, "x.x.x.x.x.x.x.x.", 2);
    arp(m, arpUp);
  }
  c.BgmHits(kSnareSoft, kPre + 2, "x...x...x.x.xxxx");
  b.Bgm(b.At(kPre), c.Snd(kRiser, {}, b.At(kPre), 3 * 192));
  c.BgmHits(kImpact, kPre + 3, "x");
  c.BgmHits(kSub, kPre + 3, "x", chordAt(kPre + 3).root - 12, 8);
  // Choruses: the full beat with a rolling bass.
  auto fullBeat = [&](int m) {
    fourFloor(m);
    hats(m);
    c.BgmHits(kClap, m, "....x.......x...");
    bassHits(m, ".xxx.xxx.xxx.xxo", 1);
    arp(m, arpUp);
  };
  for (int m = kChorus; m < kBreak; ++m) fullBeat(m);
  // Breakdown: a sub bass under the piano, a shaker in the second half.
  for (int m = kBreak; m < kBuild; ++m) {
    const int64_t t = b.At(m);
    b.Bgm(t, c.Snd(kSub, {chordAt(m).root - 12}, t, b.MeasureUnits(m)));
    if (m >= kBreak + 4) c.BgmHits(kShaker, m, "..x...x...x...x.");
  }
  c.BgmHits(kImpact, kBreak, "x");
  // Build-up: the kick comes back and doubles, the riser climbs.
  for (int m = kBuild; m < kBuild + 3; ++m) {
    c.BgmHits(kKick, m, m == kBuild + 2 ? "x.x.x.x.x.x.x.x." : "x...x...x...x...");
    bassHits(m, "x.x.x.x.x.x.x.x.", 2);
    arp(m, arpUp);
  }
  b.Bgm(b.At(kBuild), c.Snd(kRiser, {}, b.At(kBuild), 3 * 192 + 96));
  // Last chorus, a whole step up.
  for (int m = kFinal; m < kOutro; ++m) {
    fourFloor(m);
    hats(m);
    // In the second half the player claps.
    if (m < kFinal + 8) c.BgmHits(kClap, m, "....x.......x...");
    bassHits(m, ".xxx.xxx.xxx.xxo", 1);
    arp(m, arpUp);
  }
  // Outro: the beat thins out while the tempo falls.
  for (int m = kOutro; m < kOutro + 3; ++m) {
    c.BgmHits(kKick, m, "x.......x.......");
    arp(m, m == kOutro + 2 ? "0123123........." : arpUp);
  }
  c.BgmHits(kImpact, kOutro + 3, "x");
  c.BgmHits(kSub, kOutro + 3, "x", chordAt(kOutro + 3).root - 12, 16);

  // ---- the player ----
  // Intro: a bell melody in quarter notes, the scratch brings in the beat.
  c.Play(kBell, b.At(kIntro),
         "A4:4 C5:4 E5:4 A5:4 | G5:4 F5:4 C5:8 | E5:4 G5:4 C6:6 B5:2 | D6:4 B5:4 G5:8 |"
         "A4:4 C5:4 E5:4 A5:4 | G5:4 F5:2 E5:2 C5:8 | E5:4 G5:4 C6:4 E6:4 | D6:6 B5:2 G5:4 D5:2 E5:2",
         0, 0, 6);
  c.PlayHits(kCrash, kIntro + 4, "7", 0);
  c.PlayHits(kScratchB, kIntro + 7, "..............7.", 0);
  // Verse 1: the plucked riff.
  const char* riff =
      "E5:2 A5:2 r:2 E5:2 r:2 C5:2 E5:2 r:2 | F5:2 A5:2 r:2 F5:2 r:2 C5:2 A4:4 |"
      "E5:2 G5:2 r:2 E5:2 r:2 C5:2 E5:2 r:2 | D5:2 G5:2 r:2 D5:2 B4:2 D5:2 G5:4 |"
      "E5:2 A5:2 r:2 E5:2 r:2 C5:2 E5:2 r:2 | F5:2 A5:2 r:2 F5:2 r:2 C5:2 A4:4 |"
      "E5:2 G5:2 r:2 E5:2 r:2 C5:2 E5:2 r:2 | D5:2 G5:2 r:2 B5:2 r:2 A5:2 G5:2 D5:2";
  c.PlayHits(kCrash, kVerse1, "7", 0);
  c.Play(kPluck, b.At(kVerse1), riff, 0, 0, 6);
  c.PlayHits(kScratchA, kVerse1 + 3, "..............7.", 0);
  // Verse 2: the riff moves right, the left hand takes the snare.
  c.PlayHits(kCrash, kVerse2, "7", 0);
  c.Play(kPluck, b.At(kVerse2),
         "E5:2 A5:2 r:2 E5:2 r:2 C5:2 E5:2 r:2 | F5:2 A5:2 r:2 F5:2 r:2 C5:2 A4:4 |"
         "E5:2 G5:2 r:2 E5:2 r:2 C5:2 E5:2 r:2 | D5:2 G5:2 r:2 D5:2 B4:2 D5:2 G5:4 |"
         "E5:2 A5:2 r:2 E5:2 r:2 C5:2 E5:2 r:2 | F5:2 A5:2 r:2 F5:2 r:2 C5:2 A4:4 |"
         "E5:2 G5:2 r:2 E5:2 r:2 C5:2 E5:2 r:2 | D5:2 G5:2 r:2 D5:2 r:8",
         0, 2, 6);
  for (int m = kVerse2; m < kVerse2 + 7; ++m) c.PlayHits(kSnare, m, "....0.......0...", 0);
  c.PlayHits(kSnare, kVerse2 + 7, "....0...0.1.0.1.", 0);
  c.PlayHits(kScratchA, kVerse2 + 3, "..............7.", 0);
  // Pre-chorus: a climbing line, a chord on the breath, a pick-up.
  c.Play(kLeadSoft, b.At(kPre),
         "D5:2 E5:2 F5:2 A5:2 r:2 A5:2 G5:2 F5:2 | E5:2 G5:2 B5:2 G5:2 r:2 B5:2 A5:2 G5:2 |"
         "F5:2 A5:2 C6:2 A5:2 F5:2 A5:2 C6:2 D6:2",
         0, 0, 6);
  c.Play(kStab, b.At(kPre + 3), "E5/G#5/B5:4", 0, 2, 6);
  c.PlayHits(kCrash, kPre + 3, "7", 0);
  c.Play(kLeadSoft, b.At(kPre + 3, 8), "A4:2 B4:2", 0, 0, 2);
  // Chorus: the lead with a chord on every downbeat.
  c.PlayHits(kCrash, kChorus, "7", 0);
  c.Play(kLead, b.At(kChorus), kChorusA, 0, 0, 6);
  c.PlayHits(kScratchB, kChorus + 7, "..............7.", 0);
  c.PlayHits(kCrash, kChorus + 8, "7", 0);
  c.Play(kLead, b.At(kChorus + 8), kChorusB, 0, 0, 6);
  for (int m = kChorus; m < kBreak; ++m) {
    const int64_t t = b.At(m);
    c.PlayOn(t, 0, c.FarLanes(t, 0, 0, 6), c.Snd(kStab, chordAt(m).stab, t, 4 * kSixteenth));
  }
  // Breakdown: piano, melody in the right hand, roots in the left.
  c.PlayHits(kCrash, kBreak, "7", 0);
  c.Play(kPiano, b.At(kBreak),
         "C5:4 E5:4 A5:6 G5:2 | F5:4 E5:4 C5:8 | E5:4 G5:4 C6:6 B5:2 | B5:4 A5:2 G5:2 D5:8 |"
         "C5:2 E5:2 A5:4 B5:2 C6:2 B5:4 | A5:4 G5:2 F5:2 E5:4 C5:4 | D5:4 F5:4 A5:4 D6:4 | B5:4 G#5:4 E5:8",
         0, 2, 6);
  c.Play(kPianoLow, b.At(kBreak),
         "A3:8 E3:8 | F3:8 C3:8 | C3:8 G3:8 | G3:8 D3:8 | A3:8 E3:8 | F3:8 C3:8 | D3:8 A3:8 | E3:8 B2:8", 0, 0, 1);
  // Build-up: a snare roll that tightens, long notes above it, then a
  // staircase of toms into the last chorus.
  c.PlayHits(kSnare, kBuild, "0...1...0...1...", 0);
  c.PlayHits(kSnare, kBuild + 1, "0.1.0.1.0.1.0.1.", 0);
  c.PlayHits(kSnare, kBuild + 2, "0.1.0.1.01010101", 0);
  c.Play(kLeadSoft, b.At(kBuild), "A4:8 D5:8 | B4:8 E5:8 | C5:8 F5:8", 0, 3, 6);
  {
    const int toms[7] = {43, 45, 48, 50, 53, 55, 57};
    for (int i = 0; i < 7; ++i) {
      const int64_t t = b.At(kBuild + 3, i);
      b.Note(t, 0, i, c.Snd(kTom, {toms[i]}, t, kSixteenth));
    }
  }
  // Last chorus: chords on one and three, thirds under the long notes in
  // the second half, the scratch on every phrase.
  c.PlayHits(kCrash, kFinal, "7", 0);
  c.Play(kLead, b.At(kFinal), kChorusA, 0, 0, 6, 2);
  c.PlayHits(kScratchB, kFinal + 7, "..............7.", 0);
  c.PlayHits(kCrash, kFinal + 8, "7", 0);
  c.Play(kLead, b.At(kFinal + 8), kChorusHarm, 0, 0, 6, 2);
  c.PlayHits(kScratchA, kFinal + 15, "............7...", 0);
  for (int m = kFinal; m < kOutro; ++m) {
    for (int step : {0, 8}) {
      const int64_t t = b.At(m, step);
      if (m >= kFinal + 8 && step == 8) continue;
      c.PlayOn(t, 0, c.FarLanes(t, 0, 0, 6), c.Snd(kStab, chordAt(m).stab, t, 4 * kSixteenth));
    }
    if (m >= kFinal + 8) {
      for (int step : {4, 12}) {
        const int64_t t = b.At(m, step);
        c.PlayOn(t, 0, c.FarLanes(t, 0, 0, 6), c.Snd(kClap, {}, t, 0));
      }
    }
  }
  // Outro: the melody slows with the tempo and lands on B minor.
  c.PlayHits(kCrash, kOutro, "7", 0);
  c.Play(kLead, b.At(kOutro), "A5:4 G5:4 F5:4 E5:4 | D5:4 E5:4 F5:4 G5:4 | E5:4 G#5:4 B5:8 | A4/C5/E5/A5:16", 0, 0, 6,
         2);
  c.PlayHits(kCrash, kOutro + 3, "7", 0);

  // ---- background animation ----
  const int blank = b.Picture("bga_blank.bmp");
  const int title = b.Picture("bga_title.bmp");
  const int poor = b.Picture("bga_poor.bmp");
  std::vector<int> dusk, sunset, gold, stars;
  for (int f = 0; f < 4; ++f) dusk.push_back(b.Picture("bga_dusk" + std::to_string(f) + ".bmp"));
  for (int f = 0; f < 4; ++f) sunset.push_back(b.Picture("bga_sunset" + std::to_string(f) + ".bmp"));
  for (int f = 0; f < 4; ++f) gold.push_back(b.Picture("bga_gold" + std::to_string(f) + ".bmp"));
  for (int f = 0; f < 2; ++f) stars.push_back(b.Picture("bga_stars" + std::to_string(f) + ".bmp"));
  const int flash = b.Picture("bga_flash.bmp");
  const int sparkle = b.Picture("bga_sparkle.bmp");
  b.Bga(0, 6, poor);
  b.Bga(0, 4, title);
  // The grid runs one frame per eighth note; faster in the build-up.
  auto run = [&](int m0, int m1, const std::vector<int>& frames, int stepsPerFrame) {
    int f = 0;
    for (int m = m0; m < m1; ++m) {
      const int steps = static_cast<int>(b.MeasureUnits(m) / kSixteenth);
      for (int s = 0; s < steps; s += stepsPerFrame) b.Bga(b.At(m, s), 4, frames[static_cast<size_t>(f++) % frames.size()]);
    }
  };
  run(kIntro, kVerse1, dusk, 4);
  run(kVerse1, kChorus, dusk, 2);
  run(kChorus, kBreak, sunset, 2);
  run(kBreak, kBuild, stars, 8);
  run(kBuild, kFinal, dusk, 1);
  run(kFinal, kOutro, gold, 2);
  run(kOutro, kOutro + 3, gold, 4);
  b.Bga(b.At(kOutro + 3), 4, title);
  // Flashes on the chords of the choruses.
  for (int m = kChorus; m < kBreak; ++m) {
    b.Bga(b.At(m), 7, flash);
    b.Bga(b.At(m, 2), 7, blank);
  }
  for (int m = kFinal; m < kOutro; ++m) {
    b.Bga(b.At(m), 7, m % 2 ? sparkle : flash);
    b.Bga(b.At(m, 2), 7, blank);
    b.Bga(b.At(m, 8), 7, flash);
    b.Bga(b.At(m, 10), 7, blank);
  }
  b.Bga(b.At(kBreak), 7, blank);

  song.folder = "demo_7key";
  song.file = "demo_7key.bms";
  song.header = {"#PLAYER 1", "#GENRE TRANCE POP", "#TITLE Prism Transit", "#ARTIST kvt sound unit",
                 "#BPM 150", "#PLAYLEVEL 6", "#RANK 2",
                 // A forgiving gauge for a first play: a little more than one
                 // step per note on top of the usual hundred.
                 "#TOTAL " + std::to_string(b.NoteCount(0) + 160), "#STAGEFILE stage.bmp"};
  song.pictures.push_back({"stage.bmp", DrawStagePicture("PRISM TRANSIT", "KVT SOUND UNIT", "TRANCE POP", Theme::Sunset)});
  song.pictures.push_back({"bga_blank.bmp", DrawBlank()});
  song.pictures.push_back({"bga_title.bmp", DrawTitleCard("PRISM TRANSIT", Theme::Sunset)});
  song.pictures.push_back({"bga_poor.bmp", DrawPoor(Theme::Sunset)});
  for (int f = 0; f < 4; ++f) {
    song.pictures.push_back({"bga_dusk" + std::to_string(f) + ".bmp", DrawGrid(Theme::Dusk, f, 4)});
    song.pictures.push_back({"bga_sunset" + std::to_string(f) + ".bmp", DrawGrid(Theme::Sunset, f, 4)});
    song.pictures.push_back({"bga_gold" + std::to_string(f) + ".bmp", DrawGrid(Theme::Gold, f, 4)});
  }
  for (int f = 0; f < 2; ++f) song.pictures.push_back({"bga_stars" + std::to_string(f) + ".bmp", DrawStars(f)});
  song.pictures.push_back({"bga_flash.bmp", DrawFlash(0)});
  song.pictures.push_back({"bga_sparkle.bmp", DrawFlash(1)});
}

}  // namespace kvt::datagen
