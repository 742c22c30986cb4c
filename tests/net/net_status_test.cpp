// The network status overlay on a 640 x 480 back buffer.
#include <gtest/gtest.h>

#include "engine/common/net_play.h"
#include "media/display.h"
#include "screen/net_status.h"

namespace kvt {
namespace {

// Slots differ only in height: each lies kNetStatusStep below the one before, and every line is
// moved right by kNetStatusLeft.
Rect lineRect(const Rect& base, int32_t slot) {
  return Rect{base.left + kNetStatusLeft, base.top + kNetStatusStep * slot, base.right + kNetStatusLeft,
              base.bottom + kNetStatusStep * slot};
}

// Right and bottom are not part of the rectangle, so {0, 0, 640, 480} covers the full screen. Any
// colour but black counts as drawn.
bool anyLit(const Surface& s, const Rect& r) {
  for (int32_t y = r.top; y < r.bottom; y++)
    for (int32_t x = r.left; x < r.right; x++)
      if (s.GetPixelRGB(x, y) != 0) return true;
  return false;
}

TEST(NetStatus, FivePlayersWithLongTextsStayInsideTheirLines) {
  display.BackBuffer = Surface::Create(640, 480, 32);
  ASSERT_TRUE(display.BackBuffer);
  int32_t w = 0, h = 0;
  if (!display.BackBuffer->TextExtent("A", &w, &h)) GTEST_SKIP() << "no font to draw with";
  netplay.NetPlayerCount = 5;
  for (int i = 0; i < 5; i++) {
    NetPlayer& p = netplay.NetPlayers[static_cast<size_t>(i)];
    // 255 wide letters are far too long for a line, so the drawing has to cut them off.
    p.Name = std::string(255, 'W');
    p.Title = std::string(255, 'M');
    p.Decided = p.Ready = true;
    netplay.NetProgress[static_cast<size_t>(i)] = 100;
  }
  DrawNetStatus();
  const Surface& bb = *display.BackBuffer;
  for (int32_t i = 0; i < 5; i++) {
    EXPECT_TRUE(anyLit(bb, lineRect(kNetStatusLine1, i))) << "player " << i;
    EXPECT_TRUE(anyLit(bb, lineRect(kNetStatusLine2, i))) << "player " << i;
  }
  // Nothing outside the lines (the count line at the top left aside).
  Surface& s = *display.BackBuffer;
  // The lines are blacked out only after they were found lit. Whatever is still lit then was drawn
  // outside them.
  for (int32_t i = 0; i < 5; i++) {
    for (const Rect& base : {kNetStatusLine1, kNetStatusLine2}) {
      Rect r = lineRect(base, i);
      s.BltColorFill(&r, 0);
    }
  }
  Rect countLine{0, 0, 200, 16};
  s.BltColorFill(&countLine, 0);
  EXPECT_FALSE(anyLit(s, Rect{0, 0, 640, 480})) << "text ran out of its line";
}

TEST(NetStatus, OfflineDrawsOnlyTheCount) {
  display.BackBuffer = Surface::Create(640, 480, 32);
  netplay.NetPlayerCount = 0;
  DrawNetStatus();
  // Starts at y 16 to leave out the count line, which is drawn offline too.
  EXPECT_FALSE(anyLit(*display.BackBuffer, Rect{0, 16, 640, 480}));
  EXPECT_EQ(NetStatusLine1(7), "") << "a slot past the table";
}

}  // namespace
}  // namespace kvt
