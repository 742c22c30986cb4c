// Picture files decoded to plain 0xRRGGBB pixels: the formats of the
// window toolkit's picture loader besides bitmaps (JPEG, GIF, and PNG)
// through SDL2_image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt {

struct DecodedPicture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> xrgb;  // row after row, top row first
};

// The whole file as bytes; false for a missing, unreadable or oversized file.
bool ReadPictureFileBytes(const std::string& path, std::string& bytes);
// Decodes a picture held in memory (first frame of an animation); false
// when SDL2_image cannot read it or it is larger than a surface may be.
bool DecodePictureWithSdlImage(const std::string& bytes, DecodedPicture& out);

}  // namespace kvt
