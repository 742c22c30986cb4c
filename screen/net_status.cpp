#include "screen/net_status.h"

#include <string>

#include "engine/common/net_play.h"
#include "engine/common/settings.h"
#include "media/display.h"
#include "screen/sys_text.h"

namespace kvt {

namespace {

std::string flag(bool b) { return b ? "-1" : "0"; }

// The net font: height 10 pixels of the face of the Font setting.
Font netFont() {
  Font f;
  if (!settings.FontName.empty()) f.name = settings.FontName;
  f.size = 7.5f;  // 10 pixels at 96 dpi
  return f;
}

// One line, clipped to its rectangle, on a transparent background. The
// text is drawn as text only: nothing in it is read as a prefix or a
// format.
void drawLine(Surface& bb, const Font& font, const Rect& r, uint32_t color, const std::string& text) {
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  SurfacePtr cell = Surface::Create(w, h, bb.BitsPerPixel());
  if (!cell) return;
  cell->BltColorFill(nullptr, 0);
  cell->SetFont(font);
  cell->SetForeColor(color);
  cell->SetFontTransparency(true);
  cell->DrawText(0, 0, text);
  bb.BltFast(r.left, r.top, cell, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

Rect moved(const Rect& r, int32_t slot) {
  const int32_t dy = kNetStatusStep * slot;
  return Rect{r.left + kNetStatusLeft, r.top + dy, r.right + kNetStatusLeft, r.bottom + dy};
}

}  // namespace

std::string NetStatusLine1(int32_t i) {
  if (i < 0 || i >= kMaxNetPlayers) return std::string();
  const NetPlayer& p = netplay.NetPlayers[static_cast<size_t>(i)];
  return std::to_string(i) + "  " + p.Name + " (曲:" + flag(p.Decided) + " , ロード:" + flag(p.Ready) +
         ", 完了:" + flag(p.Ended) + "[" + std::to_string(netplay.NetProgress[static_cast<size_t>(i)]) + "%])";
}

std::string NetStatusLine2(int32_t i) {
  if (i < 0 || i >= kMaxNetPlayers) return std::string();
  const NetPlayer& p = netplay.NetPlayers[static_cast<size_t>(i)];
  return "★" + std::to_string(p.PlayLevel) + " [" + p.Genre + "] " + p.Title + " / " + p.Artist;
}

void DrawNetStatus() {
  DrawSysText(0, 0, "NET:" + std::to_string(netplay.NetPlayerCount), 0);
  Surface* bb = display.BackBuffer.get();
  if (!bb) return;
  const Font font = netFont();
  const int32_t n = netplay.NetPlayerCount < kMaxNetPlayers ? netplay.NetPlayerCount : kMaxNetPlayers;
  for (int32_t i = 0; i < n; i++) {
    drawLine(*bb, font, moved(kNetStatusLine1, i), kNetStatusColor1, NetStatusLine1(i));
    drawLine(*bb, font, moved(kNetStatusLine2, i), kNetStatusColor2, NetStatusLine2(i));
  }
}

}  // namespace kvt
