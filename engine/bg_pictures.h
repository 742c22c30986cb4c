// A chart's pictures in slots by #BMP id.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace kvt {

using PicRect = Rect;

struct BgPictures {
  std::array<SurfacePtr, 256> BmpSurface;
  // The file each slot holds; "" when the slot is empty.
  std::array<std::string, 256> BmpLoadedPath;
  std::array<PicRect, 256> BmpRect{};
};
extern BgPictures bgpictures;

// Loads the picture the chart wants for the id into its slot, unless the
// slot already holds that file.
void LoadBmp(int32_t bmpId);

}  // namespace kvt
