/*
 * Collects a chart in integer time units and writes it out as text, and parses written parts into
 * tones. The constructor fixes where measures start; tempo changes, notes and background objects
 * are then added at absolute times. Sound and Picture hand out ids counted from 1, and Write
 * numbers its definition lines in the same order, so the ids held by notes stay valid. Ms reads
 * the tempo changes known at the time of the call, so tempos belong in the chart before lengths
 * are derived from it.
 */
#include "tools/datagen/demo_chart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace kvt::datagen {

// starts_ gets one entry more than lengths_, the last being the end of the chart: lengths 1.0 and
// 0.75 give 0, 192, 336. The loop reads lengths_ because the parameter has already been moved
// from.
ChartBuilder::ChartBuilder(double bpm, std::vector<double> lengths) : lengths_(std::move(lengths)), bpm0_(bpm) {
  int64_t s = 0;
  for (double l : lengths_) {
    starts_.push_back(s);
    s += std::llround(192.0 * l);
  }
  starts_.push_back(s);
}

// The measure is clamped, and Measures() itself is allowed and gives the end. The sixteenth is not
// limited, so it may run on into later measures.
int64_t ChartBuilder::At(int measure, int sixteenth) const {
  measure = std::clamp(measure, 0, Measures());
  return starts_[measure] + static_cast<int64_t>(sixteenth) * kSixteenth;
}

int64_t ChartBuilder::MeasureUnits(int measure) const {
  if (measure < 0 || measure >= Measures()) return 192;
  return starts_[measure + 1] - starts_[measure];
}

int64_t ChartBuilder::End() const { return starts_.back(); }

int ChartBuilder::MeasureOf(int64_t t) const {
  // Finds the first start after t and steps back one. With starts 0, 192, 336, t 192 gives measure
  // 1, and times from the end on fall into the last measure.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), t);
  int m = static_cast<int>(it - starts_.begin()) - 1;
  return std::clamp(m, 0, Measures() - 1);
}

void ChartBuilder::Tempo(int64_t t, double bpm) {
  tempos_.push_back({t, bpm});
  // A stable sort keeps changes at the same time in call order, so the later call wins in BpmAt.
  std::stable_sort(tempos_.begin(), tempos_.end(), [](const TempoChange& a, const TempoChange& b) { return a.t < b.t; });
}

double ChartBuilder::BpmAt(int64_t t) const {
  double b = bpm0_;
  for (const TempoChange& c : tempos_) {
    if (c.t > t) break;
    b = c.bpm;
  }
  return b;
}

// Sums the stretches between tempo changes; a reversed range gives the negated time. From 0 to 192
// at 120 with a change to 60 at 96, the halves take 1000 and 2000 ms.
double ChartBuilder::Ms(int64_t t0, int64_t t1) const {
  if (t1 < t0) return -Ms(t1, t0);
  // At tempo b, 192 units (four beats) take 4 x 60000 / b ms.
  double ms = 0;
  int64_t cur = t0;
  double b = BpmAt(t0);
  for (const TempoChange& c : tempos_) {
    // BpmAt has already counted changes up to t0, and one at t1 or later has no time left to act.
    if (c.t <= t0) continue;
    if (c.t >= t1) break;
    ms += static_cast<double>(c.t - cur) * 1250.0 / b;
    cur = c.t;
    b = c.bpm;
  }
  ms += static_cast<double>(t1 - cur) * 1250.0 / b;
  return ms;
}

// A known name returns its old id and the new spec is ignored, so a name must tell apart all specs
// that differ. Ids start at 1 because 00 marks an empty slot in the chart lines.
int ChartBuilder::Sound(const std::string& name, const SoundSpec& spec) {
  auto it = soundIds_.find(name);
  if (it != soundIds_.end()) return it->second;
  sounds_.push_back({name, spec});
  const int id = static_cast<int>(sounds_.size());
  soundIds_[name] = id;
  return id;
}

int ChartBuilder::Picture(const std::string& file) {
  for (size_t i = 0; i < pictures_.size(); ++i) {
    if (pictures_[i] == file) return static_cast<int>(i) + 1;
  }
  pictures_.push_back(file);
  return static_cast<int>(pictures_.size());
}

