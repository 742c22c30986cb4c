// One frame of the select screens: the song list, the list of jukebox
// lists, the course list and the two network waits. The sprite panels come
// from the select-screen pictures, the list and its titles from the text
// layer; the frame also runs the clear-mark scanner and the select music's
// fade-in, and ends the select-screen wipes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace kvt {

// Degrees to radians as the screens have always counted them.
constexpr double kDeg = 3.1415 / 180.0;

// Draws and presents one select frame.
void DrawList();
// The text part of the frame (rows, title block, header, course stages,
// index, key help, overlay messages), on the back buffer.
void DrawSelectTextLayer();
// One step of the clear-mark scanner.
void ClearMarkScanStep();
// One frame of the lane-option screen, presented.
void DrawLaneOptionScreen();

// i brought into 0..last by adding or taking away last + 1 as often as
// needed; 0 for an empty list (last below 0).
int32_t WrapListIndex(int64_t i, int32_t last);
// The rectangle of list row L (0 the cursor row) while the list is shifted
// by scrollOffset rows, without the cursor row's kick.
Rect ListRowRect(int32_t L, float scrollOffset);
// Brightness 1..255 of row L while the fade clock stands at listFade ms.
int32_t ListRowBrightness(float listFade, int32_t L);
// The first stage shown of a course of numSongs stages, elapsedMs after
// the cursor came to it (pages of five, turned every second).
int32_t CoursePageStart(int32_t elapsedMs, int32_t numSongs);
// The text of the play count: three digits, "!" after them when cleared.
std::string PlayCountText(int32_t count, bool cleared);
// Hi-speed in its shortest decimal form ("1.5", "0.25", "2").
std::string ShortDecimal(float value);

}  // namespace kvt
