// The overlay messages: short text lines over any screen, top left. Each
// line shows for two seconds: it slides in and brightens, stays, then
// slides out and fades while the lines below move up.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace kvt {

struct OverlayMessage {
  uint32_t Time = 0;  // timeGetTime when set; 0 for an empty slot
  std::string Text;
};

constexpr int32_t OVERLAY_SLOTS = 40;
constexpr int32_t OVERLAY_MAX_LINES = 39;

struct OverlayState {
  std::array<OverlayMessage, OVERLAY_SLOTS> OverlayMessages{};
  int32_t OverlayLineCount = 0;
};
extern OverlayState overlay;

// With newLine a line is appended (the oldest dropped at 39 lines);
// without, the newest line's text is replaced. Either way its time is now.
void AddOverlayMessage(const std::string& text, bool newLine);
void ExpireOverlayMessages();
// Draws the overlay lines on the back buffer; with expire the old lines go
// first and every line is animated by its age. hDC 0 takes the back
// buffer's own context (and stores it into the caller's variable).
void DrawOverlayMessages(bool expire, intptr_t& hDC);

// Where and how one slot is drawn (for the drawing and its tests).
struct OverlayLinePlacement {
  int32_t left = 0, top = 0;
  uint32_t color = 0;  // GDI colour
};
// The placement of every slot at time now, as DrawOverlayMessages draws.
std::array<OverlayLinePlacement, OVERLAY_SLOTS> LayoutOverlayMessages(bool expire, uint32_t now);

}  // namespace kvt