bool ChartBuilder::LaneFree(int64_t t, int side, int lane, int64_t minGap) const {
  for (const ChartNote& n : notes_) {
    // The gap counts both ways, and a distance of exactly minGap is allowed: with 24, a note at 96
    // blocks 73 to 119. The minimum of 1 still refuses two notes at one moment when minGap is 0.
    if (n.side == side && n.lane == lane && std::llabs(n.t - t) < std::max<int64_t>(minGap, 1)) return false;
  }
  return true;
}

bool ChartBuilder::Note(int64_t t, int side, int lane, int sound, int64_t minGap) {
  if (lane < 0 || lane > kScratch || side < 0 || side > 1 || t < 0 || t >= End()) return false;
  if (!LaneFree(t, side, lane, minGap)) return false;
  notes_.push_back({t, side, lane, sound});
  return true;
}

// Sounds outside the chart are dropped silently. Several at one moment are all kept, and Write
// spreads them over separate lines.
void ChartBuilder::Bgm(int64_t t, int sound) {
  if (t >= 0 && t < End()) objects_.push_back({t, 1, sound});
}

void ChartBuilder::Bga(int64_t t, int channel, int picture) {
  if (t < 0 || t >= End()) return;
  // One picture per channel and moment; a later call replaces it.
  for (ChartObject& o : objects_) {
    if (o.channel == channel && o.t == t) {
      o.value = picture;
      return;
    }
  }
  objects_.push_back({t, channel, picture});
}

int ChartBuilder::NoteCount(int side) const {
  return static_cast<int>(std::count_if(notes_.begin(), notes_.end(), [&](const ChartNote& n) { return n.side == side; }));
}

// Takes the time of the last item, not the end of its sound; an empty chart gives 0.
double ChartBuilder::LengthMs() const {
  int64_t last = 0;
  for (const ChartNote& n : notes_) last = std::max(last, n.t);
  for (const ChartObject& o : objects_) last = std::max(last, o.t);
  for (const TempoChange& c : tempos_) last = std::max(last, c.t);
  return Ms(0, last);
}

