// Picture files decoded to plain 0xRRGGBB pixels: the formats of the
// window toolkit's picture loader besides bitmaps (JPEG, GIF, and PNG)
// through SDL2_image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace kvt {

struct DecodedPicture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> xrgb;  // row after row, top row first
};

// The whole file as bytes; false for a missing, unreadable, not regular or
// oversized file (why says which).
bool ReadPictureFileBytes(const std::string& path, std::string& bytes, FileReadStatus* why = nullptr);
// Decodes a picture held in memory (first frame of an animation); false,
// with a reason, when SDL2_image cannot read it, it is larger than a
// surface may be, or the file cannot hold what its header claims.
bool DecodePictureWithSdlImage(const std::string& bytes, DecodedPicture& out, std::string* error = nullptr);

}  // namespace kvt
