// The network status overlay of the play, select and result screens.
#pragma once
#include "platform/surface.h"

namespace kvt {

// The player count at the top left, then two lines for each player of the
// battle: index, name, decided / loaded / finished flags and progress; the
// level, genre, title and artist of its chart.
void DrawNetStatus();

// Where a player's two lines go (player 0; each further player 80 pixels
// lower), and their colours. Five players fit on the 640 x 480 screen.
constexpr Rect kNetStatusLine1{0, 16, 280, 30};
constexpr Rect kNetStatusLine2{0, 30, 280, 44};
constexpr int32_t kNetStatusLeft = 360;
constexpr int32_t kNetStatusStep = 80;
constexpr uint32_t kNetStatusColor1 = RGB(255, 255, 160);
constexpr uint32_t kNetStatusColor2 = RGB(160, 224, 255);

// The two lines of the player in a slot, as drawn.
std::string NetStatusLine1(int32_t slot);
std::string NetStatusLine2(int32_t slot);

}  // namespace kvt
