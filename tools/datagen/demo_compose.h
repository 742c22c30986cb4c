// Writing music into a chart: instruments, background parts, player parts
// whose notes are laid on lanes by pitch, drum patterns and arpeggios.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/datagen/demo_chart.h"

namespace kvt::datagen {

struct Inst {
  Voice voice = Voice::Kick;
  std::string prefix;  // file name prefix of its sounds
  float gain = 1.0f;
  int variant = 0;
  bool gated = true;  // sounds are cut to the length of their notes
  int fixedMs = 0;    // otherwise, the gate of every sound
  bool pump = false;  // pads that duck on every beat
};

class Composer {
 public:
  explicit Composer(ChartBuilder& builder) : b(builder) {}
  ChartBuilder& b;

  // The sound of one note (or one chord) of an instrument at chart time t
  // lasting len units.
  int Snd(const Inst& in, const std::vector<int>& pitches, int64_t t, int64_t len);

  // A written part in the background; a chord is one sound.
  void Bgm(const Inst& in, int64_t start, std::string_view text, int transpose = 0);
  // Hits in a pattern of sixteenths ("x..x"), in the background.
  void BgmHits(const Inst& in, int measure, std::string_view pattern, int pitch = -1, int length16 = 1);
  // An arpeggio of sixteenths over the given chord tones: pattern holds
  // indexes into tones, '.' for a rest.
  void Arp(const Inst& in, int measure, const std::vector<int>& tones, std::string_view pattern);

  // A written part for the player of a side, laid on lanes lo..hi by pitch
  // (higher notes further right, the melody's contour kept). Every note of
  // a chord is its own note with its own sound. Returns the notes placed.
  int Play(const Inst& in, int64_t start, std::string_view text, int side, int lo, int hi, int transpose = 0);
  // Hits for the player: pattern digits are lanes ('7' the scratch), '.'
  // rests.
  int PlayHits(const Inst& in, int measure, std::string_view pattern, int side, int pitch = -1, int length16 = 1);
  // One note on the first free lane of prefs.
  bool PlayOn(int64_t t, int side, const std::vector<int>& prefs, int sound);
  // Lanes lo..hi ordered from the one furthest from any note at t.
  std::vector<int> FarLanes(int64_t t, int side, int lo, int hi) const;

 private:
  // The lane the note went to, -1 when every lane was taken.
  int Place(int64_t t, int side, int lane, int lo, int hi, int dir, int sound);
};

}  // namespace kvt::datagen