namespace {

std::string Hex2(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X", v & 0xFF);
  return b;
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// Keys 0 to 4 map to 11 to 15, keys 5 and 6 skip to 18 and 19, and the scratch is 16. The second
// side adds 10, so its scratch is 26.
int LaneChannel(int side, int lane) {
  static const int ch[8] = {11, 12, 13, 14, 15, 18, 19, 16};
  return ch[lane] + 10 * side;
}

struct Placed {
  int64_t u;  // units into the measure
  int value;
};

// One channel line holding the given objects of a measure of mu units: the
// coarsest grid that holds every object.
std::string Line(int measure, int channel, int64_t mu, const std::vector<Placed>& objs) {
  // Objects at 0, 48 and 96 in a measure of 192 give a gcd of 48, so four slots and eight digits.
  // An object at 0 leaves the gcd as it is, so alone it takes a single slot.
  int64_t g = mu;
  for (const Placed& p : objs) g = std::gcd(g, p.u);
  if (g <= 0) g = 1;
  const int64_t n = mu / g;
  std::string data(static_cast<size_t>(n) * 2, '0');
  // An object off the grid is reported but still written. Two objects at the same unit would share
  // a slot and the later would overwrite the earlier, so background sounds arrive here already
  // split into layers.
  for (const Placed& p : objs) {
    // A slot the reader cannot place exactly would shift the object.
    if ((192 * p.u) % mu != 0)
      std::fprintf(stderr, "demo songs: measure %d channel %d: unit %lld is off the grid\n", measure, channel,
                   static_cast<long long>(p.u));
    const std::string h = Hex2(p.value);
    data[static_cast<size_t>(p.u / g) * 2] = h[0];
    data[static_cast<size_t>(p.u / g) * 2 + 1] = h[1];
  }
  char head[16];
  std::snprintf(head, sizeof head, "#%03d%02d:", measure, channel);
  return head + data;
}

}  // namespace

std::string ChartBuilder::Write(const std::vector<std::string>& header) const {
  // This only warns: Hex2 keeps the low eight bits, so id 256 would be written as 00.
  if (sounds_.size() > 255 || pictures_.size() > 255)
    std::fprintf(stderr, "demo songs: %zu sounds and %zu pictures, more than two hex digits hold\n", sounds_.size(),
                 pictures_.size());
  std::vector<std::string> out;
  out.push_back("");
  out.push_back("*---------------------- HEADER FIELD");
  out.push_back("");
  for (const std::string& h : header) out.push_back(h);
  out.push_back("");
  for (size_t i = 0; i < sounds_.size(); ++i) out.push_back("#WAV" + Hex2(static_cast<int>(i) + 1) + " " + sounds_[i].name + ".wav");
  out.push_back("");
  for (size_t i = 0; i < pictures_.size(); ++i) out.push_back("#BMP" + Hex2(static_cast<int>(i) + 1) + " " + pictures_[i]);
  out.push_back("");

  // Tempos the two-digit channel cannot hold go through the tempo table.
  std::vector<double> table;
  struct TempoObj {
    int64_t t;
    int channel, value;
  };
  std::vector<TempoObj> tobjs;
  for (const TempoChange& c : tempos_) {
    const double r = std::round(c.bpm);
    // A whole tempo from 1 to 255 is written directly in hex on channel 3, 140 as 8C. Others, such
    // as 132.5, get a #BPM line and channel 8 carries its number.
    if (std::fabs(c.bpm - r) < 1e-9 && r >= 1 && r <= 255) {
      tobjs.push_back({c.t, 3, static_cast<int>(r)});
    } else {
      auto it = std::find(table.begin(), table.end(), c.bpm);
      // The id must be taken before push_back, which can invalidate the iterator. For a tempo not
      // found, it points at the end and so gives the number of the entry about to be added.
      int id = static_cast<int>(it - table.begin()) + 1;
      if (it == table.end()) table.push_back(c.bpm);
      tobjs.push_back({c.t, 8, id});
    }
  }
  for (size_t i = 0; i < table.size(); ++i) out.push_back("#BPM" + Hex2(static_cast<int>(i) + 1) + " " + Num(table[i]));
  if (!table.empty()) out.push_back("");

  out.push_back("*---------------------- MAIN DATA FIELD");
  out.push_back("");
  for (int m = 0; m < Measures(); ++m) {
    const int64_t m0 = starts_[m], m1 = starts_[m + 1];
    const int64_t mu = m1 - m0;
    std::vector<std::string> lines;
    // Only lengths other than 1 are written out.
    if (std::fabs(lengths_[m] - 1.0) > 1e-9) {
      char b[32];
      std::snprintf(b, sizeof b, "#%03d02:%s", m, Num(lengths_[m]).c_str());
      lines.push_back(b);
    }
    // Background sounds: as many lines as sounds meet at one moment.
    std::vector<std::vector<Placed>> layers;
    std::map<int, std::vector<Placed>> byChannel;
    for (const ChartObject& o : objects_) {
      // The start is inclusive and the end exclusive, so an object on a bar line belongs to the
      // later measure only.
      if (o.t < m0 || o.t >= m1) continue;
      const Placed p{o.t - m0, o.value};
      if (o.channel == 1) {
        // Takes the first layer with nothing at this unit. Sounds at 0, 0 and 48 give two layers,
        // 0 with 48 and a lone 0.
        size_t k = 0;
        while (k < layers.size() &&
               std::any_of(layers[k].begin(), layers[k].end(), [&](const Placed& q) { return q.u == p.u; }))
          ++k;
        if (k == layers.size()) layers.emplace_back();
        layers[k].push_back(p);
      } else {
        byChannel[o.channel].push_back(p);
      }
    }
    for (const TempoObj& o : tobjs) {
      if (o.t >= m0 && o.t < m1) byChannel[o.channel].push_back({o.t - m0, o.value});
    }
    for (const auto& layer : layers) lines.push_back(Line(m, 1, mu, layer));
    for (const auto& [ch, objs] : byChannel) lines.push_back(Line(m, ch, mu, objs));
    std::map<int, std::vector<Placed>> lanes;
    for (const ChartNote& n : notes_) {
      if (n.t >= m0 && n.t < m1) lanes[LaneChannel(n.side, n.lane)].push_back({n.t - m0, n.sound});
    }
    for (const auto& [ch, objs] : lanes) lines.push_back(Line(m, ch, mu, objs));
    // An empty 4/4 measure can be left out because each line carries its own measure number.
    if (lines.empty()) continue;
    for (std::string& l : lines) out.push_back(std::move(l));
    out.push_back("");
  }
  std::string text;
  for (const std::string& l : out) text += l + "\r\n";
  return text;
}

// ---- writing parts ----

int ParsePitch(std::string_view s) {
  // Returns a MIDI number, or -1 for anything malformed, including trailing characters. F#4 is 5 +
  // 1 + (4 + 1) * 12 = 66. Only the first letter may be either case; after it, b is a flat, so bb4
  // is 70.
  if (s.empty()) return -1;
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (c < 'A' || c > 'G') return -1;
  int semis = base[c - 'A'];
  size_t i = 1;
  while (i < s.size() && (s[i] == '#' || s[i] == 'b')) {
    semis += s[i] == '#' ? 1 : -1;
    ++i;
  }
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
  int oct = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) oct = oct * 10 + (s[i++] - '0');
  if (i != s.size()) return -1;
  return (oct + 1) * 12 + semis;
}

