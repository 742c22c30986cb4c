/*
 * Loads the pictures a chart names into 256 slots and keeps their total memory within a budget.
 * LoadBmp settles which path a slot should hold and asks LoadChartPicture for the surface, which
 * comes from the shared table or from disk. The slots own the surfaces and the table only watches
 * them, so a picture is freed once its last holder lets go. Failures stay in the table until
 * PruneChartPictures runs, which belongs between charts, after the old slots are released or while
 * they may still be reused.
 */
#include "engine/bg_pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numfmt.h"
#include "media/pictures.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace kvt {

BgPictures bgpictures;

namespace {
// Chart file names as written: '\', letter case and CP932 names are
// matched against the disk; a name that finds nothing is tried as it is.
std::string resolveChartFile(const std::string& path) {
  std::string r = ResolvePath(path);
  return r.empty() ? path : r;
}
uint64_t SurfaceBytes(const Surface& s) {
  // A negative pitch or height must become 0 before the cast, or it would turn into a huge
  // unsigned size. A pitch of 2560 and a height of 480 give 1,228,800 bytes.
  return static_cast<uint64_t>(std::max(s.Pitch(), 0)) * static_cast<uint64_t>(std::max(s.Height(), 0));
}
}  // namespace

// Walks the table and not the slots, so a surface shared by ten slots is added once and an expired
// entry adds nothing.
uint64_t ChartPictureBytes() {
  uint64_t total = 0;
  for (const auto& [file, shared] : bgpictures.Files)
    if (SurfacePtr s = shared.surface.lock()) total += SurfaceBytes(*s);
  return total;
}

void PruneChartPictures() {
  auto& files = bgpictures.Files;
  for (auto it = files.begin(); it != files.end();)
    it = (it->second.failed || it->second.surface.expired()) ? files.erase(it) : std::next(it);
}

SurfacePtr LoadChartPicture(const std::string& file, bool bitmapOnly) {
  BgPictures& g = bgpictures;
  // The prefix keeps the two loaders apart: a file that fails as a bitmap can still be tried by
  // the other one.
  const std::string key = (bitmapOnly ? "bmp:" : "any:") + file;
  auto it = g.Files.find(key);
  if (it != g.Files.end()) {
    if (it->second.failed) return nullptr;
    if (SurfacePtr s = it->second.surface.lock()) return s;
  }
  SharedPicture& entry = g.Files[key];
  // The entry may be an old one whose surface has expired, so it is reset before the new attempt.
  entry = SharedPicture{};
  const uint64_t held = ChartPictureBytes();
  // A full budget is noticed before the file is read; the second test below needs the real size.
  // With 1000 MiB held of 1024, a 30 MiB picture is read, then refused.
  if (held >= g.BudgetBytes) {
    entry.failed = true;
    DebugLog("> picture skipped: " + GetFileName(file) + ": the chart's pictures already hold " +
             std::to_string(held >> 20) + " MiB");
    return nullptr;
  }
  SurfacePtr s;
  if (bitmapOnly) {
    Rect size;
    LoadBitmap(file, s, size);
  } else {
    s = LoadPictureBox(file);
  }
  if (!s) {
    entry.failed = true;  // the loader has logged why
    return nullptr;
  }
  if (held + SurfaceBytes(*s) > g.BudgetBytes) {
    entry.failed = true;
    DebugLog("> picture skipped: " + GetFileName(file) + ": " + std::to_string(SurfaceBytes(*s) >> 20) +
             " MiB more than the chart's pictures may hold");
    return nullptr;
  }
  // The table stores a weak reference, so the caller must keep the returned pointer or the picture
  // is freed.
  entry.surface = s;
  return s;
}

void LoadBmp(int32_t id) {
  if (id < 0 || id > 255) return;
  size_t i = static_cast<size_t>(id);
  BgPictures& g = bgpictures;
  uint32_t start = timeGetTime();
  // In a course the slot's path is first replaced by the current stage's own; a stage outside the
  // table leaves it as it was.
  if (options.CourseMode) {
    size_t stage = static_cast<size_t>(chart.CourseStage);
    if (chart.CourseStage >= 0 && stage < chart.CourseBmpPath.size()) chart.BmpPath[i] = chart.CourseBmpPath[stage][i];
  }
  const std::string path = chart.BmpPath[i];
  if (path.empty()) {
    g.BmpSurface[i].reset();
    // The slot no longer holds its file: a later chart naming that file
    // again must load it, not find an empty slot marked as loaded.
    g.BmpLoadedPath[i].clear();
    return;
  }
  if (path == g.BmpLoadedPath[i]) {
    chart.BmpLoaded[i] = 255;
    return;
  }
  g.BmpLoadedPath[i] = path;
  // Letting the old picture go before loading takes it out of the budget count, unless another
  // slot still shares it.
  g.BmpSurface[i].reset();
  std::string file = resolveChartFile(path);
  std::string last3 = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  for (char& c : last3) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The loader is picked by the ending as the chart writes it, in any letter case, not by the name
  // found on disk.
  g.BmpSurface[i] = LoadChartPicture(file, last3 == "BMP");
  if (g.BmpSurface[i]) {
    g.BmpRect[i].right = g.BmpSurface[i]->Width();
    g.BmpRect[i].bottom = g.BmpSurface[i]->Height();
  }
  // Black only: no colour-space flag, so the high value plays no part.
  if (g.BmpSurface[i]) g.BmpSurface[i]->SetColorKey(0, 0x0F0F0F, false);
  // Unsigned subtraction gives the right time even if the millisecond counter wraps during the
  // load.
  uint32_t ms = timeGetTime() - start;
  ShowMessage("BGA LOAD: " + HexText(id) + " (in " + std::to_string(ms) + "ms)");
  DebugLog("BGA" + HexText(id) + ": " + std::to_string(g.BmpRect[i].right) + "x" +
           std::to_string(g.BmpRect[i].bottom) + " on ??? (in " + std::to_string(ms) + "ms)");
}

}  // namespace kvt
