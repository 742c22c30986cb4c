// Our own reader of Windows bitmap files: core and info headers (up to V5),
// 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bit fields, top-down rows.
#pragma once
#include <string>

#include "platform/picture_file.h"

namespace kvt {

// Decodes the bytes of a .bmp/.rle file. False (and a reason) when the
// headers are not those of a bitmap we can read; pixel data that ends early
// leaves the missing pixels black.
bool DecodeBmp(const std::string& bytes, DecodedPicture& out, std::string* error = nullptr);

}  // namespace kvt
