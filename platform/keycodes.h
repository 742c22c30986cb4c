// Key codes of the program: the scan codes of the PC keyboard (set 1, the
// extended keys as 0x80 + code), so that key-map files of the Windows
// program stay valid. One table gives them from SDL scancodes (the game
// window) and from X keycodes (the toolkit's windows).
#pragma once
#include <cstdint>

namespace kvt {

// 0 for a key the table does not know.
int32_t ScanCodeFromSdl(int32_t sdlScancode);
int32_t ScanCodeFromX(uint32_t xKeycode);

}  // namespace kvt
