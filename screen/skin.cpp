/*
 * Turns a skin text file into the tables that place the pictures, numbers and notes of the play
 * screen. loadSkin splits and cleans the text, SkinLineStep picks a reader by the first four
 * characters, and the reader fills its part of a working copy of the tables. The copy replaces the
 * global skin only when at least one line had a known keyword; after that the scratch side and the
 * BGA area are applied to the global. Lines act in file order, so a later line can replace an
 * earlier one, and a note line uses the clip height known at that moment.
 */
#include "screen/skin.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "media/display.h"
#include "media/pictures.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace kvt {

SkinTables skin;
// PictureLine loads through this pointer, so a different loader has to be put in before loadSkin
// is called.
SkinPictureLoader LoadSkinPicture = LoadSkinPictureFile;

namespace {

void SetSkinColorKey(Surface& pic, uint32_t key) { pic.SetColorKey(key, key); }

// The BGA area of the play-field count; the surface is made anew only when
// the size changes, so a skin of the same size keeps the picture.
void ApplySkinBgaArea() {
  // Any play-field count other than 2 uses the first area.
  int fields = chart.PlayFields == 2 ? 2 : 1;
  const SkinArea& a = skin.BgaAreas[fields - 1];
  DisplayState& d = display;
  // A missing surface fails this test even when the size is unchanged, so a creation that failed
  // is tried again on the next call.
  if (d.BgaSurface && a.w == skin.BgaArea.w && a.h == skin.BgaArea.h) {
    skin.BgaArea.x = a.x;
    skin.BgaArea.y = a.y;
    return;
  }
  skin.BgaArea = a;
  d.BgaSurface.reset();
  d.BgaSurface = CreateOffscreenSurface(a.w, a.h);
  if (!d.BgaSurface) DebugLog("Error : can't create BGA surface : " + std::to_string(DDERR_INVALIDPARAMS), 0);
  d.BgaRect = Rect{0, 0, a.w, a.h};
  if (d.BgaSurface) d.BgaSurface->BltColorFill(&d.BgaRect, 0);
}

// ---- text helpers (ASCII; the keyword and field parts of a line are ASCII)

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The result has at least one element, and empty parts are kept: "a,,b" gives three parts, and an
// empty text gives one empty part. Field positions therefore stay fixed when a value is left out.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    if (p == std::string::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, p - start));
    start = p + 1;
  }
}

// Gives a reference into the list, or to a shared empty string past its end. It must not outlive
// the list; Tok makes a copy for lists that are temporaries.
const std::string& Field(const std::vector<std::string>& f, size_t i) {
  static const std::string empty;
  return i < f.size() ? f[i] : empty;
}

// ---- value kinds

// Leading hex digits after blanks; no digit gives 0. Saturates far above
// anything a table can take, so a long run of digits never overflows.
int64_t HexValue(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? 0 : LeadingHexValue(s.substr(i));
}

// Length of a decimal number (sign, digits, point, exponent) at s[i], 0 when
// there is none.
size_t ScanNumber(const std::string& s, size_t i) {
  size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  // Digits are counted on both sides of the point together, so "5." and ".5" are numbers while "."
  // and "-" are not.
  size_t digits = 0;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
  if (j < s.size() && s[j] == '.') {
    ++j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
  }
  if (digits == 0) return 0;
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    size_t k = j + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    size_t ed = 0;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++ed;
    // The exponent is taken only with digits behind it: "5e" has length 1 and "5e2" has length 3.
    if (ed > 0) j = k;
  }
  return j - i;
}

double ToDouble(const std::string& s, size_t i, size_t len) {
  std::string t = s.substr(i, len);
  // std::from_chars accepts a leading minus but no plus.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // std::from_chars leaves v untouched in this case, so the value has to be chosen here. A minus
  // after the "e" marks the number as too small: "1e-999" gives 0 and "-1e999" gives negative
  // infinity.
  if (r.ec == std::errc::result_out_of_range) {
    // Far too large or too small: infinity or zero, with the sign.
    bool neg = !t.empty() && t[0] == '-';
    size_t e = t.find_first_of("eE");
    bool tiny = e != std::string::npos && t.find('-', e) != std::string::npos;
    v = tiny ? 0.0 : (neg ? -HUGE_VAL : HUGE_VAL);
  }
  return v;
}

// The leading decimal number of the field, 0 when there is none.
double NumberValue(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t len = ScanNumber(s, i);
  return len ? ToDouble(s, i, len) : 0.0;
}

// The whole field (blanks around it allowed) as a number; false when it is
// empty or not a number.
bool WholeNumber(const std::string& s, double& out) {
  // Stricter than NumberValue: "12x" is refused here because only 2 of its 3 characters are a
  // number, while NumberValue reads it as 12.
  const std::string t(Trim(s));
  size_t len = ScanNumber(t, 0);
  if (len == 0 || len != t.size()) return false;
  out = ToDouble(t, 0, len);
  return true;
}

