/*
 * Exercises the startup menu by calling its event handlers directly, then checking the controls,
 * the global settings and the files on disk. The tests share globals such as AppPath, settings,
 * input and frmMenu, so the fixture resets them around each test and points AppPath at a temporary
 * folder. Work beyond the menu, such as building the song list or starting the game, is replaced
 * by menuhooks lambdas. Message boxes are answered by a hook that also records their text.
 */
#include <gtest/gtest.h>

#include "app/menu.h"
#include "engine/common/app_path.h"
#include "engine/common/message_box.h"
#include "engine/common/settings.h"
#include "media/input.h"
#include "platform/file_io.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {

struct MenuFixture : ::testing::Test {
  std::string savedAppPath, dir;
  int answer = vbYes;
  std::vector<std::string> boxes;
  void SetUp() override {
    savedAppPath = AppPath;
    dir = test::MakeTempDir("menu");
    AppPath = dir;
    test::WriteFile(dir + "/_kvtfiles/.keep", "");
    settings = Settings{};
    settings.DRAWLIMIT = 1;
    ResetMenu();
    ResetInput();
    // The lambda holds this fixture's pointer, so TearDown has to clear the hook before the
    // fixture goes away. A test picks the button by setting answer before the click.
    SetMsgBoxHook([this](const std::string& t, int, const std::string&) {
      boxes.push_back(t);
      return answer;
    });
  }
  void TearDown() override {
    SetMsgBoxHook(nullptr);
    ResetMenu();
    AppPath = savedAppPath;
    settings = Settings{};
  }
};

TEST_F(MenuFixture, LoadPutsTheSettingsIntoTheControls) {
  settings.MyName = "player";
  settings.NOVSync = true;
  settings.DRAWLIMIT = 3;
  settings.ScratchSide[1] = true;
  settings.PreviewDelay = 250;
  settings.BMPRelease = 1;
  // Differs from the list's second entry only in case, so it selects index 1 and the setting takes
  // on the list's own spelling.
  settings.SkinMapFile[0] = "/X/B.BRD";
  settings.SkinMapFile[1] = "/x/missing.brd";
  menuhooks.UpdateSkinList = [] { return std::vector<MenuSkin>{{"/x/a.brd", "A"}, {"/x/b.brd", "B"}}; };
  frmMenu.Form_Load();
  EXPECT_EQ(frmMenu.txtUserName, "player");
  EXPECT_TRUE(frmMenu.checks[MenuWindow::chkNoWait]);
  // The combo counts from zero while the limit counts from one, so a limit of 3 selects item 2.
  EXPECT_EQ(frmMenu.combos[MenuWindow::cmbDrawLimit], 2);
  EXPECT_EQ(frmMenu.cmbScrAlign[1], 1);
  // The setting is in milliseconds and the box in seconds: 250 becomes 0.25.
  EXPECT_EQ(frmMenu.txtWait, "0.25");
  // Progressive release starts off every run.
  EXPECT_FALSE(frmMenu.checks[MenuWindow::chkBGARelease]);
  EXPECT_EQ(settings.BMPRelease, 0);
  // Skins: matched without regard to case; an unknown file stays.
  EXPECT_EQ(frmMenu.cmbSkinMap[0], 1);
  EXPECT_EQ(settings.SkinMapFile[0], "/x/b.brd");
  EXPECT_EQ(frmMenu.cmbSkinMap[1], -1);
  EXPECT_EQ(settings.SkinMapFile[1], "/x/missing.brd");
  EXPECT_EQ(settings.SkinMapIndex[1], -1);
}

TEST_F(MenuFixture, ControlsStoreIntoTheSettings) {
  frmMenu.Form_Load();
  frmMenu.Check_Click(MenuWindow::chkWindowed, true);
  EXPECT_TRUE(settings.Windowed);
  EXPECT_TRUE(settings.DirectBlt);
  EXPECT_TRUE(frmMenu.checks[MenuWindow::chkDirectBlt]);
  frmMenu.Check_Click(MenuWindow::chkPreview, true);
  EXPECT_EQ(settings.BMSPreview, 1);
  frmMenu.Combo_Change(MenuWindow::cmbDrawLimit, 1);
  EXPECT_EQ(settings.DRAWLIMIT, 2);
  frmMenu.Combo_Change(MenuWindow::cmbScrColors, 9);  // no such item
  EXPECT_EQ(settings.ScreenColors, 0);
  frmMenu.cmbScrAlign_Change(0, 1);
  EXPECT_TRUE(settings.ScratchSide[0]);
  frmMenu.txtMaxObj_Change("120000abc");
  EXPECT_EQ(settings.NumObjs, 120000);
  // Too large for 32 bits, so the value stops at the largest int32_t instead of wrapping.
  frmMenu.txtMaxObj_Change("99999999999");
  EXPECT_EQ(settings.NumObjs, 2147483647);
  frmMenu.Form_KeyDown(true, false, true);
  EXPECT_EQ(frmMenu.Page, 1);
  frmMenu.Form_KeyDown(true, true, true);
  frmMenu.Form_KeyDown(true, true, true);
  EXPECT_EQ(frmMenu.Page, 3);
}

