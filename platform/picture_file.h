// Picture files decoded to plain 0xRRGGBB pixels: the formats of the
// window toolkit's picture loader besides bitmaps: JPEG and PNG through
// SDL2_image, GIF by our own reader.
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
// with a reason, when it cannot be read, it is larger than a
// surface may be, or the file cannot hold what its header claims.
bool DecodePictureWithSdlImage(const std::string& bytes, DecodedPicture& out, std::string* error = nullptr);
// The decoders' stderr goes to /dev/null while they run; a fuzz run turns
// that off so that the sanitizers' reports are seen.
void SetPictureDecoderQuiet(bool quiet);

}  // namespace kvt