// An integer field: the target keeps its value when the field is empty, not
// a number or out of the target's range.
template <class T>
bool SetInteger(const std::string& field, T& target) {
  double v;
  return WholeNumber(field, v) && RoundInto(v, target);
}

template <class T>
T IntegerOr(const std::string& field, T fallback) {
  T v = fallback;
  SetInteger(field, v);
  return v;
}

// Rectangles far off the screen stay far off without overflowing.
int32_t Add32(int32_t a, int64_t b) { return SaturatedInt32(static_cast<int64_t>(a) + b); }

float ToFloat(double v) {
  if (std::isnan(v)) return 0.0f;
  return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Grade words of the judgement lines.
int GradeOf(const std::string& w) {
  // The result is used as an index into the judgement tables; -1 marks an unknown word, and the
  // callers must deal with it before indexing.
  if (w == "PERFECT") return 4;
  if (w == "GREAT") return 3;
  if (w == "GOOD") return 2;
  if (w == "BAD") return 1;
  if (w == "POOR") return 0;
  return -1;
}

int OptionOf(const std::string& w) {
  static const char* const words[] = {"HIDDEN",  "SUDDEN",   "HIDSUD", "STEALTH", "RANDOM",  "SHUFFLE",
                                      "EXRANDOM", "MIRROR",  "ACCEL",  "KELV",    "5KEY",    "7KEY",
                                      "DOBULE",  "BATTLE",   "AUTOPLAY", "REPLAY", "PREESURE"};
  // Words are matched exactly as spelled in the table. The result is the position plus one and
  // serves as the index into OptionIcons, so HIDDEN is 1, PREESURE is 17 and slot 0 is never
  // returned.
  for (int i = 0; i < 17; ++i)
    if (w == words[i]) return i + 1;
  return -1;
}

// A player digit token: 1 gives player 0, 2 player 1, anything else -1.
int PlayerOfToken(const std::string& tok) {
  double v;
  if (!WholeNumber(tok, v)) return -1;
  if (v == 1) return 0;
  if (v == 2) return 1;
  return -1;
}

// Looks at the first character only, so it takes "1P" as it stands. PlayerOfToken needs the bare
// digit, which is why its callers mostly split the name with ShortTokens.
int PlayerOfChar(const std::string& tok) {
  if (tok.empty()) return -1;
  if (tok[0] == '1') return 0;
  if (tok[0] == '2') return 1;
  return -1;
}

// One cleaned line and the parts the keywords read.
struct SkinLine {
  std::string text;
  bool hasName = false;
  std::string name;   // text before the first blank
  std::string after;  // text after the first blank
  std::vector<std::string> fields;

  explicit SkinLine(std::string t) : text(std::move(t)) {
    // Without a blank there is no name and no value: name and after stay empty, and fields holds
    // one empty string. Readers that depend on the name test hasName first.
    size_t b = text.find(' ');
    if (b != std::string::npos) {
      hasName = true;
      name = text.substr(0, b);
      after = text.substr(b + 1);
    }
    fields = Split(after, ',');
  }
  std::vector<std::string> Tokens(bool upper) const {
    return Split(upper ? Upper(name) : name, '_');
  }
  // The name without its last character, split at "_".
  std::vector<std::string> ShortTokens(bool upper) const {
    // Dropping the last character turns a closing "1P" into "1": "#SC_GREAT_1P" gives "#SC",
    // "GREAT" and "1".
    std::string n = upper ? Upper(name) : name;
    if (!n.empty()) n.pop_back();
    return Split(n, '_');
  }
};

// A copy: callers often take it from a temporary token list.
std::string Tok(const std::vector<std::string>& t, size_t i) { return Field(t, i); }

SkinRect RectFields(const std::vector<std::string>& f) {
  SkinRect r;
  // The first field is hexadecimal and the other four are decimal: "1F,10,20,30,40" gives Res 31
  // at 10,20 with size 30 by 40. A surface number above 255 becomes 0, and an unusable coordinate
  // becomes 0 as well.
  int64_t res = HexValue(Field(f, 0));
  r.Res = res >= 0 && res <= 255 ? static_cast<uint8_t>(res) : 0;
  r.X = IntegerOr<int16_t>(Field(f, 1), 0);
  r.Y = IntegerOr<int16_t>(Field(f, 2), 0);
  r.W = IntegerOr<int16_t>(Field(f, 3), 0);
  r.H = IntegerOr<int16_t>(Field(f, 4), 0);
  return r;
}

// The per-skin tables a fresh load starts without.
void ResetSkin(SkinTables& s) {
  for (auto& surf : s.SkinSurfaces) surf.reset();
  s.SkinBackSurface.reset();
  for (auto& c : s.ClipSprites) c = ClipSprite{};
  s.ClipList.fill(0);
  s.NoteSprites.fill(NoteSprite{});
  s.LayerIds.fill(0);
  s.LayerClip.fill(0);
  s.LayerX.fill(0);
  s.LayerY.fill(0);
  s.LayerDoubleOnly.fill(false);
  s.KeyRects.fill(SkinRect{});
  for (auto& p : s.LineRects)
    for (auto& side : p)
      for (auto& r : side) r = SkinRect{};
  for (auto& p : s.LineKinds)
    for (auto& k : p) k = 0;
  for (auto& p : s.FanRects)
    for (auto& r : p) r = SkinRect{};
  for (auto& p : s.JudgePosRects)
    for (auto& r : p) r = SkinRect{};
  for (auto& p : s.BlinkRects)
    for (auto& r : p) r = SkinRect{};
  for (auto& p : s.OptionIcons)
    for (auto& r : p) r = SkinRect{};
  s.SysFontRects.fill(Rect{});
  for (auto& r : s.GaugeBarRects) r = SkinRect{};
  for (auto& r : s.GaugeNumberPos) r = SkinRect{};
  for (auto& r : s.MaxComboPos) r = SkinRect{};
  s.LenRects.fill(SkinRect{});
  s.LenDefined.fill(false);
  // These counts hold the index of the last used entry, so -1 means empty and the readers raise
  // the count before they store. Tables not named in this function, such as NumberFonts and
  // ScorePos, keep what the skin before them set.
  s.ClipCount = -1;
  s.LayerCount = -1;
  s.LineCount[0] = s.LineCount[1] = -1;
  s.JudgeLineY = 480;
}

// A picture name of a skin line: absolute names stay, others live in the
// data folder.
std::string SkinPicturePath(const std::string& field) {
  std::string name(Trim(field));
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty()) return name;
  // A colon anywhere or a leading slash marks the name as absolute.
  if (name.find(':') == std::string::npos && name[0] != '/') name = DataFolder() + "/" + name;
  std::string found = ResolvePath(name);
  // When nothing is resolved the composed name is still passed on, so the loader gets a path to
  // try.
  return found.empty() ? name : found;
}

