/*
 * Checks how several clsSubclassing targets share one window: a message passes through them in
 * attach order and then reaches the window's own procedure, unless a target clears callDefault.
 * The bookkeeping lives in window properties, namely a count, numbered target pointers and the
 * replaced procedure, and the tests read these directly. Targets write to a shared log and the
 * window's procedure to its own list, so both the order and the arguments can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/subclass.h"
#include "platform/window.h"

using namespace kvt;

namespace {

constexpr WindowHandle kWin = 77;

// What the window's own procedure saw.
std::vector<std::pair<uint32_t, intptr_t>>& seen() {
  static std::vector<std::pair<uint32_t, intptr_t>> v;
  return v;
}
// The result shows who answered: message 6 gives 1006 from here, but 42 from a target that takes
// it.
intptr_t ownProc(WindowHandle, uint32_t msg, intptr_t wParam, intptr_t) {
  seen().emplace_back(msg, wParam);
  return 1000 + static_cast<intptr_t>(msg);
}

struct Target : clsSubclassing {
  std::string name;
  std::vector<std::string>* log = nullptr;
  bool take = false;          // clears callDefault
  intptr_t setWParam = -1;    // changes wParam when not -1
  void WindowProc(WindowHandle&, uint32_t& uMsg, intptr_t& wParam, intptr_t&, bool& callDefault,
                  intptr_t& result) override {
    // Logged before wParam is changed, so an entry shows what the target received, not what it
    // passes on.
    if (log) log->push_back(name + ":" + std::to_string(uMsg) + "," + std::to_string(wParam));
    if (setWParam != -1) wParam = setWParam;
    if (take) {
      callDefault = false;
      result = 42;
    }
  }
};

struct SubclassTest : ::testing::Test {
  std::vector<std::string> log;
  Target a, b;
  void SetUp() override {
    // Frees kWin first, because creating a window on a handle in use returns 0.
    ResetWindows();
    seen().clear();
    ASSERT_EQ(CreateWindowObject(kWin, ownProc), kWin);
    a.name = "a";
    b.name = "b";
    a.log = b.log = &log;
  }
  // The window properties hold the plain addresses of a and b, which end with the fixture.
  void TearDown() override { ResetWindows(); }
};

TEST_F(SubclassTest, TargetsSeeMessagesInAttachOrderBeforeTheWindowsOwnProcedure) {
  SubclassWindow(kWin, &a);
  SubclassWindow(kWin, &b);
  SubclassWindow(kWin, &a);  // twice: no change
  EXPECT_EQ(GetProp(kWin, "vusbclscnt"), 2);
  EXPECT_EQ(GetProp(kWin, "vusbclsptr1"), reinterpret_cast<intptr_t>(&a));
  EXPECT_EQ(GetProp(kWin, "vusbclsptr2"), reinterpret_cast<intptr_t>(&b));
  EXPECT_EQ(GetWindowProc(kWin), SubclassWndProc);

  EXPECT_EQ(SendMessage(kWin, 6, 1, 0), 1006);
  EXPECT_EQ(log, (std::vector<std::string>{"a:6,1", "b:6,1"}));
  ASSERT_EQ(seen().size(), 1u);

  // The first target takes the message: the second and the window's own
  // procedure never see it, and the first one's result is returned.
  log.clear();
  seen().clear();
  a.take = true;
  EXPECT_EQ(SendMessage(kWin, 6, 0, 0), 42);
  EXPECT_EQ(log, (std::vector<std::string>{"a:6,0"}));
  EXPECT_TRUE(seen().empty());
}

TEST_F(SubclassTest, AChangedArgumentReachesTheTargetsAfterAndTheOldProcedure) {
  SubclassWindow(kWin, &a);
  SubclassWindow(kWin, &b);
  // a still logs 65, while b and the window's procedure get 9.
  a.setWParam = 9;
  SendMessage(kWin, 0x102, 65, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:258,65", "b:258,9"}));
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].second, 9);
}

TEST_F(SubclassTest, DetachingRenumbersAndTheLastDetachRestoresTheProcedure) {
  SubclassWindow(kWin, &a);
  SubclassWindow(kWin, &b);
  // With the first target gone, b moves from slot 2 to slot 1 and slot 2 is cleared;
  // SubclassWndProc stays because one target is left.
  UnsubclassWindow(kWin, &a);
  EXPECT_EQ(GetProp(kWin, "vusbclscnt"), 1);
  EXPECT_EQ(GetProp(kWin, "vusbclsptr1"), reinterpret_cast<intptr_t>(&b));
  EXPECT_EQ(GetProp(kWin, "vusbclsptr2"), 0);
  EXPECT_EQ(GetWindowProc(kWin), SubclassWndProc);
  SendMessage(kWin, 6, 1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"b:6,1"}));

  // A target that is not attached: the same list is written back.
  UnsubclassWindow(kWin, &a);
  EXPECT_EQ(GetProp(kWin, "vusbclscnt"), 1);

  UnsubclassWindow(kWin, &b);
  EXPECT_EQ(GetWindowProc(kWin), ownProc);
  EXPECT_EQ(GetProp(kWin, "vusbclscnt"), 0);
  EXPECT_EQ(GetProp(kWin, "vusbclsold"), 0);
  EXPECT_EQ(GetProp(kWin, "vusbclsptr1"), 0);
  log.clear();
  EXPECT_EQ(SendMessage(kWin, 6, 1, 0), 1006);
  EXPECT_TRUE(log.empty());

  // Attaching again after the last detach subclasses afresh.
  SubclassWindow(kWin, &b);
  // The saved procedure must be the window's own again; if it were SubclassWndProc, passing a
  // message on would lead back to itself.
  EXPECT_EQ(GetProp(kWin, "vusbclsold"), reinterpret_cast<intptr_t>(&ownProc));
}

TEST_F(SubclassTest, NothingHappensForAHandleThatIsNoWindow) {
  SubclassWindow(kWin + 1, &a);
  UnsubclassWindow(kWin + 1, &a);
  UnsubclassWindow(kWin, &a);  // never subclassed
  EXPECT_FALSE(IsWindow(kWin + 1));
  EXPECT_EQ(GetProp(kWin + 1, "vusbclscnt"), 0);
  EXPECT_EQ(GetWindowProc(kWin), ownProc);
  // 0 rather than 1006 shows that no window procedure answered.
  EXPECT_EQ(SendMessage(kWin + 1, 6, 1, 0), 0);
  EXPECT_EQ(CreateWindowObject(kWin, ownProc), 0u);  // the handle is taken
  EXPECT_EQ(CreateWindowObject(0, ownProc), 0u);
}

}  // namespace
