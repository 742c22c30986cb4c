// The largest pictures the program reads and the largest surfaces it
// makes. Nothing it shows comes near these; a larger file, a header that
// claims a larger size or a larger surface is refused before anything is
// allocated for it, so a hostile file cannot make it allocate gigabytes.
#pragma once
#include <cstdint>

namespace kvt {

// Width or height in pixels.
constexpr int32_t PICTURE_MAX_SIDE = 16384;
// Width x height.
constexpr int64_t PICTURE_MAX_PIXELS = int64_t{1} << 24;
// Bytes of a picture file.
constexpr int64_t PICTURE_FILE_MAX_BYTES = int64_t{128} << 20;

}  // namespace kvt
