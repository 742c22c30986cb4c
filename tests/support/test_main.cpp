// Every test runs headless: dummy video and audio, message boxes answered
// at once, the debug log in a temp folder; and every test starts from the
// state the program starts with, so the tests pass in any order.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/common/log.h"
#include "engine/install_hooks.h"
#include "game/install_hooks.h"
#include "net/install_hooks.h"
#include "screen/install_hooks.h"
#include "tests/support/fixtures.h"

namespace {
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { kvt::test::ResetAllModuleState(); }
};
}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("KVT_HEADLESS", "1", 1);
  kvt::SetDebugLogPath(kvt::test::MakeTempDir("log") + "/debug.txt");
  // The layers above put their calls into the hooks below, as the program does.
  kvt::InstallEngineHooks();
  kvt::InstallScreenHooks();
  kvt::InstallGameHooks();
  kvt::InstallNetHooks();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
