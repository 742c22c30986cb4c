// Surface text through SDL2_ttf. A face name from the settings or a skin is
// resolved by fontconfig as "face:lang=ja", so a Windows face that this
// machine lacks falls back to a Japanese font.
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/surface.h"
#include "platform/toolkit.h"

namespace kvt {

namespace {

// A font file and the number of the face within it, as a collection holds several. An empty file
// name means nothing was found.
struct FaceFile {
  std::string file;
  int index = 0;
};

// These characters have a meaning in fontconfig's name syntax, so a face called "A-B" must be
// passed as "A\-B" or the part after the dash would be read as a size.
std::string escapeFcName(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '-' || c == ':' || c == ',') out += '\\';
    out += c;
  }
  return out;
}

// Answers are cached for the whole run, failures included, so a font installed later is not
// noticed. The map has no lock; calls must not overlap between threads.
FaceFile resolveFace(const std::string& name, bool bold, bool italic) {
  static std::map<std::tuple<std::string, bool, bool>, FaceFile> cache;
  auto key = std::make_tuple(name, bold, italic);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  FaceFile found;
  if (FcInit()) {
    // The language suffix is added after escaping, because its colon has to keep its special
    // meaning.
    std::string pat = escapeFcName(name.empty() ? std::string("sans-serif") : name) + ":lang=ja";
    if (FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pat.c_str()))) {
      if (bold) FcPatternAddInteger(p, FC_WEIGHT, FC_WEIGHT_BOLD);
      if (italic) FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ITALIC);
      // Both substitutions must come before the match, which expects a completed pattern.
      FcConfigSubstitute(nullptr, p, FcMatchPattern);
      FcDefaultSubstitute(p);
      FcResult res = FcResultNoMatch;
      if (FcPattern* m = FcFontMatch(nullptr, p, &res)) {
        FcChar8* file = nullptr;
        // The string belongs to the matched pattern, so it is copied before that pattern is
        // destroyed.
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file)
          found.file = reinterpret_cast<const char*>(file);
        int idx = 0;
        if (FcPatternGetInteger(m, FC_INDEX, 0, &idx) == FcResultMatch) found.index = idx;
        FcPatternDestroy(m);
      }
      FcPatternDestroy(p);
    }
  }
  cache[key] = found;
  return found;
}

// The open fonts live until the program ends; they are closed then, with
// the font library, so that nothing of ours is left behind.
struct FontCache {
  // ttfFailed makes a failed start final, so it is not tried again for each text. ownTtf is set
  // only when TTF_Init was called here, and only then does the destructor call TTF_Quit.
  bool ttfReady = false, ttfFailed = false, ownTtf = false;
  std::map<std::tuple<std::string, int, bool, bool>, TTF_Font*> fonts;
  // Fonts must be closed before the library shuts down.
  ~FontCache() {
    for (auto& [key, font] : fonts)
      if (font) TTF_CloseFont(font);
    if (ownTtf) TTF_Quit();
    // The toolkit's text still holds fontconfig's caches at exit.
    if (!ToolkitIsOpen()) FcFini();
  }
};
FontCache& cache() {
  static FontCache c;
  return c;
}

// The font returned stays owned by the cache, and callers must not close it. The result is null
// when the library or the face cannot be had.
TTF_Font* openFont(const Font& f) {
  FontCache& fc = cache();
  if (!fc.ttfReady && !fc.ttfFailed) {
    if (TTF_WasInit()) {
      fc.ttfReady = true;
    } else if (TTF_Init() == 0) {
      fc.ttfReady = fc.ownTtf = true;
    } else {
      fc.ttfFailed = true;
    }
  }
  if (!fc.ttfReady) return nullptr;
  // Sizes in points at 96 dpi, kept to tenths for the cache key.
  int tenths = static_cast<int>(std::lround(std::fmax(1.0, std::fmin(400.0, f.size)) * 10.0));
  auto& fonts = fc.fonts;
  auto key = std::make_tuple(f.name, tenths, f.bold, f.italic);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  FaceFile ff = resolveFace(f.name, f.bold, f.italic);
  TTF_Font* font = nullptr;
  if (!ff.file.empty()) {
    // Opened at whole points: 10.5 is 105 tenths and opens at 11. At 96 dpi, 9 points make 12
    // pixels.
    int px = static_cast<int>(std::lround(tenths / 10.0));
    font = TTF_OpenFontIndexDPI(ff.file.c_str(), px < 1 ? 1 : px, ff.index, 96, 96);
  }
  // A null is stored as well, so a face that failed to open is not looked up again.
  fonts[key] = font;
  return font;
}

}  // namespace