// The first fields of a #CLIP and a #NUMBER line: the skin surface, the
// origin (x, y) of the first cell and the cell size.
template <class Sheet>
void SheetFields(const std::vector<std::string>& f, Sheet& sheet, int32_t& x, int32_t& y) {
  // Surface and cell size keep their earlier values when a field is missing or unusable, whereas
  // the origin falls back to 0.
  SetInteger(Field(f, 0), sheet.Surface);
  x = IntegerOr<int32_t>(Field(f, 1), 0);
  y = IntegerOr<int32_t>(Field(f, 2), 0);
  SetInteger(Field(f, 3), sheet.Width);
  SetInteger(Field(f, 4), sheet.Height);
}

void ClipLine(SkinTables& s, const SkinLine& L) {
  // The id is read as hex from fixed columns, with the values starting at column 9. "#CLIP0A
  // 1,0,0,32,16,1,2,4,100" fills clip 10 from surface 1 with four 32 by 16 frames whose left edges
  // are 0, 34, 68 and 102.
  int id = static_cast<int>(HexValue(Mid(L.text, 6, 2)));
  if (id < 0 || id > 255) return;
  std::vector<std::string> f = Split(Mid(L.text, 9), ',');
  // The work is done on a copy, so a line that is refused further down leaves the stored clip as
  // it was.
  ClipSprite c = s.ClipSprites[id];
  int32_t x, y;
  SheetFields(f, c, x, y);
  double layout = NumberValue(Field(f, 5));
  double gap = NumberValue(Field(f, 6));
  double count = NumberValue(Field(f, 7));
  double timing = NumberValue(Field(f, 8));
  int16_t frames = 0;
  // A negative or impossible frame count names no clip: the line is skipped.
  if (!RoundInto(count, frames) || frames < 0) return;
  if (frames == 0) frames = 1;
  c.FrameCount = frames;
  // The sign of the timing field chooses the mode and its size becomes the interval: 100 gives
  // mode 1 and -100 gives mode 2, both with interval 100.
  c.Mode = timing >= 0 ? 1 : 2;
  c.Interval = ToFloat(std::fabs(timing));
  c.Frames.assign(static_cast<size_t>(frames), Rect{});
  for (int k = 0; k < frames; ++k) {
    Rect& r = c.Frames[static_cast<size_t>(k)];
    // Layout 2 stacks the frames downwards; any other value sets them side by side. The gap is
    // added to the cell size, and the sum is made in double so that large fields do not overflow
    // before rounding.
    if (layout == 2) {
      r.left = x;
      r.top = iround(y + k * (static_cast<double>(c.Height) + gap));
    } else {
      r.left = iround(x + k * (static_cast<double>(c.Width) + gap));
      r.top = y;
    }
    r.right = Add32(r.left, c.Width);
    r.bottom = Add32(r.top, c.Height);
  }
  // Frames has at least one element here because a count of 0 was raised to 1.
  c.Current = c.Frames[0];
  s.ClipSprites[id] = std::move(c);
  // ClipList records ids in the order of their lines, and an id that is defined twice is entered
  // twice. The count is a last index, so it stops at 255.
  if (s.ClipCount < 255) {
    ++s.ClipCount;
    s.ClipList[static_cast<size_t>(s.ClipCount)] = static_cast<uint8_t>(id);
  }
}

