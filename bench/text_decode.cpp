// Decoding speed of outside text: chart-like ASCII, ASCII with CP932
// lines, and UTF-8 with Japanese, in megabytes per second.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/text.h"

namespace {
// Decodes the whole text again and again until at least half a second has passed, so that a short
// pass is not lost in clock noise. The rate counts input bytes, not decoded ones: 100 passes over
// 2 MB in 0.5 s give 400 MB/s.
double mbPerSecond(const std::string& bytes, size_t& outSize) {
  using clk = std::chrono::steady_clock;
  int reps = 0;
  auto t0 = clk::now();
  double secs = 0;
  do {
    outSize = kvt::DecodeExternalText(bytes).size();
    reps++;
    secs = std::chrono::duration<double>(clk::now() - t0).count();
  } while (secs < 0.5);
  return static_cast<double>(bytes.size()) * reps / secs / 1e6;
}
}  // namespace

int main() {
  std::string ascii, cp932, utf8;
  // Each common line is 25 bytes, so the loop ends after 80,000 rounds; the other two texts gain
  // 4,000 title lines on top.
  for (int i = 0; ascii.size() < 2000000; i++) {
    char line[64];
    std::snprintf(line, sizeof line, "#%03d11:0A0B0C0D0E0F0G0H\r\n", i % 1000);
    ascii += line;
    cp932 += line;
    utf8 += line;
    if (i % 20 == 0) {
      cp932 += "#TITLE \x83\x65\x83\x58\x83\x67\x8B\xC8\r\n";
      utf8 += "#TITLE テスト曲\r\n";
    }
  }
  size_t n = 0;
  std::printf("ascii chart text : %8.1f MB/s\n", mbPerSecond(ascii, n));
  std::printf("with cp932 lines : %8.1f MB/s\n", mbPerSecond(cp932, n));
  std::printf("with utf-8 lines : %8.1f MB/s\n", mbPerSecond(utf8, n));
  return 0;
}
