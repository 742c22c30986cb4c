// Charts the benchmarks generate: a typical 7-key chart and a dense one of
// about 60,000 objects.
#pragma once
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>

namespace kvt::bench {

inline std::string Hex2(int v) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return std::string{digits[(v / 36) % 36], digits[v % 36]};
}

inline std::string Measure(int m, int ch) {
  char b[16];
  std::snprintf(b, sizeof b, "#%03d%02d:", m, ch);
  return b;
}

// About 2,000 notes over 120 measures: key sounds, background sounds, a few
// tempo changes and a background animation, as charts usually are.
inline std::string TypicalChart() {
  std::mt19937 gen(7);
  std::string t;
  t += "*---------------------- HEADER FIELD\r\n\r\n#PLAYER 1\r\n#GENRE Bench\r\n#TITLE Typical Seven Keys\r\n";
  t += "#ARTIST someone\r\n#BPM 150\r\n#PLAYLEVEL 9\r\n#RANK 2\r\n#TOTAL 400\r\n#STAGEFILE stage.bmp\r\n\r\n";
  for (int i = 1; i < 600; ++i) t += "#WAV" + Hex2(i) + " sound_" + std::to_string(i) + ".wav\r\n";
  for (int i = 1; i < 60; ++i) t += "#BMP" + Hex2(i) + " bga_" + std::to_string(i) + ".bmp\r\n";
  t += "#BPM01 175.5\r\n#BPM02 150\r\n\r\n*---------------------- MAIN DATA FIELD\r\n\r\n";
  const int lanes[] = {11, 12, 13, 14, 15, 18, 19, 16};
  int notes = 0, wav = 1;
  for (int m = 0; m < 120; ++m) {
    for (int b = 0; b < 3; ++b) {
      t += Measure(m, 1);
      for (int k = 0; k < 8; ++k) t += (gen() % 3) ? "00" : Hex2(wav++ % 599 + 1);
      t += "\r\n";
    }
    t += Measure(m, 4);
    for (int k = 0; k < 4; ++k) t += Hex2((m * 4 + k) % 59 + 1);
    t += "\r\n";
    if (m % 30 == 29) t += Measure(m, 8) + "0102\r\n";
    if (m % 40 == 20) t += Measure(m, 3) + "96\r\n";
    for (int lane : lanes) {
      std::string line = Measure(m, lane);
      for (int k = 0; k < 16; ++k) {
        bool note = notes < 2000 && gen() % 8 < 2;
        line += note ? Hex2(wav++ % 599 + 1) : "00";
        notes += note;
      }
      t += line + "\r\n";
    }
    t += "\r\n";
  }
  return t;
}

// 333 measures of 16 slots on each channel given (two of three slots
// filled), with a tempo change every 50 measures.
inline std::string GeneratedMeasures(std::initializer_list<int> channels) {
  std::string t;
  int v = 1;
  for (int m = 0; m < 333; ++m) {
    if (m % 50 == 0) t += Measure(m, 3) + "B4\r\n";
    for (int ch : channels) {
      t += Measure(m, ch);
      for (int k = 0; k < 16; ++k) t += (k % 3 == 0) ? "00" : Hex2(v++ % 255 + 1);
      t += "\r\n";
    }
  }
  return t;
}

// About 60,000 objects: 333 measures of dense lines on every lane and a
// few background channels.
inline std::string GeneratedChart() {
  std::string t = "#TITLE Generated\r\n#ARTIST bench\r\n#BPM 180\r\n#PLAYER 3\r\n";
  for (int i = 1; i < 256; ++i) t += "#WAV" + Hex2(i) + " s" + std::to_string(i) + ".ogg\r\n";
  return t + GeneratedMeasures({1, 11, 12, 13, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 28, 29, 4});
}

// The same density on player 1's lanes, the background channel and the BGA
// channels, with no #WAV or #BMP lines: for timing frames, not file loads.
inline std::string GeneratedChartOneSide() {
  std::string t = "#TITLE Generated\r\n#ARTIST bench\r\n#BPM 180\r\n#PLAYER 1\r\n";
  return t + GeneratedMeasures({1, 1, 1, 1, 1, 1, 1, 1, 11, 12, 13, 14, 15, 16, 18, 19, 4, 7});
}

// A benchmark's running mean and worst, in microseconds.
struct Stats {
  double total = 0, worst = 0;
  long n = 0;
  void Add(double us) {
    total += us;
    worst = std::max(worst, us);
    n++;
  }
  double Mean() const { return n ? total / static_cast<double>(n) : 0; }
};

}  // namespace kvt::bench
