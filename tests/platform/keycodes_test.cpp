/*
 * Checks that two routes to a key's scan code agree: one starts from an SDL scancode, the other
 * from an X keycode, which is the evdev code plus 8. One table gives the expected result for both.
 * Zero stands for no key, and the last test makes sure that no other code is shared by two SDL
 * keys.
 */
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/keycodes.h"

using namespace kvt;

namespace {

// Every key of the default key map and every key the game's option keys,
// play keys and list screens name, by its SDL scancode and its evdev code
// (X keycode - 8).
struct Key {
  int32_t scan;
  SDL_Scancode sdl;
  uint32_t evdev;
};
const Key kKeys[] = {
    // Default key map.
    {44, SDL_SCANCODE_Z, 44}, {31, SDL_SCANCODE_S, 31}, {45, SDL_SCANCODE_X, 45}, {32, SDL_SCANCODE_D, 32},
    {46, SDL_SCANCODE_C, 46}, {33, SDL_SCANCODE_F, 33}, {47, SDL_SCANCODE_V, 47}, {57, SDL_SCANCODE_SPACE, 57},
    {42, SDL_SCANCODE_LSHIFT, 42}, {49, SDL_SCANCODE_N, 49}, {36, SDL_SCANCODE_J, 36}, {50, SDL_SCANCODE_M, 50},
    {37, SDL_SCANCODE_K, 37}, {51, SDL_SCANCODE_COMMA, 51}, {38, SDL_SCANCODE_L, 38},
    {52, SDL_SCANCODE_PERIOD, 52}, {28, SDL_SCANCODE_RETURN, 28}, {54, SDL_SCANCODE_RSHIFT, 54},
    // Routing and option keys.
    {1, SDL_SCANCODE_ESCAPE, 1}, {2, SDL_SCANCODE_1, 2}, {3, SDL_SCANCODE_2, 3}, {4, SDL_SCANCODE_3, 4},
    {5, SDL_SCANCODE_4, 5}, {6, SDL_SCANCODE_5, 6}, {8, SDL_SCANCODE_7, 8}, {9, SDL_SCANCODE_8, 9},
    {15, SDL_SCANCODE_TAB, 15}, {65, SDL_SCANCODE_F7, 65}, {66, SDL_SCANCODE_F8, 66},
    {67, SDL_SCANCODE_F9, 67}, {68, SDL_SCANCODE_F10, 68}, {73, SDL_SCANCODE_KP_9, 73},
    {75, SDL_SCANCODE_KP_4, 75}, {79, SDL_SCANCODE_KP_1, 79}, {80, SDL_SCANCODE_KP_2, 80},
    {81, SDL_SCANCODE_KP_3, 81}, {82, SDL_SCANCODE_KP_0, 82}, {87, SDL_SCANCODE_F11, 87},
    // Play keys.
    {59, SDL_SCANCODE_F1, 59}, {60, SDL_SCANCODE_F2, 60}, {88, SDL_SCANCODE_F12, 88},
    // Cursor keys (extended: 0x80 + code).
    {200, SDL_SCANCODE_UP, 103}, {201, SDL_SCANCODE_PAGEUP, 104}, {203, SDL_SCANCODE_LEFT, 105},
    {205, SDL_SCANCODE_RIGHT, 106}, {208, SDL_SCANCODE_DOWN, 108}, {209, SDL_SCANCODE_PAGEDOWN, 109},
    {156, SDL_SCANCODE_KP_ENTER, 96}, {157, SDL_SCANCODE_RCTRL, 97}, {184, SDL_SCANCODE_RALT, 100},
};

// For plain keys the scan code equals the evdev code, but extended keys need a real translation:
// cursor up is evdev 103, so X sends 111, and the result must be 200, which is 0x80 + 72.
TEST(KeyCodes, BothPathsGiveTheScanCodeOfEveryNamedKey) {
  for (const Key& k : kKeys) {
    EXPECT_EQ(ScanCodeFromSdl(k.sdl), k.scan) << "SDL scancode " << k.sdl;
    EXPECT_EQ(ScanCodeFromX(k.evdev + 8), k.scan) << "X keycode " << k.evdev + 8;
  }
}

TEST(KeyCodes, UnknownAndOutOfRangeKeysGiveZero) {
  EXPECT_EQ(ScanCodeFromSdl(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(ScanCodeFromSdl(-1), 0);
  EXPECT_EQ(ScanCodeFromSdl(100000), 0);
  // X keycodes below 8 have no evdev code: 7 - 8 wraps round in unsigned arithmetic. 8 + 256 is
  // the first keycode whose evdev code no longer fits in a byte.
  EXPECT_EQ(ScanCodeFromX(0), 0);
  EXPECT_EQ(ScanCodeFromX(7), 0);
  EXPECT_EQ(ScanCodeFromX(8 + 256), 0);
  EXPECT_EQ(ScanCodeFromX(0xFFFFFFFFu), 0);
}

TEST(KeyCodes, NoTwoSdlKeysShareAScanCode) {
  // Indexed by scan code, each entry holds the SDL key that claimed it. Zero can mean unclaimed
  // because the loop starts at 1.
  int seen[256] = {};
  for (int s = 1; s < SDL_NUM_SCANCODES; s++) {
    int32_t c = ScanCodeFromSdl(s);
    if (c == 0) continue;
    EXPECT_EQ(seen[c], 0) << "scan code " << c << " from SDL " << s << " and " << seen[c];
    seen[c] = s;
  }
}

}  // namespace
