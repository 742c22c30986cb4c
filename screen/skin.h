// The skin tables read from a skin file.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace kvt {

// x, y, w, h of the background animation on the screen.
struct BgaAreaRec {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

struct SkinTables {
  // Characters of the skin's title area.
  int32_t TitleScrollChars = 0;
  // The screen area every frame is drawn and shown in.
  Rect ScreenRect{0, 0, 640, 480};
  uint8_t SysFontCharW = 0, SysFontCharH = 0;
  // Zero until the start-up sets the default area.
  BgaAreaRec BgaArea;
  std::array<SurfacePtr, 256> SkinSurfaces;
};
extern SkinTables skin;

// Reads the skin file at path into the tables (keep 0 resets them first).
void loadSkin(const std::string& path, int32_t keep = 0);

}  // namespace kvt
