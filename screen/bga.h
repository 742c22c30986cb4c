// Background animation and stage pictures.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {
void LoadCourseBGA(int32_t stage, int32_t bmpId);
// Loads the stage picture from path; true when a picture was loaded.
bool LoadStageImage(const std::string& path);
// Releases the stage picture.
void ReleaseStagePicture();
// Fills the background-animation frame black.
void ClearBgaFrame();
}  // namespace kvt
