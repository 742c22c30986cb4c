/*
 * Builds the play screen's background picture and copies it to the back buffer. DrawBGA runs per
 * frame: a POOR picture in force takes precedence, otherwise a set play.BgaDirty makes ComposeBGA
 * rebuild the frame from the base and layer ids before it is copied. Pictures come through
 * PictureFor, which may load them on the spot or take them from the course tables that
 * LoadCourseBGA filled earlier. The composition is shared by the POOR picture and the normal
 * frame, so one overwrites the other and the dirty flag has to bring the normal one back.
 */
#include "screen/bga.h"

#include <algorithm>

#include "engine/common/settings.h"
#include "engine/bg_pictures.h"
#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "media/pictures.h"
#include "platform/paths.h"
#include "screen/skin.h"
#include "screen/transitions.h"

namespace kvt {

BgaState bga;

namespace {

constexpr int32_t kComposeSize = 256;
// The POOR picture stays for one 4/4 measure after a BAD or POOR.
constexpr double kPoorLength = POSITIONS_PER_MEASURE;

bool IsComposeSize() { return skin.BgaArea.w == kComposeSize && skin.BgaArea.h == kComposeSize; }

// Where the frame is composed: the BGA surface itself when it has the
// composition's size, else a 256 x 256 surface of our own (the area may be
// smaller than the composition, which then would not fit into it).
Surface* CompositionSurface() {
  Surface* area = display.BgaSurface.get();
  if (area && area->Width() == kComposeSize && area->Height() == kComposeSize) return area;
  // The depth follows the BGA surface, or the back buffer when there is none. With neither there
  // is nothing to match, and the callers skip drawing.
  const int32_t bits = area ? area->BitsPerPixel() : (display.BackBuffer ? display.BackBuffer->BitsPerPixel() : 0);
  if (bits == 0) return nullptr;
  if (!bga.Composition || bga.Composition->BitsPerPixel() != bits) {
    bga.Composition = Surface::Create(kComposeSize, kComposeSize, bits);
    if (bga.Composition) bga.Composition->BltColorFill(nullptr, 0);
  }
  return bga.Composition.get();
}

std::string ResolveFile(const std::string& path) {
  std::string r = ResolvePath(path);
  // An unresolved path comes back as given, leaving the callers' FileExists to decide.
  return r.empty() ? path : r;
}

bool ValidId(int32_t id) { return id >= 0 && id <= 255; }

void EnsureCourseTables() {
  // The three tables grow together, so checking the size of one covers the others.
  if (bga.CourseBmpSurface.size() < MAX_COURSE_STAGES) {
    bga.CourseBmpSurface.resize(MAX_COURSE_STAGES);
    bga.CourseBmpRect.resize(MAX_COURSE_STAGES);
    bga.CourseBmpFile.resize(MAX_COURSE_STAGES);
  }
}

// The picture of BMP id k, loaded or taken from the course's preloads as
// the load mode says.
Surface* PictureFor(int32_t k) {
  if (!ValidId(k)) return nullptr;
  const size_t id = static_cast<size_t>(k);
  const int32_t stage = chart.CourseStage;
  if (options.CourseMode) {
    // 0 marks an id not yet fetched for the chart. It becomes 255 below even if no picture came,
    // so a missing file is not tried again on the next compose.
    if (chart.BmpLoaded[id] == 0) {
      const bool known = stage >= 0 && stage < MAX_COURSE_STAGES;
      const size_t s = static_cast<size_t>(stage);
      // known is tested first because a negative stage turns into a huge s. The file has to match
      // too, or a preload left from another course would be shown.
      const bool preloaded = known && s < bga.CourseBmpSurface.size() && bga.CourseBmpSurface[s][id] &&
                             s < chart.CourseBmpPath.size() && bga.CourseBmpFile[s][id] == chart.CourseBmpPath[s][id];
      if (!preloaded) {
        LoadBmp(k);
        if (known && s < chart.CourseBmpLoaded.size()) chart.CourseBmpLoaded[s][id] = true;
      } else {
        bgpictures.BmpSurface[id] = bga.CourseBmpSurface[s][id];
        bgpictures.BmpRect[id] = bga.CourseBmpRect[s][id];
        // The slot now holds that file, so a later load of it is not redone.
        bgpictures.BmpLoadedPath[id] = chart.CourseBmpPath[s][id];
      }
      chart.BmpLoaded[id] = 255;
    }
  } else if (!bgpictures.BmpSurface[id] && settings.BMPLoadmode == 1) {
    LoadBmp(k);
  }
  return bgpictures.BmpSurface[id].get();
}

// The picture horizontally centred at the top of the composition; one wider
// or taller than it is cut.
void PutCentred(Surface* comp, int32_t k, uint32_t flags) {
  Surface* pic = PictureFor(k);
  if (!pic) return;
  const Rect& r = bgpictures.BmpRect[static_cast<size_t>(k)];
  // A picture 200 wide starts at x = 28; one 300 wide starts at -22 and loses 22 columns on each
  // side.
  BltFastClipped(comp, display.BgaSourceRect, (kComposeSize - r.right) / 2, 0, pic, r, flags);
}

void Letterbox() {
  Surface* area = display.BgaSurface.get();
  const Surface* stage = bga.StagePicture.get();
  if (!area || !stage) return;
  const Rect& b = display.BgaRect;
  const Rect& s = bga.StageRect;
  // The heights and the stage width are divisors below.
  if (b.bottom <= 0 || s.bottom <= 0 || s.right <= 0) return;
  // Blacks the whole area first, as the bars are whatever the scaled picture leaves uncovered.
  area->BltColorFill(&b, 0);
  Rect dst = b;
  // A picture narrower in shape than the area gets bars left and right, any other above and below.
  // For 640 x 480 into 256 x 256, 1.33 is not below 1, so the scale is 0.4, h is 192 and dst runs
  // from 32 to 224. right and bottom of b serve as its width and height, so b has to start at 0,
  // 0.
  if (static_cast<double>(s.right) / s.bottom < static_cast<double>(b.right) / b.bottom) {
    const double scale = static_cast<double>(b.bottom) / s.bottom;
    const int32_t w = iround(s.right * scale);
    dst.left = (b.right - w) / 2;
    dst.right = dst.left + w;
  } else {
    const double scale = static_cast<double>(b.right) / s.right;
    const int32_t h = iround(s.bottom * scale);
    dst.top = (b.bottom - h) / 2;
    dst.bottom = dst.top + h;
  }
  area->Blt(&dst, stage, &s, DDBLT_WAIT);
}

Rect AreaOnScreen() {
  const SkinArea& a = skin.BgaArea;
  return Rect{a.x, a.y, SaturatedInt32(int64_t{a.x} + a.w), SaturatedInt32(int64_t{a.y} + a.h)};
}

}  // namespace

void ComposeBGA() {
  if (settings.NoBGA) return;
  Surface* comp = CompositionSurface();
  if (!comp) return;
  comp->BltColorFill(&display.BgaSourceRect, 0);
  if (play.BgaBaseId == -1 && play.BgaLayerId == -1) {
    if (bga.StagePicture) Letterbox();
    return;
  }
  // The base goes in first and opaque; the layer's colour key then lets it show through.
  if (play.BgaBaseId != -1) PutCentred(comp, play.BgaBaseId, DDBLTFAST_NOCOLORKEY);
  if (play.BgaLayerId != -1) PutCentred(comp, play.BgaLayerId, DDBLTFAST_SRCCOLORKEY);
  Surface* area = display.BgaSurface.get();
  // Without realtime stretching the scaling is done here, once per compose; with it, DrawBGA
  // scales the composition on each draw.
  if (area && area != comp && !settings.RealtimeStretch)
    area->Blt(&display.BgaRect, comp, &display.BgaSourceRect, DDBLT_WAIT);
}

void DrawBGA() {
  Surface* back = display.BackBuffer.get();
  if (!back) return;
  const Rect dest = AreaOnScreen();

  if (play.PoorBgaShown) {
    if (play.PlayPosition - play.PoorBgaPos > kPoorLength) {
      // The POOR picture is still drawn this once. The recompose is needed because the code below
      // blacks out the composition.
      play.PoorBgaShown = false;
      play.BgaDirty = true;
    }
    const int32_t k = play.PoorBgaId;
    // With no picture loaded for the POOR id, nothing is drawn in the area until the measure is
    // over.
    if (!ValidId(k) || !bgpictures.BmpSurface[static_cast<size_t>(k)]) return;
    Surface* comp = CompositionSurface();
    if (!comp) return;
    comp->BltColorFill(&display.BgaSourceRect, 0);
    if (!IsComposeSize()) {
      PutCentred(comp, k, DDBLTFAST_NOCOLORKEY);
      back->Blt(&dest, comp, &display.BgaSourceRect, DDBLT_WAIT);
    } else {
      // Its top-left 256 x 256 pixels; a smaller picture is shown whole.
      const Rect& r = bgpictures.BmpRect[static_cast<size_t>(k)];
      Rect src{0, 0, std::min(r.right, kComposeSize), std::min(r.bottom, kComposeSize)};
      back->BltFast(dest.left, dest.top, bgpictures.BmpSurface[static_cast<size_t>(k)].get(), &src, DDBLTFAST_WAIT);
    }
    return;
  }

  // A change made while the POOR picture is up stays pending until this point is reached again.
  if (play.BgaDirty) {
    ComposeBGA();
    play.BgaDirty = false;
  }
  const bool none = play.BgaBaseId == -1 && play.BgaLayerId == -1;
  // Before the first picture the area shows the letterboxed stage picture,
  // when there is one.
  if (none && (!bga.StagePicture || settings.NoBGA)) return;
  // The letterboxed stage picture is drawn into the BGA surface, not the composition, so that case
  // goes on to the last line.
  if (!none && !IsComposeSize() && settings.RealtimeStretch) {
    Surface* comp = CompositionSurface();
    if (comp) back->Blt(&dest, comp, &display.BgaSourceRect, DDBLT_WAIT);
    return;
  }
  if (display.BgaSurface) back->BltFast(dest.left, dest.top, display.BgaSurface.get(), &display.BgaRect, DDBLTFAST_WAIT);
}

bool LoadStageImage(const std::string& path) {
  if (bga.StagePicture) bga.StagePicture->BltColorFill(&bga.StageRect, 0);
  // The old picture goes first, so a failed load leaves none. BgaDirty is not touched here: a new
  // picture appears with the next compose.
  bga.StagePicture.reset();
  const std::string file = ResolveFile(path);
  if (!FileExists(file)) return false;
  SurfacePtr pic = LoadPictureBox(file);
  if (!pic) return false;
  bga.StagePicture = CreateOffscreenSurface(640, 480);
  if (!bga.StagePicture) return false;
  bga.StageRect = Rect{0, 0, 640, 480};
  bga.StagePicture->BltColorFill(&bga.StageRect, 0);
  // At its own size in the top-left corner; a larger picture is cut.
  Rect src{0, 0, std::min(pic->Width(), 640), std::min(pic->Height(), 480)};
  bga.StagePicture->BltFast(0, 0, pic.get(), &src, DDBLTFAST_NOCOLORKEY);
  return true;
}

void ReleaseStagePicture() { bga.StagePicture.reset(); }

void LoadCourseBGA(int32_t stage, int32_t bmpId) {
  if (stage < 0 || stage >= MAX_COURSE_STAGES || !ValidId(bmpId)) return;
  EnsureCourseTables();
  const size_t s = static_cast<size_t>(stage), id = static_cast<size_t>(bmpId);
  // Emptied first, so that a failed load leaves no older picture under this id.
  bga.CourseBmpSurface[s][id].reset();
  bga.CourseBmpFile[s][id].clear();
  if (s >= chart.CourseBmpPath.size()) return;
  const std::string& path = chart.CourseBmpPath[s][id];
  const std::string file = ResolveFile(path);
  if (!FileExists(file)) return;
  SurfacePtr pic = LoadChartPicture(file, false);
  DebugLog("coursebmsdbga(song,bgaid): " + path, 0);
  if (!pic) return;
  // Black is transparent for a layer picture.
  pic->SetColorKey(0, 0x0F0F0F, false);
  bga.CourseBmpSurface[s][id] = pic;
  bga.CourseBmpRect[s][id] = Rect{0, 0, pic->Width(), pic->Height()};
  // Stores the path as the chart gives it, not the resolved one, since PictureFor compares it with
  // the chart's table.
  bga.CourseBmpFile[s][id] = path;
}

void ClearBgaFrame() {
  if (display.BgaSurface) display.BgaSurface->BltColorFill(&display.BgaRect, 0);
  if (bga.Composition) bga.Composition->BltColorFill(nullptr, 0);
}

}  // namespace kvt
