// A chart's pictures in slots by #BMP id.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace kvt {

struct PicRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct BgPictures {
  std::array<SurfacePtr, 256> BmpSurface;
  std::array<std::string, 256> BmpLoadedPath;
  std::array<PicRect, 256> BmpRect{};
};
extern BgPictures bgpictures;

void LoadBmp(int32_t bmpId);

}  // namespace kvt
