// Calls of the song road into screens and files other branches build; the
// no-op bodies are in stubs_road.cpp.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

void SetCursorPos(int32_t x, int32_t y);
void NetMsgStandby();
void NetChkStartSong();

}  // namespace kvt