TEST_F(MenuFixture, SearchFoldersKeepCommentsAndUncheckedFolders) {
  // The input mixes line ends and has a blank line. The leading comment is no list entry but
  // survives the save; the blank line is dropped, and the bare line feed after #/old comes back as
  // CR LF.
  test::WriteFile(SearchDirFilePath(), "// my folders\r\n<CURRENTDIR>/songs\r\n\r\n#/old\n/abs/path\r\n");
  frmMenu.LoadSearchDirs();
  ASSERT_EQ(frmMenu.lstSPath.size(), 3u);
  EXPECT_EQ(frmMenu.lstSPath[1].folder, "/old");
  EXPECT_FALSE(frmMenu.lstSPath[1].checked);
  EXPECT_TRUE(frmMenu.lstSPath[2].checked);
  frmMenu.lstSPath[0].checked = false;
  bool built = false;
  menuhooks.MakeBMSListFile = [&](bool) {
    built = true;
    // Checked inside the hook because the form is disabled only while the list is being built.
    EXPECT_FALSE(frmMenu.Enabled);
    return true;
  };
  frmMenu.cmdSStart_Click();
  EXPECT_TRUE(built);
  EXPECT_TRUE(frmMenu.Enabled);
  EXPECT_EQ(test::ReadFile(SearchDirFilePath()), "// my folders\r\n#<CURRENTDIR>/songs\r\n#/old\r\n/abs/path\r\n");
}

TEST_F(MenuFixture, RemovingAFolderDropsItsListFileAtOnce) {
  std::string kbl = test::WriteFile(dir + "/_kvtfiles/jukelist/songs.kbl", "x");
  // The list file's name comes from the folder's last part, trailing slash or not: /a/songs/
  // belongs to songs.kbl.
  frmMenu.lstSPath = {{"/a/songs/", true}, {"/b", true}};
  frmMenu.lstSPathIndex = 0;
  answer = vbNo;
  frmMenu.cmdAdd_Click(1);
  EXPECT_EQ(frmMenu.lstSPath.size(), 2u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "songsを削除してもよろしいですか?");
  answer = vbYes;
  frmMenu.cmdAdd_Click(1);
  EXPECT_EQ(frmMenu.lstSPath.size(), 1u);
  EXPECT_FALSE(IsRegularFile(kbl));
  EXPECT_FALSE(IsRegularFile(SearchDirFilePath()));  // saved only by 検索開始
  // Drops: a file adds its folder, duplicates are not tested.
  std::string f = test::WriteFile(dir + "/drop/x.bms", "");
  frmMenu.lstSPath_OLEDragDrop({f, dir + "/drop", dir + "/drop"});
  // The remaining /b plus three drops make four, although all three drops name the same folder.
  ASSERT_EQ(frmMenu.lstSPath.size(), 4u);
  EXPECT_EQ(frmMenu.lstSPath[1].folder, dir + "/drop/");
}

TEST_F(MenuFixture, AFailedStartKeepsTheMenuAndItsKeys) {
  frmMenu.Form_Load();
  bool started = false;
  menuhooks.SongCount = [] { return -1; };
  menuhooks.MakeBMSListFile = [](bool) { return false; };
  menuhooks.Start = [&] { started = true; };
  frmMenu.cmdNorm_Click();
  EXPECT_FALSE(started);
  EXPECT_FALSE(frmMenu.MenuStarted);
  EXPECT_TRUE(frmMenu.Visible);
  // A good start hands the keys to the game and clears the cursor repeat.
  menuhooks.SongCount = [] { return 3; };
  // Set to a running repeat beforehand, so the zero seen inside Start shows that the clearing
  // happens before the game takes over.
  input.KeyRepeatState = 1;
  input.KeyRepeatCode = 208;
  bool unloaded = false;
  menuhooks.UnloadMainWindow = [&] { unloaded = true; };
  menuhooks.Start = [&] {
    started = true;
    EXPECT_TRUE(frmMenu.MenuStarted);
    EXPECT_EQ(input.KeyRepeatState, 0);
  };
  frmMenu.cmdNorm_Click();
  EXPECT_TRUE(started);
  EXPECT_TRUE(unloaded);
  EXPECT_FALSE(frmMenu.Visible);
}

}  // namespace
