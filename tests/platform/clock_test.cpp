/*
 * Drives the clock and the random source, both process-wide state that each test puts back at its
 * end: manual time runs from 1000 through Sleep(15) to 1015, and a hook replaces rnd's result.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

using namespace kvt;

TEST(Clock, ManualClockMovesOnlyWhenTold) {
  ClockSetManual(true);
  ClockSet(1000);
  EXPECT_EQ(timeGetTime(), 1000u);
  Sleep(15);
  EXPECT_EQ(timeGetTime(), 1015u);
  ClockAdvance(5);
  EXPECT_EQ(timeGetTime(), 1020u);
  ClockSetManual(false);
}

TEST(Clock, RndIsInUnitIntervalAndReproducible) {
  Randomize(7);
  double a = rnd(), b = rnd();
  Randomize(7);
  EXPECT_EQ(rnd(), a);
  EXPECT_EQ(rnd(), b);
  for (int i = 0; i < 10000; i++) {
    double r = rnd();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  RndSetHook([] { return 0.25; });
  EXPECT_EQ(rnd(), 0.25);
  RndSetHook(nullptr);
}
