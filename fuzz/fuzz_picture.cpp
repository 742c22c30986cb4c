// Fuzz target: any bytes as a picture file, through our bitmap reader and
// through the picture box (SDL2_image for everything that is no bitmap).
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/bmp_reader.h"
#include "media/pictures.h"
#include "platform/picture_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The sanitizers and libFuzzer report on stderr, also from inside a decoder.
  kvt::SetPictureDecoderQuiet(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  kvt::DecodedPicture p;
  if (kvt::DecodeBmp(bytes, p) && p.xrgb.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height))
    __builtin_trap();
  kvt::DecodePictureBytes(bytes, p);
  return 0;
}
