// Background animation and stage pictures.
#pragma once
#include <cstdint>

namespace kvt {
void LoadCourseBGA(int32_t stage, int32_t bmpId);
}  // namespace kvt