bool Surface::TextExtent(const std::string& utf8, int32_t* width, int32_t* height) const {
  int w = 0, h = 0;
  TTF_Font* font = openFont(font_);
  bool ok = font && TTF_SizeUTF8(font, utf8.c_str(), &w, &h) == 0;
  // Clears any partial result, so that a failure reports 0 x 0.
  if (!ok) w = h = 0;
  if (width) *width = w;
  if (height) *height = h;
  return ok;
}

int32_t Surface::DrawText(int32_t x, int32_t y, const std::string& utf8, bool) {
  // Succeeds without looking for a font, even where none can be had.
  if (utf8.empty()) return DD_OK;
  TTF_Font* font = openFont(font_);
  if (!font) return DDERR_INVALIDOBJECT;
  auto toSdl = [](uint32_t c) {
    return SDL_Color{static_cast<Uint8>(c & 0xFF), static_cast<Uint8>((c >> 8) & 0xFF),
                     static_cast<Uint8>((c >> 16) & 0xFF), 255};
  };
  SDL_Color fg = toSdl(foreColor_), bg = toSdl(fontBackColor_);
  // Shaded rendering gives one byte per pixel: index 0 is background, and higher values run
  // towards the text colour.
  SDL_Surface* t = TTF_RenderUTF8_Shaded(font, utf8.c_str(), fg, bg);
  if (!t) return DDERR_INVALIDPARAMS;
  // The loops below read one byte per pixel as a palette index, so another layout is refused.
  if (t->format->BytesPerPixel != 1 || !t->format->palette) {
    SDL_FreeSurface(t);
    return DDERR_INVALIDPARAMS;
  }
  const SDL_Palette* pal = t->format->palette;
  uint32_t fgRGB = (uint32_t{fg.r} << 16) | (uint32_t{fg.g} << 8) | fg.b;
  for (int32_t ty = 0; ty < t->h; ty++) {
    // Added in 64 bits, so that a position near the integer limit is clipped instead of wrapping.
    int64_t py = int64_t{y} + ty;
    if (py < 0 || py >= height_) continue;
    const uint8_t* row = static_cast<const uint8_t*>(t->pixels) + static_cast<ptrdiff_t>(t->pitch) * ty;
    for (int32_t tx = 0; tx < t->w; tx++) {
      int64_t px = int64_t{x} + tx;
      if (px < 0 || px >= width_) continue;
      uint8_t i = row[tx];
      if (!fontTransparent_) {
        if (i >= pal->ncolors) continue;
        const SDL_Color& c = pal->colors[i];
        SetPixel(static_cast<int32_t>(px), static_cast<int32_t>(py),
                 MapRGB((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b));
      } else if (i != 0) {
        // Transparent text: the shade is the glyph's coverage over what is there.
        uint32_t under = GetPixelRGB(static_cast<int32_t>(px), static_cast<int32_t>(py));
        uint32_t a = i, out = 0;
        for (int s = 0; s <= 16; s += 8) {
          uint32_t f = (fgRGB >> s) & 0xFF, u = (under >> s) & 0xFF;
          // Adding 127 rounds to the nearest value, and full coverage gives the text colour
          // exactly. Text 200 over 100 at coverage 64 gives (12800 + 19100 + 127) / 255 = 125.
          out |= ((f * a + u * (255 - a) + 127) / 255) << s;
        }
        SetPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), MapRGB(out));
      }
    }
  }
  // Freed only after the loops, since pal and row point into it.
  SDL_FreeSurface(t);
  return DD_OK;
}

}  // namespace kvt