void NumberFontLine(SkinTables& s, const SkinLine& L) {
  int id = static_cast<int>(HexValue(Mid(L.text, 5, 2)));
  if (id < 0 || id > 255) return;
  std::vector<std::string> f = Split(Mid(L.text, 8), ',');
  // The font is changed in place, so a width or height left out of the line keeps the value the
  // font already had.
  NumberFont& n = s.NumberFonts[id];
  int32_t x, y;
  SheetFields(f, n, x, y);
  double gap = NumberValue(Field(f, 5));
  RoundInto(NumberValue(Field(f, 6)), n.Spacing);
  // Fourteen glyphs lie in one row: with x 0, width 9 and gap 1, glyph 3 starts at 30. The last
  // two slots are emptied below because the row has no cells for them.
  for (int k = 0; k < 14; ++k) {
    Rect& r = n.Glyphs[static_cast<size_t>(k)];
    r.left = iround(x + k * (static_cast<double>(n.Width) + gap));
    r.top = y;
    r.right = Add32(r.left, n.Width);
    r.bottom = Add32(r.top, n.Height);
  }
  n.Glyphs[14] = Rect{};
  n.Glyphs[15] = Rect{};
}

void NoteLine(SkinTables& s, const SkinLine& L) {
  int ch = 0;
  // The channel is decimal, unlike the two clip ids in the fields, which are hex. It must be
  // within the note sprite range before it can be turned into an index.
  if (!SetInteger(Mid(L.text, 6, 2), ch) || ch < NOTE_SPRITE_FIRST_CHANNEL || ch > NOTE_SPRITE_LAST_CHANNEL) return;
  std::vector<std::string> f = Split(Mid(L.text, 9), ',');
  NoteSprite& n = s.NoteSprites[static_cast<size_t>(NoteSpriteIndex(ch))];
  int64_t clip = HexValue(Field(f, 0));
  if (clip <= 255) n.Clip = static_cast<uint8_t>(clip);
  int64_t light = HexValue(Field(f, 1));
  if (light <= 255) n.LightClip = static_cast<uint8_t>(light);
  // Both scratch-side positions are stored, and X starts as the normal one. ApplyScratchSide makes
  // the final choice after the load.
  if (RoundInto(NumberValue(Field(f, 3)), n.NormalX)) n.X = n.NormalX;
  RoundInto(NumberValue(Field(f, 4)), n.RightX);
  // The offset is the negative height of the clip, so a clip 16 high gives -16. It is computed
  // once, here: the clip line has to come before the note line, and a later change of the clip
  // does not reach the note.
  RoundInto(-static_cast<double>(s.ClipSprites[n.Clip].Height), n.YOffset);
}

void LayerLine(SkinTables& s, const SkinLine& L) {
  int n = 0;
  // The layer number is decimal while its clip id is hex.
  if (!SetInteger(Mid(L.text, 7, 2), n) || n < 0 || n > 255) return;
  std::vector<std::string> f = Split(Mid(L.text, 10), ',');
  int64_t clip = HexValue(Field(f, 0));
  // Fields that cannot be used leave the layer's earlier value alone, and the layer is still
  // entered in the order list below.
  if (clip <= 255) s.LayerClip[static_cast<size_t>(n)] = static_cast<uint8_t>(clip);
  SetInteger(Field(f, 1), s.LayerX[static_cast<size_t>(n)]);
  SetInteger(Field(f, 2), s.LayerY[static_cast<size_t>(n)]);
  double d;
  if (WholeNumber(Field(f, 3), d)) s.LayerDoubleOnly[static_cast<size_t>(n)] = d != 0;
  if (s.LayerCount < 255) {
    ++s.LayerCount;
    s.LayerIds[static_cast<size_t>(s.LayerCount)] = static_cast<uint8_t>(n);
  }
}

void SysFontLine(SkinTables& s, const SkinLine& L) {
  std::vector<std::string> f = Split(Mid(L.text, 10), ',');
  double x0 = NumberValue(Field(f, 0));
  double y0 = NumberValue(Field(f, 1));
  uint8_t w = 0, h = 0;
  // Both cell sizes must fit a byte. The test comes before the first write, so a refused line
  // changes nothing.
  if (!RoundInto(NumberValue(Field(f, 2)), w) || !RoundInto(NumberValue(Field(f, 3)), h)) return;
  s.SysFontCharW = w;
  s.SysFontCharH = h;
  for (int c = 33; c <= 128; ++c) {
    Rect& r = s.SysFontRects[static_cast<size_t>(c - 32)];
    // The sheet has 32 characters to a row, with "!" (33) at the origin. For "A" (65) the column
    // is 65 % 32 - 1 = 0 and the row 65 / 32 - 1 = 1, which puts it one cell height below the
    // origin.
    r.left = iround(x0 + ((c % 32) - 1) * static_cast<double>(w));
    r.top = iround(y0 + ((c / 32) - 1) * static_cast<double>(h));
    r.right = Add32(r.left, w);
    r.bottom = Add32(r.top, h);
  }
}

