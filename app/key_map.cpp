/*
 * Supplies the default key map and converts maps to and from their file form. Reading lets through
 * only values that IsKeyFunction accepts, so a damaged file cannot bring an unknown function into
 * the map. Writing encodes the whole map first and hands it over as one block.
 */
#include "app/key_map.h"

#include "engine/common/app_path.h"
#include "platform/file_io.h"

namespace kvt {

KeyMapState keymap;

bool IsKeyFunction(int32_t v) { return (v >= 0 && v <= 8) || (v >= 11 && v <= 29); }

// Codes not listed stay 0, which is unbound. Several codes may share a function, as 57 and 42 do
// with 16.
KeyMap DefaultKeyMap() {
  KeyMap m{};
  struct Bind {
    int code, fn;
  };
  static constexpr Bind kDefault[] = {{44, 11}, {31, 12}, {45, 13}, {32, 14}, {46, 15}, {33, 18},
                                      {47, 19}, {57, 16}, {42, 16}, {49, 21}, {36, 22}, {50, 23},
                                      {37, 24}, {51, 25}, {38, 26}, {52, 28}, {28, 29}, {54, 29}};
  for (const Bind& b : kDefault) m[static_cast<size_t>(b.code)] = static_cast<int16_t>(b.fn);
  return m;
}

std::string KeyConfigFilePath() { return AppPath + "/_kvtfiles/kvt_keycnf.dat"; }

KeyMapReadResult ReadKeyMapFile(const std::string& path, KeyMap& map) {
  map.fill(0);
  std::string bytes;
  FileReadStatus st = ReadRegularFile(path, bytes, 1 << 20);
  if (st == FileReadStatus::Missing) return KeyMapReadResult::Missing;
  if (st != FileReadStatus::Ok) return KeyMapReadResult::Failed;
  // An odd last byte is dropped: 5 bytes give 2 entries. Entries beyond the file's end keep the 0
  // from the fill above.
  size_t n = bytes.size() / 2;
  if (n > static_cast<size_t>(KEY_CODES)) n = KEY_CODES;
  for (size_t c = 0; c < n; c++) {
    // Taken as unsigned, because a negative char would set all the high bits when the two bytes
    // are joined. The bytes 0x0B 0x00 give 11.
    auto lo = static_cast<uint8_t>(bytes[2 * c]);
    auto hi = static_cast<uint8_t>(bytes[2 * c + 1]);
    auto v = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    map[c] = IsKeyFunction(v) ? v : 0;
  }
  return KeyMapReadResult::Ok;
}

std::string EncodeKeyMap(const KeyMap& map) {
  std::string bytes(KEY_MAP_FILE_BYTES, '\0');
  for (size_t c = 0; c < map.size(); c++) {
    auto v = static_cast<uint16_t>(map[c]);
    bytes[2 * c] = static_cast<char>(v & 0xFF);
    bytes[2 * c + 1] = static_cast<char>(v >> 8);
  }
  return bytes;
}

bool WriteKeyMapFile(const std::string& path, const KeyMap& map) {
  return OverwriteFileAtomic(path, EncodeKeyMap(map));
}

}  // namespace kvt
