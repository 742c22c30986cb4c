// The key map: the game function of every key code, its default and the
// 802-byte key map file (401 little-endian 16-bit values).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "media/input.h"

namespace kvt {

using KeyMap = std::array<int16_t, KEY_CODES>;
constexpr size_t KEY_MAP_FILE_BYTES = 2 * KEY_CODES;

struct KeyMapState {
  KeyMap KeyFunctionMap{};
};
extern KeyMapState keymap;

// A value the map may hold: 0..8 and 11..29.
bool IsKeyFunction(int32_t value);
KeyMap DefaultKeyMap();
// AppPath/_kvtfiles/kvt_keycnf.dat
std::string KeyConfigFilePath();

enum class KeyMapReadResult { Ok, Missing, Failed };
// Reads the file into map (cleared first). A value that is no key function
// reads as unbound; a short file gives the entries it holds. Failed: the
// file exists but cannot be read (a folder, no permission); map is then
// all unbound.
KeyMapReadResult ReadKeyMapFile(const std::string& path, KeyMap& map);
// The 802 bytes from the first byte of the file, over whatever it held.
bool WriteKeyMapFile(const std::string& path, const KeyMap& map);
std::string EncodeKeyMap(const KeyMap& map);

}  // namespace kvt