void PictureLine(SkinTables& s, const SkinLine& L, bool back) {
  std::vector<std::string> f = Split(Mid(L.text, 9), ',');
  std::string path = SkinPicturePath(Field(f, 0));
  SurfacePtr pic = path.empty() ? nullptr : LoadSkinPicture(path);
  // The back picture has no id and gets no colour key, so the branch ends before both are read.
  if (back) {
    s.SkinBackSurface = pic;
    return;
  }
  int n = static_cast<int>(HexValue(Mid(L.text, 6, 2)));
  if (n < 0 || n > 255) return;
  // The result is stored even when it is null, so a picture that fails to load also drops the one
  // that was in the slot.
  s.SkinSurfaces[static_cast<size_t>(n)] = pic;
  if (pic) {
    // Without a second field the key is 0, which is black. The mask keeps the 24 colour bits.
    int64_t key = f.size() > 1 ? HexValue(f[1]) : 0;
    SetSkinColorKey(*pic, static_cast<uint32_t>(key & 0xFFFFFF));
  }
}

void SetArea(const std::vector<std::string>& f, SkinArea& a) {
  // Each value is set on its own, so a line may change the position and leave the size as it was.
  SetInteger(Field(f, 0), a.x);
  SetInteger(Field(f, 1), a.y);
  SetInteger(Field(f, 2), a.w);
  SetInteger(Field(f, 3), a.h);
}

void BpmPosLine(SkinTables& s, const SkinLine& L) {
  std::vector<std::string> f = Split(Mid(L.text, 9), ',');
  // Res is decimal here, while RectFields reads it as hex: "10" means surface 10 in this line and
  // 16 in the others. Missing fields keep their earlier values.
  SetInteger(Field(f, 0), s.BpmPos.Res);
  SetInteger(Field(f, 1), s.BpmPos.X);
  SetInteger(Field(f, 2), s.BpmPos.Y);
  SetInteger(Field(f, 3), s.BpmPos.W);
  SetInteger(Field(f, 4), s.BpmPos.H);
}

void PlayPosLine(SkinTables& s, const SkinLine& L) {
  // The names are compared as written. A lower-case name passes the keyword test, and so counts as
  // a skin line, but sets nothing here.
  if (L.hasName && L.name == "#PLAYPOS") s.PlayTimePos = RectFields(L.fields);
  else if (L.hasName && L.name == "#PLAY_FULLPOS") s.PlayLengthPos = RectFields(L.fields);
}

void KeyLine(SkinTables& s, const SkinLine& L) {
  std::string head = Left(L.text, 6);
  bool right = Mid(L.text, 8, 1) == "R";
  // Slots 0 and 1 are player 1's left and right, 2 and 3 player 2's. Anything but an "R" in column
  // 8 means left.
  if (head == "#KEY1P") s.KeyRects[right ? 1 : 0] = RectFields(L.fields);
  else if (head == "#KEY2P") s.KeyRects[right ? 3 : 2] = RectFields(L.fields);
}

void BlinkLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  int ch = 0;
  if (!RoundInto(NumberValue(Tok(L.Tokens(true), 1)), ch) || !IsLaneChannel(ch)) return;
  SkinRect r = RectFields(L.fields);
  // The last two fields are a second position, not a size: "1,10,20,30,40" stores 10,20 in the
  // first table and 30,40 in the second, both with size 0. IsLaneChannel has to pass first because
  // the channel is used as an offset.
  s.BlinkRects[0][ch - FIRST_NOTE_CHANNEL] = SkinRect{r.Res, r.X, r.Y, 0, 0};
  s.BlinkRects[1][ch - FIRST_NOTE_CHANNEL] = SkinRect{r.Res, r.W, r.H, 0, 0};
}

void BgaAreaLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  int n = 0;
  // The number is checked against 1 and 2 because it indexes the two areas ApplySkinBgaArea
  // chooses from.
  if (!SetInteger(Tok(L.ShortTokens(true), 1), n) || n < 1 || n > 2) return;
  SetArea(L.fields, s.BgaAreas[n - 1]);
}

void ClassLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  int p = PlayerOfToken(Tok(L.ShortTokens(true), 1));
  if (p < 0) return;
  int64_t first = HexValue(Field(L.fields, 0));
  SkinRect r = RectFields(L.fields);
  for (int k = 0; k < 7; ++k) {
    // One line names seven surfaces in a row that share a position. Ids past 255 become 0:
    // starting at FC the slots hold FC, FD, FE, FF and then three zeros.
    int64_t id = first + k;
    s.ClassRects[p][k] = SkinRect{static_cast<uint8_t>(id > 255 ? 0 : id), r.X, r.Y, 0, 0};
  }
}

void LenLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName || L.name.empty()) return;
  char d = L.name.back();
  // The last character of the name picks the slot, so a name ending in 1 fills slot 0. LenDefined
  // records that the line was there, which a rectangle of zeros could not show.
  if (d >= '1' && d <= '4') {
    s.LenRects[static_cast<size_t>(d - '1')] = RectFields(L.fields);
    s.LenDefined[static_cast<size_t>(d - '1')] = true;
  }
}

void JudgeCountLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  auto t = L.ShortTokens(true);
  int g = GradeOf(Tok(t, 1));
  int p = PlayerOfToken(Tok(t, 2));
  // An unknown grade or player skips the line, because either would index with -1.
  if (g >= 0 && p >= 0) s.JudgeCountPos[p][g] = RectFields(L.fields);
}

void LaneLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  auto t = L.Tokens(true);
  int p = PlayerOfChar(Tok(t, 1));
  const std::string k = Tok(t, 2);
  if (p < 0) return;
  // The third part holds the side letter and then the kind: "#LINE_1P_R03" is player 0, side 1,
  // kind 3. Any letter but R counts as left, and the kind must be 0 to 15 to fit the table.
  int side = !k.empty() && k[0] == 'R' ? 1 : 0;
  int kind = 0;
  if (!RoundInto(NumberValue(Mid(k, 2, 2)), kind) || kind < 0 || kind > 15) return;
  s.LineRects[p][side][kind] = RectFields(L.fields);
}

void JudgeLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  auto t = L.Tokens(true);
  if (Tok(t, 0) == "#JUDGEPOS") {
    int p = PlayerOfChar(Tok(t, 1));
    if (p >= 0) s.JudgePosRects[p][Tok(t, 2) == "R" ? 1 : 0] = RectFields(L.fields);
  } else if (Tok(t, 0) == "#JUDGE") {
    // An unknown grade word is not skipped here but falls to slot 0, the one POOR uses.
    int g = std::max(GradeOf(Tok(t, 1)), 0);
    int p = PlayerOfChar(Tok(t, 2));
    if (p >= 0) s.JudgeSpriteRects[p][g] = RectFields(L.fields);
  }
}

void BombLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  const std::string w = Tok(L.Tokens(true), 1);
  // This table has its own order: only three grades have a slot, and the indices are not those of
  // GradeOf.
  int k = w == "PERFECT" ? 2 : w == "GREAT" ? 1 : w == "GOOD" ? 0 : -1;
  if (k >= 0) s.BombRects[static_cast<size_t>(k)] = RectFields(L.fields);
}

// #SCORE, #J-PTS and #MAXCOMBO positions of a player.
void PlayerNumberLine(const SkinLine& L, SkinRect* table) {
  // The caller passes a table with one entry per player, so the index must be 0 or 1 by the time
  // it is used.
  if (!L.hasName) return;
  int p = PlayerOfToken(Tok(L.ShortTokens(true), 1));
  if (p >= 0) table[p] = RectFields(L.fields);
}

void StatusClipLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  const std::string w = Tok(L.Tokens(true), 1);
  // The value is a single hex clip id, so it is taken from the text after the name rather than
  // from the fields.
  int64_t v = HexValue(Trim(L.after));
  if (v > 255) return;  // names no clip
  int32_t id = static_cast<int32_t>(v);
  if (w == "NOMISS") s.NoMissClip = id;
  else if (w == "MAXCOMBO") s.MaxComboClip = id;
  else if (w == "PRESSURE") s.PressureClip = id;
  else if (w == "COMBOGRAPH") s.ComboGraphClip = id;
  else if (w == "COMBOGRAPHBG") s.ComboGraphBgClip = id;
}

void FanLine(SkinTables& s, const SkinLine& L) {
  if (!L.hasName) return;
  auto t = L.ShortTokens(true);
  // The level is part of the keyword: "#FAN80_1P" has 80 from column 5 on and fills slot 2. Only
  // 0, 20, 80 and 99 have a slot, and a keyword without a number reads as 0.
  double level = NumberValue(Mid(Tok(t, 0), 5));
  int p = PlayerOfToken(Tok(t, 1));
  int k = level == 0 ? 0 : level == 20 ? 1 : level == 80 ? 2 : level == 99 ? 3 : -1;
  if (p >= 0 && k >= 0) s.FanRects[p][k] = RectFields(L.fields);
}

