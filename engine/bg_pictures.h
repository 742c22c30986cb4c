// A chart's pictures in slots by #BMP id.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/surface.h"

namespace kvt {

using PicRect = Rect;

// Pictures no real chart comes near in total; past it, further pictures of
// the chart are skipped.
constexpr uint64_t kChartPictureBudget = uint64_t{1} << 30;

// A file the chart's slots have loaded: every slot that names it shares one
// surface, and a file that failed is not read again.
struct SharedPicture {
  std::weak_ptr<Surface> surface;
  bool failed = false;
};

struct BgPictures {
  std::array<SurfacePtr, 256> BmpSurface;
  // The file each slot holds; "" when the slot is empty.
  std::array<std::string, 256> BmpLoadedPath;
  std::array<PicRect, 256> BmpRect{};
  // By the file on disk (and the loader that read it).
  std::map<std::string, SharedPicture> Files;
  uint64_t BudgetBytes = kChartPictureBudget;
};
extern BgPictures bgpictures;

// A chart picture file through the shared table, within the budget: the
// loaded surface, or nullptr (a log line says why, once per file).
SurfacePtr LoadChartPicture(const std::string& file, bool bitmapOnly);
// Bytes held by the chart pictures now (each shared surface once).
uint64_t ChartPictureBytes();
// Forgets the files no slot holds any more and the failures, so that the
// next chart reads them afresh.
void PruneChartPictures();

// Loads the picture the chart wants for the id into its slot, unless the
// slot already holds that file.
void LoadBmp(int32_t bmpId);

}  // namespace kvt
