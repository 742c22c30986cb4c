#include "platform/pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

using namespace kvt;

namespace {
class Pump : public ::testing::Test {
 protected:
  void SetUp() override {
    PumpReset();
    ClockSetManual(true);
    ClockSet(1000);
  }
  void TearDown() override {
    PumpReset();
    ClockSetManual(false);
  }
};
}  // namespace

TEST_F(Pump, ShortPeriodsRunAsTenMsAndFireOnlyInsideThePump) {
  struct Case {
    uint32_t period, expectFirstAt;
  } cases[] = {{0, 10}, {1, 10}, {9, 10}, {10, 10}, {25, 25}};
  for (const Case& c : cases) {
    PumpReset();
    ClockSet(1000);
    int fired = 0;
    SetTimer(7, 2, c.period, [&](uintptr_t w, uint32_t id) {
      EXPECT_EQ(w, 7u);
      EXPECT_EQ(id, 2u);
      fired++;
    });
    ClockSet(1000 + c.expectFirstAt - 1);
    DoEvents();
    EXPECT_EQ(fired, 0) << "period " << c.period;
    ClockSet(1000 + c.expectFirstAt + 500);
    EXPECT_EQ(fired, 0) << "a due timer waits for the pump";
    DoEvents();
    EXPECT_EQ(fired, 1) << "period " << c.period << ": missed ticks merge into one";
    DoEvents();
    EXPECT_EQ(fired, 1) << "the next tick counts from the firing";
    ClockAdvance(c.expectFirstAt);
    DoEvents();
    EXPECT_EQ(fired, 2);
  }
}

TEST_F(Pump, TimersAreKeyedByWindowAndIdAndSettingAgainRestartsTheCount) {
  std::vector<std::string> log;
  SetTimer(1, 5, 20, [&](uintptr_t, uint32_t) { log.push_back("w1"); });
  SetTimer(2, 5, 20, [&](uintptr_t, uint32_t) { log.push_back("w2"); });
  ClockAdvance(15);
  SetTimer(1, 5, 20, [&](uintptr_t, uint32_t) { log.push_back("w1b"); });  // replaces, restarts
  ClockAdvance(5);
  DoEvents();
  EXPECT_EQ(log, std::vector<std::string>{"w2"});
  ClockAdvance(15);
  DoEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"w2", "w1b"}));
  KillTimer(2, 5);
  KillTimer(2, 99);  // unknown: nothing happens
  ClockAdvance(100);
  DoEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"w2", "w1b", "w1b"}));
}

TEST_F(Pump, HandlerThatPumpsAgainFiresDueTimersNestedIncludingItsOwn) {
  int outer = 0, other = 0, depth = 0, maxDepth = 0;
  SetTimer(1, 1, 10, [&](uintptr_t, uint32_t) {
    outer++;
    depth++;
    maxDepth = std::max(maxDepth, depth);
    if (depth < 3) {
      Sleep(10);  // manual clock: moves it, so the timers are due again
      DoEvents();
    }
    depth--;
  });
  SetTimer(1, 2, 10, [&](uintptr_t, uint32_t) { other++; });
  ClockAdvance(10);
  DoEvents();
  EXPECT_EQ(maxDepth, 3);
  EXPECT_EQ(outer, 3);
  // The second timer came due during the nesting: it fired once in the
  // innermost pass (its missed ticks merged) and, rescheduled there, not
  // again when the outer passes went on.
  EXPECT_EQ(other, 1);
}

TEST_F(Pump, UnboundedNestedPumpingStops) {
  int fired = 0;
  SetTimer(1, 1, 10, [&](uintptr_t, uint32_t) {
    fired++;
    Sleep(10);
    DoEvents();
  });
  ClockAdvance(10);
  DoEvents();  // must return
  EXPECT_GT(fired, 1);
  EXPECT_LT(fired, 1000);
}

