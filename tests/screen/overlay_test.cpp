/*
 * Checks the on-screen message list: adding and replacing lines, dropping them by age, and the
 * slide and fade of their layout. The messages live in the global overlay and are stamped from a
 * manual clock, so the tests set the ages themselves. Age alone removes nothing:
 * ExpireOverlayMessages has to be called, while the layout takes the time as an argument.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/surface.h"
#include "screen/overlay.h"

using namespace kvt;

namespace {

struct OverlayFixture : ::testing::Test {
  void SetUp() override {
    overlay = OverlayState{};
    ClockSetManual(true);
    ClockSet(100000);
  }
  void TearDown() override {
    overlay = OverlayState{};
    ClockSetManual(false);
  }
};

// The list holds 39 lines, so the fortieth shifts the rest up by one.
TEST_F(OverlayFixture, AFortiethLineDropsTheOldest) {
  for (int i = 0; i < 40; i++) AddOverlayMessage("line " + std::to_string(i), true);
  EXPECT_EQ(overlay.OverlayLineCount, 39);
  EXPECT_EQ(overlay.OverlayMessages[0].Text, "line 1");
  EXPECT_EQ(overlay.OverlayMessages[38].Text, "line 39");
}

TEST_F(OverlayFixture, ReplacingWithoutALineDoesNothingAndReplacingRestartsTheTime) {
  AddOverlayMessage("x", false);
  EXPECT_EQ(overlay.OverlayLineCount, 0);
  EXPECT_TRUE(overlay.OverlayMessages[0].Text.empty());
  AddOverlayMessage("a", true);
  ClockAdvance(1900);
  AddOverlayMessage("b", false);
  ClockAdvance(1900);
  ExpireOverlayMessages();
  EXPECT_EQ(overlay.OverlayLineCount, 1);
  EXPECT_EQ(overlay.OverlayMessages[0].Text, "b");
  // b goes from 1900 to 2001 ms old, which is past its lifetime.
  ClockAdvance(101);
  ExpireOverlayMessages();
  EXPECT_EQ(overlay.OverlayLineCount, 0);
}

TEST_F(OverlayFixture, ExpiryTakesOnlyTheLeadingOldLines) {
  AddOverlayMessage("old", true);
  ClockAdvance(1500);
  AddOverlayMessage("young", true);
  // old is now 2001 ms old and goes; young, at 501, moves up to slot 0 and its former slot is
  // cleared.
  ClockAdvance(501);
  ExpireOverlayMessages();
  ASSERT_EQ(overlay.OverlayLineCount, 1);
  EXPECT_EQ(overlay.OverlayMessages[0].Text, "young");
  EXPECT_EQ(overlay.OverlayMessages[1].Time, 0u);
}

TEST_F(OverlayFixture, SlideAndFadeByAge) {
  uint32_t t0 = timeGetTime();
  AddOverlayMessage("a", true);
  // 100 ms: black at -187.
  auto p = LayoutOverlayMessages(true, t0 + 100);
  EXPECT_EQ(p[0].left, -187);
  EXPECT_EQ(p[0].color, 0u);
  p = LayoutOverlayMessages(true, t0 + 150);
  EXPECT_EQ(p[0].left, -86);
  EXPECT_EQ(p[0].color, RGB(0, 127, 127));
  // 1600 ms: at -160 in RGB(0,128,128), the next line 9 pixels lower.
  AddOverlayMessage("b", true);
  // The clock has not moved, so the stamp is set by hand: at t0 + 1600 this line is 600 ms old.
  overlay.OverlayMessages[1].Time = t0 + 1000;
  p = LayoutOverlayMessages(true, t0 + 1600);
  EXPECT_EQ(p[0].left, -160);
  EXPECT_EQ(p[0].color, RGB(0, 128, 128));
  EXPECT_EQ(p[0].top, 12);
  EXPECT_EQ(p[1].top, 21);
  EXPECT_EQ(p[1].left, 0);
  // Without expire: every line plain, 12 apart.
  p = LayoutOverlayMessages(false, t0 + 1600);
  EXPECT_EQ(p[0].left, 0);
  EXPECT_EQ(p[1].top, 24);
  EXPECT_EQ(p[2].top, 36);
  EXPECT_EQ(p[1].color, RGB(0, 255, 255));
}

}  // namespace
