/*
 * Covers program start and exit: Main, the loading of the key map, ExitApp and the conversion of
 * the preview wait text. Each test runs against a temporary AppPath, with the log moved there too.
 * Hooks replace the modal menu, message boxes and process exit, and TearDown puts the hooks, paths
 * and settings back because they are global.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "app/key_map.h"
#include "app/menu.h"
#include "app/start.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/common/message_box.h"
#include "engine/common/settings.h"
#include "media/input.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {

// Thrown by the exit hook in place of ending the process, so control unwinds out of ExitApp to the
// test, carrying the exit status.
struct Exited : std::runtime_error {
  int status;
  explicit Exited(int s) : std::runtime_error("exit"), status(s) {}
};

struct StartFixture : ::testing::Test {
  std::string savedAppPath, savedLog, dir;
  std::vector<std::string> boxes;
  void SetUp() override {
    savedAppPath = AppPath;
    savedLog = DebugLogPath();
    dir = test::MakeTempDir("start");
    AppPath = dir;
    SetDebugLogPath(dir + "/_kvtfiles/debug.txt");
    settings = Settings{};
    keymap = KeyMapState{};
    ResetStart();
    ResetMenu();
    ResetInput();
    SetExitHook([](int s) { throw Exited(s); });
    SetMsgBoxHook([this](const std::string& text, int, const std::string& title) {
      // Title and text are joined so that one string check covers both.
      boxes.push_back(title + ": " + text);
      return vbOK;
    });
  }
  void TearDown() override {
    SetExitHook(nullptr);
    SetMsgBoxHook(nullptr);
    ResetStart();
    ResetMenu();
    TermDI();
    AppPath = savedAppPath;
    SetDebugLogPath(savedLog);
    settings = Settings{};
  }
  std::string log() { return test::ReadFile(dir + "/_kvtfiles/debug.txt"); }
};

TEST_F(StartFixture, MissingDataFolderShowsItsPathAndWritesNothing) {
  starthooks.ShowMenuModal = [] { FAIL() << "the menu must not show"; };
  EXPECT_EQ(Main(""), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("critical error: _kvtfilesフォルダが存在しません。"), std::string::npos);
  EXPECT_NE(boxes[0].find(dir + "/_kvtfiles"), std::string::npos);
  EXPECT_EQ(boxes[0].find("make.bat"), std::string::npos);
  // The debug log's path lies inside this folder, so logging must not create it either.
  EXPECT_FALSE(std::filesystem::exists(dir + "/_kvtfiles"));
}

TEST_F(StartFixture, MainMakesTheSubFoldersLoadsTheMenuAndTheDefaultMap) {
  test::WriteFile(dir + "/_kvtfiles/.keep", "");
  bool shown = false;
  starthooks.ShowMenuModal = [&] { shown = true; };
  EXPECT_EQ(Main(""), 0);
  EXPECT_TRUE(shown);
  for (const char* sub : {"jukelist", "courselist", "wav"}) EXPECT_TRUE(std::filesystem::is_directory(dir + "/_kvtfiles/" + sub)) << sub;
  EXPECT_EQ(keymap.KeyFunctionMap, DefaultKeyMap());
  EXPECT_NE(log().find("# Key-config file wasn't detected. Load default setting."), std::string::npos);
  EXPECT_NE(log().find("[Main] kelvtorvix "), std::string::npos);
  EXPECT_TRUE(frmMenu.Visible);
  EXPECT_EQ(frmMenu.Caption, "kelvtorvix startup menu");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StartFixture, AnUnreadableKeyMapResetsWithAMessage) {
  test::WriteFile(dir + "/_kvtfiles/.keep", "");
  // A directory under the file's name makes the map present but unreadable. That case shows a
  // message, whereas a missing file loads the defaults with only a log line, as the test above
  // expects.
  ASSERT_EQ(mkdir((dir + "/_kvtfiles/kvt_keycnf.dat").c_str(), 0755), 0);
  LoadKeyMapAtStart();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "information: キーコンフィグをリセットしました。");
  EXPECT_EQ(keymap.KeyFunctionMap, DefaultKeyMap());
}

TEST_F(StartFixture, ExitAppWritesTheKeyMapInPlaceAndTheSettings) {
  // Longer than the 802 bytes of an encoded map. The remaining 198 bytes must survive, which shows
  // the file is overwritten in place and not cut short.
  test::WriteFile(dir + "/_kvtfiles/kvt_keycnf.dat", std::string(1000, 'z'));
  keymap.KeyFunctionMap = DefaultKeyMap();
  settings.SleepTime = 7;
  try {
    ExitApp();
    FAIL() << "ExitApp returned";
  } catch (const Exited& e) {
    EXPECT_EQ(e.status, 0);
  }
  std::string bytes = test::ReadFile(dir + "/_kvtfiles/kvt_keycnf.dat");
  ASSERT_EQ(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(0, 802), EncodeKeyMap(DefaultKeyMap()));
  EXPECT_EQ(bytes.substr(802), std::string(198, 'z'));
  std::string ini = test::ReadFile(dir + "/_kvtfiles/kvt_conf.ini");
  EXPECT_NE(ini.find("Sleep=7"), std::string::npos);
  std::string l = log();
  EXPECT_LT(l.find("[ExitApp]"), l.find("complete."));
}

TEST_F(StartFixture, PreviewDelayFromTheWaitBox) {
  struct Case {
    const char* text;
    int32_t ms;
  };
  // Seconds become rounded milliseconds, never below 1: 0.0015 is 1.5 ms and gives 2, while 0 and
  // -3 are raised to 1. Leading blanks and trailing letters are tolerated, and text without a
  // number counts as 0.
  const Case cases[] = {{"0", 1}, {"0.25", 250}, {"1", 1000}, {"", 1}, {"abc", 1}, {" 2.5s", 2500},
                        {"0.0005", 1}, {"0.0015", 2}, {"-3", 1}};
  for (const Case& c : cases) EXPECT_EQ(PreviewDelayFromWaitText(c.text), c.ms) << c.text;
}

}  // namespace
