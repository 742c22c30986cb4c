// "Twin Circuit": the double-play demo. Funky electro house in D minor at
// 136 BPM for two hands: the left side plays the drums and the bass, the
// right side the organ stabs and the lead, and in the break the two sides
// throw an arpeggio back and forth.
#include <map>

#include "tools/datagen/demo_compose.h"
#include "tools/datagen/demo_songs.h"

namespace kvt::datagen {

namespace {

// Holds the voicings of one chord as note numbers. Each arp in the table has four tones, and the
// break in ComposeTwinCircuit indexes them with i % 4, so a shorter list would be read past its
// end.
struct Chord {
  std::vector<int> pad;
  int root = 0;  // bass, octave 1-2
  std::vector<int> stab;
  std::vector<int> arp;
};

// Returns a copy of the chord, so callers may keep it. A name that isn't in the table gives Dm and
// no error, so a misspelt chord in a progression plays as D minor.
Chord ChordOf(const std::string& name) {
  static const std::map<std::string, Chord> table = {
      {"Dm", {{57, 62, 65}, 38, {62, 65, 69}, {62, 65, 69, 74}}},
      {"Bb", {{58, 62, 65}, 34, {62, 65, 70}, {58, 62, 65, 70}}},
      {"C", {{55, 60, 64}, 36, {64, 67, 72}, {60, 64, 67, 72}}},
      {"A", {{57, 61, 64}, 33, {61, 64, 69}, {57, 61, 64, 69}}},
      {"Gm", {{55, 58, 62}, 43, {62, 67, 70}, {55, 58, 62, 67}}},
      {"F", {{57, 60, 65}, 41, {60, 65, 69}, {57, 60, 65, 69}}},
  };
  auto it = table.find(name);
  return it != table.end() ? it->second : table.at("Dm");
}

// First measure of each section; a section runs up to the start of the next. Measure 0 is the
// count-in, and the groove is measures 9 to 24. The lengths must fit the phrases below: 16
// measures of groove take the four-measure bass line four times, and 12 measures of the last part
// take it three times.
constexpr int kIntro = 1, kGroove = 9, kBreak = 25, kChorus = 29, kFinal = 45, kEnd = 57, kMeasures = 58;
constexpr int kLeft = 0, kRight = 1;

const Inst kKick{Voice::Kick, "kick", 1.0f, 1, false};
const Inst kClap{Voice::Clap, "clap", 1.0f, 0, false};
const Inst kSnare{Voice::Snare, "snare", 0.9f, 1, false};
const Inst kHat{Voice::HatClosed, "hat", 0.8f, 0, false};
const Inst kOpenHat{Voice::HatOpen, "ohat", 0.75f, 0, false};
const Inst kShaker{Voice::Shaker, "shaker", 1.0f, 0, false};
const Inst kCrash{Voice::Crash, "crash", 1.0f, 0, false};
const Inst kSticks{Voice::Sticks, "sticks", 1.0f, 0, false};
const Inst kBass{Voice::Bass, "bass", 0.95f, 1, true};
const Inst kOrgan{Voice::Organ, "organ", 0.8f, 0, true};
const Inst kLead{Voice::Lead, "lead", 0.8f, 0, true};
const Inst kBell{Voice::Bell, "bell", 0.85f, 0, true};
const Inst kBellLow{Voice::Bell, "bell_low", 0.9f, 0, true};
const Inst kPad{Voice::Pad, "pad", 0.5f, 1, true};
const Inst kPadPump{Voice::Pad, "padpump", 0.65f, 1, true, 0, true};
const Inst kArp{Voice::Pluck, "arp", 0.3f, 1, false, 90};
const Inst kRiser{Voice::Riser, "riser", 0.8f, 0, true};
const Inst kScratchA{Voice::Scratch, "scratch_a", 1.0f, 0, false};
const Inst kScratchC{Voice::Scratch, "scratch_c", 1.0f, 2, false};
const Inst kZap{Voice::Zap, "zap", 1.0f, 0, false};
const Inst kImpact{Voice::Impact, "impact", 1.0f, 0, false};

// The bass line of the groove, one measure per chord of Dm Bb C A.
constexpr const char* kBassLine =
    "D2:2 r:1 D3:1 r:2 D2:2 r:2 A2:2 C3:2 D3:2 | Bb1:2 r:1 Bb2:1 r:2 Bb1:2 r:2 F2:2 A2:2 Bb2:2 |"
    "C2:2 r:1 C3:1 r:2 C2:2 r:2 G2:2 Bb2:2 C3:2 | A1:2 r:1 A2:1 r:2 A1:2 r:2 E2:2 G2:2 C#3:2";
// Two answers of the lead, each over Dm and Bb.
constexpr const char* kCall1 = "A4:2 D5:2 F5:2 A5:3 G5:1 F5:2 E5:2 D5:2 | F5:4 D5:2 Bb4:2 r:2 C5:2 D5:4";
// As in the other phrases, the lengths are in sixteenths and add up to 16 in each measure:
// 2+2+2+3+1+2+2+2, then 3+3+2+4+4.
constexpr const char* kCall2 = "D6:2 C6:2 A5:2 F5:3 G5:1 A5:2 F5:2 D5:2 | F5:3 E5:3 D5:2 Bb4:4 A4:4";
// Eight measures that follow the chorus chords Bb C F A Bb C Dm A, so a change to that progression
// needs a change here too.
constexpr const char* kChorusLead =
    "D5:2 F5:2 Bb5:4 A5:2 F5:2 D5:4 | E5:2 G5:2 C6:4 Bb5:2 G5:2 E5:4 | F5:3 A5:3 C6:2 A5:2 G5:2 F5:2 E5:2 |"
    "E5:4 C#5:4 A4:6 r:2 | D5:2 F5:2 Bb5:4 A5:2 F5:2 D5:4 | E5:2 G5:2 C6:4 D6:2 C6:2 Bb5:2 G5:2 |"
    "A5:3 F5:3 D5:2 F5:2 A5:2 D6:4 | C#6:4 A5:4 E5:4 C#5:4";
// Same as kChorusLead up to the last measure, which runs down to a held A4 to close the chorus.
constexpr const char* kChorusLead2 =
    "D5:2 F5:2 Bb5:4 A5:2 F5:2 D5:4 | E5:2 G5:2 C6:4 Bb5:2 G5:2 E5:4 | F5:3 A5:3 C6:2 A5:2 G5:2 F5:2 E5:2 |"
    "E5:4 C#5:4 A4:6 r:2 | D5:2 F5:2 Bb5:4 A5:2 F5:2 D5:4 | E5:2 G5:2 C6:4 D6:2 C6:2 Bb5:2 G5:2 |"
    "A5:3 F5:3 D5:2 F5:2 A5:2 D6:4 | C#6:2 E6:2 C#6:2 A5:2 E5:2 C#5:2 A4:4";

}  // namespace

// WriteSong gives this list to the ChartBuilder before composing, so it must cover every measure
// index used below, kEnd included.
std::vector<double> TwinCircuitMeasures() { return std::vector<double>(kMeasures, 1.0); }

// Places the background sounds first, then the left side, the right side and the pictures. The
// header comes last because its #TOTAL needs the final note counts.
void ComposeTwinCircuit(ChartBuilder& b, DemoSong& song) {
  Composer c(b);
  std::vector<std::string> prog(kMeasures, "");
  const std::vector<std::string> loop = {"Dm", "Bb", "C", "A"};
  // The groove starts eight measures after the intro, a multiple of four, so measure 9 is again Dm
  // and the chords stay in step with kBassLine.
  for (int m = kIntro; m < kBreak; ++m) prog[static_cast<size_t>(m)] = loop[static_cast<size_t>((m - kIntro) % 4)];
  const std::vector<std::string> brk = {"Gm", "Bb", "C", "A"};
  for (int i = 0; i < 4; ++i) prog[static_cast<size_t>(kBreak + i)] = brk[static_cast<size_t>(i)];
  const std::vector<std::string> cho = {"Bb", "C", "F", "A", "Bb", "C", "Dm", "A"};
  for (int i = 0; i < 16; ++i) prog[static_cast<size_t>(kChorus + i)] = cho[static_cast<size_t>(i % 8)];
  // Counts from kFinal, so the loop restarts on Dm together with the bass line, whatever the
  // length of the chorus.
  for (int m = kFinal; m < kEnd; ++m) prog[static_cast<size_t>(m)] = loop[static_cast<size_t>((m - kFinal) % 4)];
  prog[kEnd] = "Dm";
  auto chordAt = [&](int m) { return ChordOf(prog[static_cast<size_t>(m)]); };

  // ---- background ----
  c.BgmHits(kSticks, 0, "x...x...x...x...");
  for (int m = kIntro; m < kMeasures; ++m) {
    const int64_t t = b.At(m);
    // A measure is 192 units long. The last pad gets two measures, so it rings on after the final
    // hit.
    const int64_t len = m == kEnd ? 2 * 192 : 192;
    const bool pump = m >= kChorus && m < kEnd;
    b.Bgm(t, c.Snd(pump ? kPadPump : kPad, chordAt(m).pad, t, len));
  }
  auto hats = [&](int m) {
    c.BgmHits(kHat, m, "x.x.x.x.x.x.x.x.");
    c.BgmHits(kOpenHat, m, "..x...x...x...x.");
  };
  hats(0);
  // Each character is one sixteenth: '.' rests, 'o' plays the root an octave up and any other
  // character plays the root itself.
  auto bassRoots = [&](int m, const char* pattern) {
    const int r = chordAt(m).root;
    for (int i = 0; pattern[i]; ++i) {
      if (pattern[i] == '.') continue;
      const int64_t t = b.At(m, i);
      b.Bgm(t, c.Snd(kBass, {pattern[i] == 'o' ? r + 12 : r}, t, 2 * kSixteenth));
    }
  };
  auto arp = [&](int m) { c.Arp(kArp, m, chordAt(m).arp, "0123210301232103"); };
  for (int m = kIntro; m < kGroove; ++m) {
    c.BgmHits(kHat, m, m < kIntro + 4 ? "..x...x...x...x." : "x.x.x.x.x.x.x.x.");
    bassRoots(m, "x.....x...x.....");
  }
  // Starts in measure 7 and lasts two measures, so it peaks as the groove comes in at measure 9.
  // The riser of the break leads into the chorus in the same way.
  b.Bgm(b.At(kIntro + 6), c.Snd(kRiser, {}, b.At(kIntro + 6), 2 * 192));
  for (int m = kGroove; m < kBreak; ++m) {
    hats(m);
    c.BgmHits(kShaker, m, ".x.x.x.x.x.x.x.x");
    c.BgmHits(kClap, m, "....x.......x...");
    // The arpeggio joins for the second half of the groove, from measure 17.
    if (m >= kGroove + 8) arp(m);
  }
  for (int m = kBreak; m < kChorus; ++m) {
    c.BgmHits(kShaker, m, "..x...x...x...x.");
    bassRoots(m, "x...............");
  }
  b.Bgm(b.At(kBreak + 2), c.Snd(kRiser, {}, b.At(kBreak + 2), 2 * 192));
  c.BgmHits(kSnare, kBreak + 3, "........x.x.xxxx");
  for (int m = kChorus; m < kFinal; ++m) {
    // In the chorus the left side is busy with bass and clap, so the background carries the kick.
    c.BgmHits(kKick, m, "x...x...x...x...");
    hats(m);
    arp(m);
  }
  for (int m = kFinal; m < kEnd; ++m) {
    hats(m);
    c.BgmHits(kClap, m, "....x.......x...");
    arp(m);
  }
  c.BgmHits(kImpact, kEnd, "x");
  c.BgmHits(kCrash, kEnd, "x");

  // ---- left side: drums, then the bass ----
  for (int m = kIntro; m < kGroove; ++m) {
    // The intro has the player on the kick; the clap joins after four measures. From the groove on
    // the left hand takes the bass, and the kick moves to the background.
    c.PlayHits(kKick, m, "1...1...1...1...", kLeft);
    if (m >= kIntro + 4) c.PlayHits(kClap, m, "....4.......4...", kLeft);
  }
  c.PlayHits(kCrash, kIntro + 4, "7", kLeft);
  for (int m = kGroove; m < kBreak; ++m) c.BgmHits(kKick, m, "x...x...x...x...");
  std::string groove;
  for (int i = 0; i < 4; ++i) groove += std::string(kBassLine) + " | ";
  c.Play(kBass, b.At(kGroove), groove, kLeft, 1, 6);
  // The scratches fall on the last beat of the eighth and sixteenth groove measures, closing each
  // half.
  c.PlayHits(kScratchA, kGroove + 7, "............7...", kLeft);
  c.PlayHits(kScratchA, kGroove + 15, "............7...", kLeft);
  // Chorus: the bass on the off-beats and the clap.
  for (int m = kChorus; m < kFinal; ++m) {
    const int r = chordAt(m).root;
    // These are the off-beats, two sixteenths after each beat; the last one jumps an octave. Over
    // Bb the notes are 34, 34, 34, 46, and the octave asks for lane 4 where the root asks for lane
    // 2. The clap on steps 4 and 12 falls between them.
    for (int s : {2, 6, 10, 14}) {
      const int64_t t = b.At(m, s);
      const int p = s == 14 ? r + 12 : r;
      c.PlayOn(t, kLeft, {p == r ? 2 : 4, 3}, c.Snd(kBass, {p}, t, 2 * kSixteenth));
    }
    c.PlayHits(kClap, m, "....0.......0...", kLeft);
  }
  c.PlayHits(kScratchC, kChorus + 7, "............7...", kLeft);
  c.PlayHits(kScratchC, kChorus + 15, "............7...", kLeft);
  // Last part: the groove bass again with the kick on every beat.
  std::string groove3;
  for (int i = 0; i < 3; ++i) groove3 += std::string(kBassLine) + " | ";
  c.Play(kBass, b.At(kFinal), groove3, kLeft, 1, 6);
  for (int m = kFinal; m < kEnd; ++m) {
    // The player hits beats one and three and the background fills in two and four, so together
    // they make the full four-beat kick without doubling a hit.
    c.PlayHits(kKick, m, "0.......0.......", kLeft);
    c.BgmHits(kKick, m, "....x.......x...");
  }
  c.PlayHits(kScratchA, kFinal + 7, "............7...", kLeft);

  // ---- right side: stabs, then the lead ----
  auto stabs = [&](int m, const char* pattern) {
    const Chord ch = chordAt(m);
    // Each chord has its own pair of lanes, so the hand follows the
    // harmony.
    static const std::map<std::string, int> laneOf = {{"Dm", 2}, {"Bb", 0}, {"C", 1}, {"A", 4}, {"Gm", 3}, {"F", 5}};
    auto it = laneOf.find(prog[static_cast<size_t>(m)]);
    const int lane = it != laneOf.end() ? it->second : 2;
    int k = 0;
    for (int i = 0; pattern[i]; ++i) {
      if (pattern[i] == '.') continue;
      const int64_t t = b.At(m, i);
      // The first lane alternates from stab to stab through k. For Dm, with lane 2, the stabs ask
      // for 2, 4, 2, 4, with 3 and 6 also listed.
      c.PlayOn(t, kRight, {lane + (k++ % 2) * 2, lane + 1, 6}, c.Snd(kOrgan, ch.stab, t, 2 * kSixteenth));
    }
  };
  c.PlayHits(kCrash, kIntro, "7", kRight);
  for (int m = kIntro; m < kGroove; ++m) stabs(m, "..x...x...x...x.");
  // Each round of four measures has two of lead over Dm and Bb, then two of stabs over C and A.
  // The rounds alternate kCall1 and kCall2.
  for (int m = kGroove; m < kBreak; m += 4) {
    const bool second = ((m - kGroove) / 4) % 2 == 1;
    c.Play(kLead, b.At(m), second ? kCall2 : kCall1, kRight, 0, 6);
    stabs(m + 2, "..x...x...x...x.");
    stabs(m + 3, "..x...x...x.x.x.");
  }
  c.PlayHits(kCrash, kGroove, "7", kRight);
  c.PlayHits(kZap, kGroove + 11, "..............7.", kRight);
  // Break: the arpeggio goes back and forth between the sides.
  for (int m = kBreak; m < kChorus; ++m) {
    const std::vector<int> tones = chordAt(m).arp;
    for (int i = 0; i < 8; ++i) {
      const int step = i * 2;
      const int64_t t = b.At(m, step);
      // Pairs of eighths change sides: i = 0, 1, 4, 5 go left and 2, 3, 6, 7 go right. As the tone
      // is i % 4, the left has the two lower tones an octave down and the right the two upper ones
      // an octave up. Over Gm that is 43, 46, then 74, 79, played twice a measure.
      const bool left = (i / 2) % 2 == 0;
      const int tone = tones[static_cast<size_t>(i % 4)];
      if (left) {
        b.Note(t, kLeft, 2 + (i % 4), c.Snd(kBellLow, {tone - 12}, t, 2 * kSixteenth));
      } else {
        b.Note(t, kRight, i % 4, c.Snd(kBell, {tone + 12}, t, 2 * kSixteenth));
      }
    }
  }
  c.PlayHits(kCrash, kChorus, "7", kRight);
  c.Play(kLead, b.At(kChorus), kChorusLead, kRight, 0, 6);
  c.PlayHits(kCrash, kChorus + 8, "7", kRight);
  c.Play(kLead, b.At(kChorus + 8), kChorusLead2, kRight, 0, 6);
  // Last part: the answers without a rest, stabs on top, and the end.
  c.PlayHits(kCrash, kFinal, "7", kRight);
  // Six two-measure phrases back to back. kCall1 falls on Dm and Bb, and kCall2 on C and A.
  for (int m = kFinal; m < kEnd; m += 2) {
    const bool second = ((m - kFinal) / 2) % 2 == 1;
    c.Play(kLead, b.At(m), second ? kCall2 : kCall1, kRight, 0, 6);
  }
  c.PlayHits(kZap, kFinal + 11, "..............7.", kRight);
  {
    const int64_t t = b.At(kEnd);
    const Chord ch = chordAt(kEnd);
    // Everything at the end shares the time t, so both sides finish on one hit: bass and crash
    // left, chord and impact right.
    c.PlayOn(t, kLeft, {1}, c.Snd(kBass, {ch.root}, t, 8 * kSixteenth));
    c.PlayOn(t, kLeft, {7}, c.Snd(kCrash, {}, t, 0));
    c.Play(kLead, t, "D5/F5/A5/D6:8", kRight, 0, 6);
    c.PlayOn(t, kRight, {7}, c.Snd(kImpact, {}, t, 0));
  }

  // ---- background animation ----
  const int blank = b.Picture("bga_blank.bmp");
  const int title = b.Picture("bga_title.bmp");
  const int poor = b.Picture("bga_poor.bmp");
  std::vector<int> cyan, magenta;
  // The names registered here must match those put into song.pictures below, since WriteSong
  // writes only the pictures in that list.
  for (int f = 0; f < 4; ++f) cyan.push_back(b.Picture("bga_cyan" + std::to_string(f) + ".bmp"));
  for (int f = 0; f < 4; ++f) magenta.push_back(b.Picture("bga_magenta" + std::to_string(f) + ".bmp"));
  const int flash = b.Picture("bga_flash.bmp");
  // In BMS, channel 06 is the picture shown on a miss, 04 the base animation and 07 a layer drawn
  // over the base.
  b.Bga(0, 6, poor);
  b.Bga(0, 4, title);
  // The frame counter runs on across measures and wraps at the end of the list. With 4 steps per
  // frame the four pictures go round once a measure, with 2 steps twice.
  auto run = [&](int m0, int m1, const std::vector<int>& frames, int stepsPerFrame) {
    int f = 0;
    for (int m = m0; m < m1; ++m) {
      for (int s = 0; s < 16; s += stepsPerFrame) b.Bga(b.At(m, s), 4, frames[static_cast<size_t>(f++) % frames.size()]);
    }
  };
  run(kIntro, kGroove, cyan, 4);
  run(kGroove, kBreak, cyan, 2);
  run(kBreak, kChorus, magenta, 4);
  run(kChorus, kFinal, magenta, 2);
  // The last part swaps the colours every measure, like the two sides.
  for (int m = kFinal; m < kEnd; ++m) run(m, m + 1, (m % 2) ? magenta : cyan, 2);
  b.Bga(b.At(kEnd), 4, title);
  for (int m = kChorus; m < kEnd; m += 2) {
    b.Bga(b.At(m), 7, flash);
    // Ends the flash after two sixteenths; without the blank picture it would stay on the layer
    // until the next change.
    b.Bga(b.At(m, 2), 7, blank);
  }

  // WriteSong deletes this folder before it writes, so no other song may use the same name.
  song.folder = "demo_double";
  song.file = "demo_double.bms";
  // #PLAYER 3 marks a double-play chart. The BPM is written out here but also reaches the
  // ChartBuilder as kTwinCircuitBpm, so the two must be changed together. #TOTAL grows with the
  // notes of both sides, so it must be built after the last note is placed.
  song.header = {"#PLAYER 3", "#GENRE ELECTRO HOUSE", "#TITLE Twin Circuit", "#ARTIST kvt sound unit",
                 "#BPM 136", "#PLAYLEVEL 6", "#RANK 3",
                 "#TOTAL " + std::to_string(b.NoteCount(0) + b.NoteCount(1) + 200), "#STAGEFILE stage.bmp"};
  song.pictures.push_back({"stage.bmp", DrawStagePicture("TWIN CIRCUIT", "KVT SOUND UNIT", "ELECTRO HOUSE", Theme::Cyan)});
  song.pictures.push_back({"bga_blank.bmp", DrawBlank()});
  song.pictures.push_back({"bga_title.bmp", DrawTitleCard("TWIN CIRCUIT", Theme::Cyan)});
  song.pictures.push_back({"bga_poor.bmp", DrawPoor(Theme::Magenta)});
  for (int f = 0; f < 4; ++f) {
    song.pictures.push_back({"bga_cyan" + std::to_string(f) + ".bmp", DrawCircuit(Theme::Cyan, f, 4)});
    song.pictures.push_back({"bga_magenta" + std::to_string(f) + ".bmp", DrawCircuit(Theme::Magenta, f, 4)});
  }
  song.pictures.push_back({"bga_flash.bmp", DrawFlash(0)});
}

}  // namespace kvt::datagen
