// The battle's messages: a 32-bit code, then the code's fields in a fixed
// order and width (little-endian; strings as a 16-bit byte count and their
// bytes).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvt {

constexpr int32_t NetMsgInit = 0;
constexpr int32_t NetMsgCurSong = 2;
constexpr int32_t NetMsgDecideSong = 3;
constexpr int32_t NetMsgSongReady = 4;
constexpr int32_t NetMsgStandby = 5;
constexpr int32_t NetMsgSongStart = 6;
constexpr int32_t NetMsgEnd = 7;
constexpr int32_t NetMsgAllEnd = 8;
constexpr int32_t NetMsgGaugeData = 9;
constexpr int32_t NetMsgAttack = 13;

// The screen modes a host's player list may name.
constexpr int32_t kMaxScreenMode = 12;

struct InitEntry {
  int32_t id = 0;
  std::string name;
};
struct InitMsg {
  std::vector<InitEntry> players;  // at most five
  int32_t screenMode = 0;
};
// The chart a player has under the cursor or has decided (codes 2 and 3).
struct SongMsg {
  std::string genre, title, artist;
  uint8_t playLevel = 0;
  int32_t length = 0;
  int16_t noteCount = 0;
};
struct GaugeMsg {
  uint8_t progress = 0;
  uint8_t gauge = 0;
  float judgePoints = 0, score = 0;
  std::array<int16_t, 5> judgeCounts{};
};

std::vector<uint8_t> EncodeInit(const InitMsg& m);
std::vector<uint8_t> EncodeSong(int32_t code, const SongMsg& m);
std::vector<uint8_t> EncodeGauge(const GaugeMsg& m);
std::vector<uint8_t> EncodeAttack(uint8_t type);
// A message of a code with no fields (4 to 8).
std::vector<uint8_t> EncodeBare(int32_t code);

// The code of a message; false when it is shorter than one.
bool MessageCode(const std::vector<uint8_t>& msg, int32_t& code);
// Each decoder reads the whole message, code included, and gives false
// (leaving out untouched) unless every field reads and nothing is left over.
// An Init with more than five players or a screen mode outside 0..12 does
// not decode.
bool DecodeInit(const std::vector<uint8_t>& msg, InitMsg& out);
bool DecodeSong(const std::vector<uint8_t>& msg, SongMsg& out);
bool DecodeGauge(const std::vector<uint8_t>& msg, GaugeMsg& out);
bool DecodeAttack(const std::vector<uint8_t>& msg, uint8_t& type);
bool DecodeBare(const std::vector<uint8_t>& msg);

}  // namespace kvt
