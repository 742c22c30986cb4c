// Calls of the song road into screens and files other branches build; the
// no-op bodies are in stubs_road.cpp.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

void clearPlayList();
void writePlayList();
void JukeReady();
void resetpe();
void RestartListAnimation();
void ResetListAfterPlay();
void SetSelectSoundVolume(int32_t volume);
void EnablePreviewTimer();
void SetCursorPos(int32_t x, int32_t y);
void SendCurSongData(bool decided);
void NetMsgStandby();
void NetChkStartSong();

}  // namespace kvt