// Writes sharps as s and has no flats: 66 becomes fs4, and 70 becomes as4 even if it was written
// Bb4. The double modulo keeps the index valid for negative numbers.
std::string PitchName(int midi) {
  static const char* names[12] = {"c", "cs", "d", "ds", "e", "f", "fs", "g", "gs", "a", "as", "b"};
  const int oct = midi / 12 - 1;
  return std::string(names[((midi % 12) + 12) % 12]) + std::to_string(oct);
}

std::vector<Tone> ParsePart(int64_t start, std::string_view text) {
  std::vector<Tone> out;
  int64_t t = start;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '|')) ++i;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '|') ++j;
    std::string_view tok = text.substr(i, j - i);
    i = j;
    const size_t colon = tok.find(':');
    // A token without a length is reported and skipped, and time does not advance for it.
    if (colon == std::string_view::npos) {
      std::fprintf(stderr, "demo songs: token without a length: %.*s\n", static_cast<int>(tok.size()), tok.data());
      continue;
    }
    std::string_view notes = tok.substr(0, colon);
    std::string_view rest = tok.substr(colon + 1);
    int lane = -1;
    const size_t at = rest.find('@');
    if (at != std::string_view::npos) {
      lane = std::atoi(std::string(rest.substr(at + 1)).c_str());
      rest = rest.substr(0, at);
    }
    const int64_t len = std::atoi(std::string(rest).c_str()) * static_cast<int64_t>(kSixteenth);
    Tone tone;
    tone.t = t;
    tone.len = len;
    tone.lane = lane;
    // A rest produces no tone and only moves the time on.
    if (notes != "r") {
      size_t p = 0;
      // The <= lets the last pitch through, since p ends at size + 1 after it. It also means that
      // a trailing slash is reported as a bad pitch.
      while (p <= notes.size()) {
        size_t q = notes.find('/', p);
        if (q == std::string_view::npos) q = notes.size();
        const int pitch = ParsePitch(notes.substr(p, q - p));
        if (pitch < 0) {
          std::fprintf(stderr, "demo songs: bad pitch in %.*s\n", static_cast<int>(tok.size()), tok.data());
        } else {
          tone.pitches.push_back(pitch);
        }
        p = q + 1;
      }
      out.push_back(tone);
    }
    t += len;
  }
  return out;
}

// The classes must stay in ascending order, as the last one that fits wins: 480 gives 450.
// Anything below 60 still gives 60, so the result can be longer than ms there.
int GateClass(double ms) {
  static const int classes[] = {60, 80, 100, 120, 150, 180, 240, 300, 360, 450, 540, 720, 900, 1080, 1440, 1800, 2400, 3200};
  int best = classes[0];
  for (int c : classes) {
    if (c <= ms) best = c;
  }
  return best;
}

}  // namespace kvt::datagen