// #EXGAUGE... and #GAUGE... lines, read in upper case.
void GaugeLine(SkinTables& s, const SkinLine& L, bool exGauge) {
  SkinLine U(Upper(L.text));
  if (!U.hasName) return;
  auto t = U.ShortTokens(false);
  const std::string t0 = Tok(t, 0);
  // The short word is right because ShortTokens has cut the last character, turning "#GAUGESTEP"
  // into "#GAUGESTE". This line has no player part, so it must be handled before the player test.
  if (!exGauge && t0 == "#GAUGESTE") {
    s.GaugeStep = ToFloat(NumberValue(Mid(U.text, 12)));
    return;
  }
  int p = PlayerOfToken(Tok(t, 1));
  if (p < 0) return;
  SkinRect r = RectFields(U.fields);
  if (exGauge) {
    // The names are matched whole, because "#EXGAUGEPOS" is also the beginning of "#EXGAUGEPOSBG".
    if (t0 == "#EXGAUGEPOSBG") s.ExGaugeBgRects[p] = r;
    else if (t0 == "#EXGAUGEPOS") s.ExGaugeBarRects[p] = r;
  } else {
    if (t0 == "#GAUGEPOSBG") s.GaugeBgRects[p] = r;
    else if (t0 == "#GAUGEPOS") s.GaugeBarRects[p] = r;
    else if (t0 == "#GAUGE") s.GaugeNumberPos[p] = r;
  }
}

void OptionIconLine(SkinTables& s, const SkinLine& L) {
  SkinLine U(Upper(L.text));
  if (!U.hasName) return;
  int n = OptionOf(Tok(U.Tokens(false), 1));
  if (n < 0) return;
  SkinRect r = RectFields(U.fields);
  // As in BlinkLine, the last two fields are the position for the second state, and no size is
  // stored.
  s.OptionIcons[0][n] = SkinRect{r.Res, r.X, r.Y, 0, 0};
  s.OptionIcons[1][n] = SkinRect{r.Res, r.W, r.H, 0, 0};
}

// The skin keywords by their first four characters (upper case). A line
// whose keyword is here counts as a skin line even when its values are
// unusable.
struct SkinKeyword {
  const char* prefix;
  void (*read)(SkinTables& s, const SkinLine& L);
};
// Prefixes must be exactly four upper-case characters and differ from one another, since
// SkinLineStep compares the whole prefix and stops at the first match. "#STA" and "#ST_" are
// separate entries for that reason.
constexpr SkinKeyword kSkinKeywords[] = {
    {"#BAC", [](SkinTables& s, const SkinLine& L) { PictureLine(s, L, true); }},
    {"#FIL", [](SkinTables& s, const SkinLine& L) { PictureLine(s, L, false); }},
    {"#YPO", [](SkinTables& s, const SkinLine& L) { RoundInto(NumberValue(Mid(L.text, 11)), s.JudgeLineY); }},
    {"#CLI", ClipLine},
    {"#NUM", NumberFontLine},
    {"#BPM", BpmPosLine},
    {"#SON", [](SkinTables& s, const SkinLine& L) { SetArea(Split(Mid(L.text, 11), ','), s.TitleArea); }},
    {"#PLA", PlayPosLine},
    {"#KEY", KeyLine},
    {"#BLI", BlinkLine},
    {"#MSG", [](SkinTables& s, const SkinLine& L) { SetArea(Split(Mid(L.text, 9), ','), s.MessageArea); }},
    {"#COU", [](SkinTables& s, const SkinLine& L) { s.ProgressPos = RectFields(L.fields); }},
    {"#STA", [](SkinTables& s, const SkinLine& L) { s.StagePos = RectFields(L.fields); }},
    {"#BGA", BgaAreaLine},
    {"#CLA", ClassLine},
    {"#FPS", [](SkinTables& s, const SkinLine& L) { s.FpsPos = RectFields(L.fields); }},
    {"#LEN", LenLine},
    {"#NOT", NoteLine},
    {"#LAY", LayerLine},
    {"#SC_", JudgeCountLine},
    {"#LIN", LaneLine},
    {"#JUD", JudgeLine},
    {"#BOM", BombLine},
    {"#SCO", [](SkinTables& s, const SkinLine& L) { PlayerNumberLine(L, s.ScorePos); }},
    {"#J-P", [](SkinTables& s, const SkinLine& L) { PlayerNumberLine(L, s.JPtsPos); }},
    {"#MAX", [](SkinTables& s, const SkinLine& L) { PlayerNumberLine(L, s.MaxComboPos); }},
    {"#COM", [](SkinTables& s, const SkinLine& L) { if (L.hasName) SetInteger(L.after, s.ComboFont); }},
    {"#ST_", StatusClipLine},
    {"#FAN", FanLine},
    {"#EXG", [](SkinTables& s, const SkinLine& L) { GaugeLine(s, L, true); }},
    {"#GAU", [](SkinTables& s, const SkinLine& L) { GaugeLine(s, L, false); }},
    {"#OP_", OptionIconLine},
    {"#SYS", SysFontLine},
};

