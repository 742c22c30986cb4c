// The fonts the main window makes at load for the select text layer, the
// network status and the overlay messages.
#pragma once
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace kvt {

// A font given as the window system's font records give it: height of the
// character cell in pixels, average width (0: the face's own), weight
// (400 normal, 700 bold) and quality. Our text draws at the height and
// weight; width and quality have no counterpart and are not kept.
Font MakeFont(const std::string& face, int32_t height, int32_t width, int32_t weight, int32_t quality);

// A face name as the font records hold it: at most 31 bytes in the system
// code page (CP932), cut at a whole character.
std::string FontFaceName(const std::string& face);

// Until the main window has loaded: its table with the default face.
struct WindowFonts {
  Font NetFont{"MS UI Gothic", 7.5f, false, false};
  Font ListFont{"MS UI Gothic", 7.5f, false, false};
  Font SubtitleFont{"MS UI Gothic", 7.5f, false, false};
  Font HeaderFont{"MS UI Gothic", 12.0f, true, false};
  Font InfoFont{"MS UI Gothic", 9.0f, true, false};
  Font TitleFont{"MS UI Gothic", 19.5f, false, false};
  Font OverlayFont{"Tahoma", 9.0f, false, false};
};
extern WindowFonts windowfonts;

}  // namespace kvt
