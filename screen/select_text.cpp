#include "screen/select_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text.h"

namespace kvt {

namespace {

// A rendered row: one coverage byte per pixel.
struct Mask {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> a;
};

struct FaceSpec {
  float px;      // em size in pixels
  bool bold;
  float squeeze;  // horizontal scale (the title face is a narrow one)
};
// Cell heights 10, 12, 26, 10 and 16 pixels; the surface face is 9 points.
constexpr FaceSpec kFaces[SelectFontCount] = {
    {9.0f, false, 1.0f}, {11.0f, true, 1.0f}, {23.0f, false, 0.72f}, {9.0f, false, 1.0f}, {14.5f, true, 1.0f},
    {12.0f, false, 1.0f}};

// Enough for the rows of a few glides through a long list; dropped whole
// when full (rendering the visible rows again takes well under a frame).
constexpr size_t kCacheLimit = 2048;
// No line of a 640-pixel screen shows more characters than this.
constexpr int32_t kMaxChars = 240;

// Two generations: rows found in the older one move to the newer, and the
// older is dropped when the newer is full, so a long glide never has to
// render every visible row again at once.
struct TextCache {
  std::string fontName = "MS UI Gothic";
  std::unordered_map<std::string, Mask> rows[SelectFontCount];
  std::unordered_map<std::string, Mask> old[SelectFontCount];
  size_t held = 0, oldHeld = 0;
  size_t rendered = 0;
  void Clear() {
    for (auto& r : rows) r.clear();
    for (auto& r : old) r.clear();
    held = oldHeld = 0;
  }
};
TextCache& cache() {
  static TextCache c;
  return c;
}

Mask Render(SelectFont font, const std::string& text) {
  Mask m;
  const FaceSpec& spec = kFaces[font];
  Font f;
  f.name = cache().fontName;
  f.size = spec.px * 0.75f;
  f.bold = spec.bold;
  SurfacePtr probe = Surface::Create(1, 1, 32);
  if (!probe) return m;
  probe->SetFont(f);
  int32_t w = 0, h = 0;
  if (!probe->TextExtent(text, &w, &h) || w <= 0 || h <= 0) return m;
  SurfacePtr s = Surface::Create(w, h, 32);
  if (!s) return m;
  s->SetFont(f);
  s->SetForeColor(0xFFFFFF);
  s->SetFontBackColor(0);
  s->DrawText(0, 0, text);
  const int32_t outW = std::max<int32_t>(1, static_cast<int32_t>(std::lround(w * spec.squeeze)));
  m.w = outW;
  m.h = h;
  m.a.assign(static_cast<size_t>(outW) * h, 0);
  // Grey levels of white on black: any channel is the coverage.
  std::vector<uint8_t> cover(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = s->Pixels() + static_cast<size_t>(y) * s->Pitch();
    for (int32_t x = 0; x < w; ++x) {
      uint32_t raw;
      std::memcpy(&raw, row + static_cast<size_t>(x) * 4, 4);
      cover[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((s->UnmapRGB(raw) >> 8) & 0xFF);
    }
  }
  if (outW == w) {
    m.a = std::move(cover);
    return m;
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < outW; ++x) {
      // Box filter over the source columns this column covers.
      const double x0 = x / spec.squeeze, x1 = (x + 1) / spec.squeeze;
      double sum = 0, wsum = 0;
      for (int32_t sx = static_cast<int32_t>(x0); sx < w && sx < x1; ++sx) {
        const double part = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
        if (part <= 0) continue;
        sum += part * cover[static_cast<size_t>(y) * w + sx];
        wsum += part;
      }
      m.a[static_cast<size_t>(y) * outW + x] = static_cast<uint8_t>(wsum > 0 ? std::lround(sum / wsum) : 0);
    }
  return m;
}

const Mask& Row(SelectFont font, const std::string& text) {
  TextCache& c = cache();
  auto it = c.rows[font].find(text);
  if (it != c.rows[font].end()) return it->second;
  if (c.held >= kCacheLimit / 2) {
    for (int f = 0; f < SelectFontCount; ++f) c.old[f] = std::move(c.rows[f]), c.rows[f].clear();
    c.oldHeld = c.held;
    c.held = 0;
  }
  c.held++;
  auto o = c.old[font].find(text);
  if (o != c.old[font].end()) {
    Mask m = std::move(o->second);
    c.old[font].erase(o);
    c.oldHeld--;
    return c.rows[font].emplace(text, std::move(m)).first->second;
  }
  c.rendered++;
  return c.rows[font].emplace(text, Render(font, SelectTextForRendering(text))).first->second;
}

// The mask's (sx, sy, w, h) part onto dest at (x, y) in the colour.
void Put(Surface* dest, const Mask& m, int32_t x, int32_t y, const Rect& clip, uint32_t colorref, bool opaque) {
  Rect c{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, dest->Width()),
         std::min(clip.bottom, dest->Height())};
  const int32_t x0 = std::max(x, c.left), y0 = std::max(y, c.top);
  const int32_t x1 = std::min(x + m.w, c.right), y1 = std::min(y + m.h, c.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  uint32_t raw[256];
  for (uint32_t a = 0; a < 256; ++a)
    raw[a] = dest->MapRGB((((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255));
  const int32_t bpp = dest->BytesPerPixel();
  for (int32_t py = y0; py < y1; ++py) {
    const uint8_t* src = &m.a[static_cast<size_t>(py - y) * m.w + (x0 - x)];
    uint8_t* row = dest->Pixels() + static_cast<size_t>(py) * dest->Pitch();
    for (int32_t px = x0; px < x1; ++px, ++src) {
      const uint8_t a = *src;
      uint32_t v;
      if (opaque) {
        v = raw[a];
      } else {
        if (a == 0) continue;
        if (a == 255) {
          v = raw[255];
        } else {
          const uint32_t under = dest->UnmapRGB(dest->GetPixel(px, py));
          auto mix = [a](uint32_t fg, uint32_t bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
          v = dest->MapRGB((mix(r, (under >> 16) & 0xFF) << 16) | (mix(g, (under >> 8) & 0xFF) << 8) |
                           mix(b, under & 0xFF));
        }
      }
      uint8_t* p = row + static_cast<size_t>(px) * bpp;
      if (bpp == 4) {
        const uint32_t v32 = v;
        std::memcpy(p, &v32, 4);
      } else if (bpp == 2) {
        const uint16_t v16 = static_cast<uint16_t>(v);
        std::memcpy(p, &v16, 2);
      } else {
        *p = static_cast<uint8_t>(v);
      }
    }
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace

std::string SelectTextForRendering(const std::string& text) {
  std::string out;
  out.reserve(std::min<size_t>(text.size(), kMaxChars * 4));
  std::string_view s(text);
  int32_t chars = 0;
  for (size_t i = 0; i < s.size() && chars < kMaxChars; ++chars) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // Control characters have no glyph; a blank keeps the layout.
      out.push_back(b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b));
      ++i;
      continue;
    }
    size_t next = NextCharOffset(s, i);
    if (next <= i || next > s.size()) next = i + 1;
    std::string_view ch = s.substr(i, next - i);
    if (IsValidUtf8(ch)) {
      out.append(ch);
      i = next;
    } else {
      out.append("\xEF\xBF\xBD");  // U+FFFD for each byte that is no character
      ++i;
    }
  }
  return out;
}

int32_t SelectDrawText(Surface* dest, SelectFont font, const std::string& text, const Rect& rect, uint32_t format,
                       uint32_t colorref, bool opaque) {
  if (!dest || font < 0 || font >= SelectFontCount || text.empty()) return 0;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    std::string one = text;
    for (char& ch : one)
      if (ch == '\r' || ch == '\n') ch = ' ';
    lines.push_back(std::move(one));
  } else {
    lines = Lines(text);
  }
  std::vector<const Mask*> masks;
  int32_t total = 0;
  for (const std::string& l : lines) {
    const Mask& m = Row(font, l);
    masks.push_back(&m);
    total += m.h;
  }
  if (total <= 0) return 0;
  int32_t y = rect.top;
  // Vertical placement applies to single lines only, as with the window system.
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM)
      y = rect.bottom - total;
    else if (format & DT_VCENTER)
      y = rect.top + (rect.bottom - rect.top - total) / 2;
  }
  for (const Mask* m : masks) {
    if (m->w > 0) {
      int32_t x = rect.left;
      if (format & DT_RIGHT)
        x = rect.right - m->w;
      else if (format & DT_CENTER)
        x = rect.left + (rect.right - rect.left - m->w) / 2;
      Put(dest, *m, x, y, rect, colorref, opaque);
    }
    y += m->h;
  }
  return total;
}

void SetSelectFontName(const std::string& name) {
  TextCache& c = cache();
  const std::string n = name.empty() ? std::string("MS UI Gothic") : name;
  if (n == c.fontName) return;
  c.fontName = n;
  c.Clear();
}

size_t SelectTextCacheSize() { return cache().held + cache().oldHeld; }
size_t SelectTextRenderCount() { return cache().rendered; }

void ResetSelectText() {
  TextCache& c = cache();
  c.Clear();
  c.rendered = 0;
  c.fontName = "MS UI Gothic";
}

}  // namespace kvt