// Handles one cleaned line; false when its keyword is not a skin keyword.
bool SkinLineStep(SkinTables& s, const std::string& text) {
  // Only the copy used for the comparison is in upper case. The reader gets the line as written,
  // which keeps the case of picture names.
  const std::string kw = Upper(Left(text, 4));
  for (const SkinKeyword& k : kSkinKeywords) {
    if (kw != k.prefix) continue;
    k.read(s, SkinLine(text));
    return true;
  }
  return false;
}

// Tab to blank, comment cut, blanks trimmed.
std::string CleanLine(std::string line) {
  std::replace(line.begin(), line.end(), '\t', ' ');
  // The cut is made at the first "//" anywhere in the line, so a picture path must not contain a
  // double slash.
  size_t c = line.find("//");
  if (c != std::string::npos) line.erase(c);
  return std::string(Trim(line));
}

// Lines end in CR LF, LF or CR.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(cur));
      cur.clear();
      // The LF of a CR LF pair is stepped over, otherwise each such line end would add an empty
      // line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(std::move(cur));
  return lines;
}

}  // namespace

SurfacePtr LoadSkinPictureFile(const std::string& path) {
  SurfacePtr surface;
  Rect size;
  LoadBitmapAuto(path, surface, size);
  return surface;
}

// The text up to the first blank is dropped as the keyword, so a bare list of numbers without one
// gives an empty rectangle.
SkinRect ParseSkinRect(const std::string& line) { return RectFields(SkinLine(line).fields); }

void ApplyScratchSide() {
  for (int p = 0; p < 2; ++p) {
    bool right = settings.ScratchSide[p];
    // Player p's bar line and lanes.
    for (int i = BarLineSpriteIndex(p); i < BarLineSpriteIndex(p) + SIDE_CHANNEL_STEP; ++i) {
      NoteSprite& n = skin.NoteSprites[static_cast<size_t>(i)];
      // X is derived from two stored positions that stay untouched, so this can be called again
      // whenever the setting changes.
      n.X = right ? n.RightX : n.NormalX;
    }
  }
}

// With keep 0 the tables cleared by ResetSkin start empty; any other value lays the file over the
// current skin. Every early return leaves both the skin and settings.brd as they were.
void loadSkin(const std::string& path, int32_t keep) {
  DebugLog("[loadSkin] : " + GetFileName(path), 0);
  if (!FileExists(path)) {
    DebugLog("SKIN NOT EXIST!", 0);
    return;
  }
  std::string bytes;
  const FileReadStatus st = ReadRegularFile(path, bytes);
  // The file can be gone, or turn out not to be a regular file, even though the first test passed,
  // so the read reports its own result.
  if (st == FileReadStatus::Missing || st == FileReadStatus::NotRegular) {
    DebugLog("SKIN NOT EXIST!", 0);
    return;
  }
  if (st != FileReadStatus::Ok) {
    DebugLog("SKIN NOT READABLE! (" + std::string(FileReadStatusText(st)) + ")", 0);
    return;
  }
  // Read into a copy, so that a file without a single skin line leaves the
  // skin before it in place.
  auto next = std::make_unique<SkinTables>(skin);
  if (keep == 0) ResetSkin(*next);
  next->ScreenRect.right = 640;
  next->ScreenRect.bottom = 480;

  int skinLines = 0;
  for (const std::string& raw : SplitLines(DecodeExternalText(bytes))) {
    std::string line = CleanLine(raw);
    // A keyword prefix needs four characters, so shorter lines cannot match.
    if (line.size() < 4) continue;
    if (SkinLineStep(*next, line)) ++skinLines;
  }
  if (skinLines == 0) {
    DebugLog("SKIN HAS NO SKIN LINES!", 0);
    return;
  }

  SkinTables& s = *next;
  for (int kind = 0; kind < 16; ++kind) {
    for (int p = 0; p < 2; ++p) {
      // A line kind counts as defined when its left rectangle has a surface; a right one alone
      // does not list it. After a fresh load with kinds 1 and 3 set, LineKinds starts with 1, 3
      // and LineCount is 1.
      if (s.LineRects[p][0][kind].Res == 0 || s.LineCount[p] >= 255) continue;
      ++s.LineCount[p];
      s.LineKinds[p][s.LineCount[p]] = static_cast<uint8_t>(kind);
      DebugLog("linesadd:" + std::to_string(kind) + "," + std::to_string(p), 0);
    }
  }
  // The test avoids a division by zero when no font size is known. A title area 320 wide with
  // characters 8 wide shows 40 of them.
  if (s.SysFontCharW != 0) s.TitleScrollChars = s.TitleArea.w / s.SysFontCharW;

  // The move comes first because both calls below work on the global skin. BgaArea is not cleared
  // by ResetSkin, so it still holds the size of the existing surface, and ApplySkinBgaArea can
  // tell whether that surface can stay.
  skin = std::move(*next);
  settings.brd = path;
  ApplyScratchSide();
  ApplySkinBgaArea();
}

}  // namespace kvt
