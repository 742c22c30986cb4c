#include "engine/bg_pictures.h"

namespace kvt {
BgPictures bgpictures;
// Without the picture layer loading has no effect.
void LoadBmp(int32_t) {}
}  // namespace kvt
