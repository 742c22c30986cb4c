// Pictures into surfaces: bitmaps through our own reader, other formats
// through the picture box loader, and the fixed pictures of the select and
// result screens.
#pragma once
#include <string>

#include "platform/picture_file.h"
#include "platform/surface.h"

namespace kvt {

struct PictureState {
  SurfacePtr SSBackSurface;
  SurfacePtr SSBackGreySurface;
  SurfacePtr SSObjSurface;
  SurfacePtr SSNoStageSurface;
  SurfacePtr ResObjSurface;
};
extern PictureState pictures;

// By the extension: BMP and RLE through LoadBitmap, the rest LoadExBitmap.
void LoadBitmapAuto(const std::string& path, SurfacePtr& surface, Rect& size);
// A bitmap file into a new surface with black as its key; size.right and
// size.bottom get its width and height. A file that cannot be read leaves
// surface empty and size as it was.
void LoadBitmap(const std::string& path, SurfacePtr& surface, Rect& size);
// Any picture the picture box reads (bitmap, JPEG, GIF, PNG, ...).
void LoadExBitmap(const std::string& path, SurfacePtr& surface, Rect& size);
// The picture box itself: the file decoded by its content into a new
// surface at the display's depth (no key set); nothing when unreadable,
// and a log line says why.
SurfacePtr LoadPictureBox(const std::string& path);
// What the picture box makes of a file's bytes: bitmaps by our own reader,
// everything else by SDL2_image. A failure may say why in error.
bool DecodePictureBytes(const std::string& bytes, DecodedPicture& out, std::string* error = nullptr);

void LoadSS();
void ReleaseSS();

}  // namespace kvt
