// Builds a chart from a composition: measures of any length, a tempo map,
// player notes on the lanes of one or two sides, background sounds and
// background pictures; writes it as chart text and keeps the sounds it
// names so that the generator can render them.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datagen/demo_synth.h"

namespace kvt::datagen {

// Chart time in units of 1/48 beat: 192 to a 4/4 measure.
constexpr int kBeat = 48;
constexpr int kSixteenth = 12;
// Lanes of one side: keys 0..6, then the scratch.
constexpr int kScratch = 7;

struct ChartNote {
  int64_t t = 0;
  int side = 0;
  int lane = 0;
  int sound = 0;
};

struct ChartObject {
  int64_t t = 0;
  int channel = 0;  // 1 background sound, 4/6/7 pictures
  int value = 0;
};

struct TempoChange {
  int64_t t = 0;
  double bpm = 0;
};

struct NamedSound {
  std::string name;  // file name without extension
  SoundSpec spec;
};

class ChartBuilder {
 public:
  // lengths: measure length factor of every measure (1.0 = 4/4).
  ChartBuilder(double bpm, std::vector<double> lengths);

  int Measures() const { return static_cast<int>(lengths_.size()); }
  int64_t At(int measure, int sixteenth = 0) const;
  int64_t MeasureUnits(int measure) const;
  int64_t End() const;

  void Tempo(int64_t t, double bpm);
  double BpmAt(int64_t t) const;
  double Ms(int64_t t0, int64_t t1) const;
  double MsAt(int64_t t) const { return Ms(0, t); }

  // The id of a sound, made once per name.
  int Sound(const std::string& name, const SoundSpec& spec);
  int Picture(const std::string& file);

  // A player note. Refused (false) when the lane holds a note closer than
  // minGap units, so that no two notes collide and no jack is too fast.
  bool Note(int64_t t, int side, int lane, int sound, int64_t minGap = 24);
  bool LaneFree(int64_t t, int side, int lane, int64_t minGap = 24) const;
  void Bgm(int64_t t, int sound);
  void Bga(int64_t t, int channel, int picture);

  const std::vector<ChartNote>& Notes() const { return notes_; }
  const std::vector<NamedSound>& Sounds() const { return sounds_; }
  const std::vector<std::string>& Pictures() const { return pictures_; }
  int NoteCount(int side) const;
  // Play time from the start to the last object, as the player computes it.
  double LengthMs() const;

  // header: lines placed before the definitions, e.g. "#TITLE x".
  std::string Write(const std::vector<std::string>& header) const;

 private:
  std::vector<double> lengths_;
  std::vector<int64_t> starts_;
  double bpm0_;
  std::vector<TempoChange> tempos_;
  std::vector<ChartNote> notes_;
  std::vector<ChartObject> objects_;
  std::vector<NamedSound> sounds_;
  std::map<std::string, int> soundIds_;
  std::vector<std::string> pictures_;

  int MeasureOf(int64_t t) const;
};

// A tone of a written part: start, length and pitches (empty for a rest).
struct Tone {
  int64_t t = 0;
  int64_t len = 0;
  std::vector<int> pitches;
  int lane = -1;  // written lane hint ("@n"), -1 when none
};

// Parses a part written as tokens "C5:2", "F#4/A4:4" (a chord), "r:4" (a
// rest) and "@3" after a length (a lane hint), lengths in sixteenths; "|"
// separates measures and is ignored. start is the chart time of the first
// token.
std::vector<Tone> ParsePart(int64_t start, std::string_view text);
int ParsePitch(std::string_view name);
std::string PitchName(int midi);

// The longest of a set of gate lengths that fits into ms: notes of nearby
// lengths then share one sound.
int GateClass(double ms);

}  // namespace kvt::datagen
