// Text of the select screens in a rectangle, as the window system's
// rectangle text call lays it out: aligned left, centred or right, top,
// centred or bottom, on one line or on several. Rendered rows are kept as
// coverage masks keyed by face and text, so a frame that shows the same
// texts again (in any colour) renders nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace kvt {

// The five faces of the select screens.
// RankFont stands for the back buffer's own text face (the ranking panel).
enum SelectFont : int32_t { ListFont = 0, InfoFont, TitleFont, SubtitleFont, HeaderFont, RankFont, SelectFontCount };

// Format flags (the values of the window system's call).
constexpr uint32_t DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2;
constexpr uint32_t DT_TOP = 0x0, DT_VCENTER = 0x4, DT_BOTTOM = 0x8;
constexpr uint32_t DT_SINGLELINE = 0x20, DT_NOPREFIX = 0x800;

// Writes text into rect on dest in the GDI colour, clipped to rect and to
// dest. Opaque text stands on black cells. Without DT_SINGLELINE the text
// breaks at its line ends. Returns the height of the text drawn (0 when
// nothing could be drawn).
int32_t SelectDrawText(Surface* dest, SelectFont font, const std::string& text, const Rect& rect, uint32_t format,
                       uint32_t colorref, bool opaque = true);

// The face name the select fonts are resolved from (the setting FontName);
// a change drops the cached rows.
void SetSelectFontName(const std::string& name);

// Rows held by the cache, and how many were rendered since the last reset
// (the benchmark and the tests watch both).
size_t SelectTextCacheSize();
size_t SelectTextRenderCount();
void ResetSelectText();

// What a text becomes before it is rendered: invalid bytes replaced, cut to
// the characters a 640-pixel line can show at most.
std::string SelectTextForRendering(const std::string& text);

}  // namespace kvt