TEST_F(Pump, KillAndSetInsideHandlers) {
  std::vector<std::string> log;
  // A handler that kills itself and starts another one.
  SetTimer(1, 1, 10, [&](uintptr_t w, uint32_t id) {
    log.push_back("a");
    KillTimer(w, id);
    SetTimer(1, 3, 10, [&](uintptr_t, uint32_t) { log.push_back("c"); });
  });
  // A handler that kills a timer later in the same pass: it must not fire.
  SetTimer(1, 2, 10, [&](uintptr_t, uint32_t) {
    log.push_back("b");
    KillTimer(1, 4);
  });
  SetTimer(1, 4, 10, [&](uintptr_t, uint32_t) { log.push_back("d"); });
  // A handler that replaces its own procedure while it runs.
  int replaced = 0;
  SetTimer(1, 5, 10, [&](uintptr_t, uint32_t) {
    log.push_back("e");
    SetTimer(1, 5, 10, [&](uintptr_t, uint32_t) { replaced++; });
    log.push_back("e-after");
  });
  ClockAdvance(10);
  DoEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "e", "e-after"}));
  ClockAdvance(10);
  DoEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "e", "e-after", "b", "c"}));
  EXPECT_EQ(replaced, 1);
}

TEST_F(Pump, FormTimerIntervalAndEnabled) {
  int fired = 0;
  FormTimer t([&] { fired++; }, 100, false);
  ClockAdvance(200);
  DoEvents();
  EXPECT_EQ(fired, 0) << "disabled";
  t.SetEnabled(true);  // count starts now
  ClockAdvance(99);
  DoEvents();
  EXPECT_EQ(fired, 0);
  ClockAdvance(1);
  DoEvents();
  EXPECT_EQ(fired, 1);
  // Disabling and enabling again restarts the count (the preview delay).
  ClockAdvance(60);
  t.SetEnabled(false);
  t.SetEnabled(true);
  ClockAdvance(60);
  DoEvents();
  EXPECT_EQ(fired, 1);
  ClockAdvance(40);
  DoEvents();
  EXPECT_EQ(fired, 2);
  // Interval 0 never fires but keeps Enabled; a short one runs at 10 ms.
  t.SetInterval(0);
  EXPECT_TRUE(t.Enabled());
  ClockAdvance(1000);
  DoEvents();
  EXPECT_EQ(fired, 2);
  t.SetInterval(3);
  EXPECT_EQ(t.Interval(), 3u);
  ClockAdvance(9);
  DoEvents();
  EXPECT_EQ(fired, 2);
  ClockAdvance(1);
  DoEvents();
  EXPECT_EQ(fired, 3);
}

TEST_F(Pump, FormTimerThatDisablesOrDestroysItselfInItsHandler) {
  int once = 0;
  FormTimer* self = nullptr;
  FormTimer oneShot([&] {
    once++;
    self->SetEnabled(false);
  }, 10, true);
  self = &oneShot;
  auto owned = std::make_unique<FormTimer>();
  int gone = 0;
  owned->SetHandler([&] {
    gone++;
    owned.reset();  // destroyed while its handler runs
  });
  owned->SetInterval(10);
  owned->SetEnabled(true);
  for (int i = 0; i < 5; i++) {
    ClockAdvance(10);
    DoEvents();
  }
  EXPECT_EQ(once, 1);
  EXPECT_EQ(gone, 1);
}

TEST_F(Pump, SourcesRunOncePerPassBeforeTheTimers) {
  std::vector<std::string> log;
  AddPumpSource([&] { log.push_back("src"); });
  SetTimer(1, 1, 10, [&](uintptr_t, uint32_t) { log.push_back("timer"); });
  DoEvents();
  ClockAdvance(10);
  DoEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"src", "src", "timer"}));
}

// A source added once per process (the reader of SDL's queue) must stay in
// the pump when a test resets it, or no later test would see an event.
TEST_F(Pump, ASourceKeptOnResetOutlivesTheResetAndTheOthersDoNot) {
  static int kept = 0, dropped = 0;
  kept = dropped = 0;
  AddSystemPumpSource([] { kept++; });
  AddPumpSource([] { dropped++; });
  DoEvents();
  PumpReset();
  DoEvents();
  PumpReset();
  DoEvents();
  EXPECT_EQ(kept, 3);
  EXPECT_EQ(dropped, 1);
}
