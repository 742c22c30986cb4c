// The background animation (BGA) of the play screen, the POOR picture, the
// stage picture and the pictures preloaded for the stages of a course.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace kvt {

struct BgaState {
  // The chart's stage picture on a black 640 x 480 surface, top left.
  SurfacePtr StagePicture;
  Rect StageRect{0, 0, 640, 480};
  // By course stage (0..127) and BMP id: preloaded pictures, their sizes,
  // and the file each one was loaded from.
  std::vector<std::array<SurfacePtr, 256>> CourseBmpSurface;
  std::vector<std::array<Rect, 256>> CourseBmpRect;
  std::vector<std::array<std::string, 256>> CourseBmpFile;
  // The 256 x 256 composition when the BGA area has another size (with an
  // area of 256 x 256 the BGA surface itself is the composition).
  SurfacePtr Composition;
};
extern BgaState bga;

// Builds the BGA frame from the base and layer pictures in force (or, with
// neither, the letterboxed stage picture).
void ComposeBGA();
// Puts the BGA, or the POOR picture after a BAD or POOR, on the back buffer.
void DrawBGA();

// Loads the stage picture from path; true when a picture was loaded.
bool LoadStageImage(const std::string& path);
// Releases the stage picture.
void ReleaseStagePicture();
// Preloads BMP id of course stage `stage` from the chart reader's course
// path table.
void LoadCourseBGA(int32_t stage, int32_t bmpId);
// Fills the background-animation frame black.
void ClearBgaFrame();

}  // namespace kvt
