#include "media/pictures.h"

#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "media/bmp_reader.h"
#include "media/display.h"
#include "platform/picture_file.h"

namespace kvt {

PictureState pictures;

namespace {

SurfacePtr surfaceFrom(const DecodedPicture& p) {
  if (!display.DDObject) return nullptr;
  return Surface::FromXRGB(p.width, p.height, p.xrgb.data(), display.DDObject->BitsPerPixel());
}

// A picture file into a surface, or nullptr with a log line that says why
// (the file, its format, its size, or its truncation).
SurfacePtr readPicture(const std::string& path, bool bitmapOnly) {
  std::string bytes;
  DecodedPicture pic;
  FileReadStatus why = FileReadStatus::Ok;
  std::string err;
  if (!ReadPictureFileBytes(path, bytes, &why)) {
    err = FileReadStatusText(why);
  } else if (bitmapOnly ? !DecodeBmp(bytes, pic, &err) : !DecodePictureBytes(bytes, pic, &err)) {
    if (err.empty()) err = "format";
  } else if (SurfacePtr s = surfaceFrom(pic)) {
    return s;
  } else {
    if (!display.DDObject) return nullptr;  // no display to hold it: nothing to tell
    err = "no surface for " + std::to_string(pic.width) + "x" + std::to_string(pic.height);
  }
  DebugLog("> picture not loaded: " + GetFileName(path) + ": " + err);
  return nullptr;
}

// What the bitmap loader reads: bitmap files only.
SurfacePtr readBitmapFile(const std::string& path) { return readPicture(path, true); }

std::string dataFile(const char* name) { return DataFolder() + "/" + name; }
std::string vram() { return std::to_string(GetFreeMem()); }

}  // namespace

bool DecodePictureBytes(const std::string& bytes, DecodedPicture& out, std::string* error) {
  // Like the toolkit's loader, the content decides, not the name.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, out, error);
  return DecodePictureWithSdlImage(bytes, out, error);
}

SurfacePtr LoadPictureBox(const std::string& path) { return readPicture(path, false); }

void LoadBitmapAuto(const std::string& path, SurfacePtr& surface, Rect& size) {
  std::string ext = GetUpperExtension(path);
  if (ext == "BMP" || ext == "RLE")
    LoadBitmap(path, surface, size);
  else
    LoadExBitmap(path, surface, size);
}

void LoadBitmap(const std::string& path, SurfacePtr& surface, Rect& size) {
  DebugLog("[LoadBitmap] : " + path);
  // Every surface lives in ordinary memory; the line still tells how much
  // display memory the surfaces have left.
  if (GetFreeMem() < 614400)
    DebugLog("> on SYSRAM (VRAM:" + vram() + ")");
  else
    DebugLog("> on VRAM (VRAM:" + vram() + ")");
  surface = readBitmapFile(path);
  if (!surface) return;
  surface->SetColorKey(0, 0);
  size.right = surface->Width();
  size.bottom = surface->Height();
}

void LoadExBitmap(const std::string& path, SurfacePtr& surface, Rect& size) {
  DebugLog("[LoadExBitmap] : " + path);
  surface = LoadPictureBox(path);
  if (!surface) return;
  surface->SetColorKey(0, 0);
  size.right = surface->Width();
  size.bottom = surface->Height();
}

void LoadSS() {
  PictureState& p = pictures;
  p.SSObjSurface.reset();
  p.SSNoStageSurface.reset();
  p.ResObjSurface.reset();

  p.SSBackSurface = readBitmapFile(dataFile("ssbg.bmp"));
  p.SSBackGreySurface = readBitmapFile(dataFile("ssbg.bmp"));
  DebugLog("[LoadSS] SongSelect Surface created. VRAM FREE:" + vram());
  CopyThroughGreyDIB(p.SSBackGreySurface.get(), 640, 480, p.SSBackGreySurface.get());

  p.SSObjSurface = readBitmapFile(dataFile("ssobj.bmp"));
  DebugLog("[LoadSS] SSObj Surface created. VRAM FREE:" + vram());
  p.SSNoStageSurface = readBitmapFile(dataFile("ssnostg.bmp"));
  DebugLog("[LoadSS] SSNOSTG Surface created. VRAM FREE:" + vram());
  p.ResObjSurface = readBitmapFile(dataFile("resobj.bmp"));
  DebugLog("[LoadSS] Result Surface created. VRAM FREE:" + vram());

  // The backgrounds and the result picture are drawn opaque.
  for (SurfacePtr* s : {&p.SSBackSurface, &p.SSBackGreySurface, &p.ResObjSurface})
    if (*s) (*s)->ClearColorKey();
  for (SurfacePtr* s : {&p.SSObjSurface, &p.SSNoStageSurface})
    if (*s) (*s)->SetColorKey(0, 0);
}

void ReleaseSS() {
  pictures.SSObjSurface.reset();
  pictures.SSBackGreySurface.reset();
  pictures.SSNoStageSurface.reset();
}

}  // namespace kvt
