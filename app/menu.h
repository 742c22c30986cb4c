// The start-up menu window's logic: the settings controls on four pages,
// the search folders, the key configuration button and the start. The
// toolkit view shows these fields and forwards its events here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvt {

struct MenuSkin {
  std::string path, title;
};

// Calls into parts of the program above this window or not built yet.
struct MenuHooks {
  std::function<std::vector<MenuSkin>()> UpdateSkinList;
  std::function<void()> UpdateJukeList;
  std::function<int32_t()> SongCount;  // below 0: no jukebox list
  std::function<bool(bool quiet)> MakeBMSListFile;
  std::function<void(bool deep)> SetDeepSearch;
  // The network battle.
  std::function<bool()> HostSession;
  std::function<bool()> JoinSession;
  std::function<int32_t()> NetPlayerCount;  // -1 without a session
  std::function<bool()> IsHost;
  std::function<void()> NetSendPlayerList;
  std::function<void()> EndNetworkPlay;
  // The game, and the way out.
  std::function<void()> Start;
  std::function<void()> UnloadMainWindow;
  // Shows the key configuration window modally.
  std::function<void()> ShowKeyConfig;
  // The view: redraw after the logic changed a control; ask the user.
  std::function<void()> OnChange;
  std::function<void()> OnHide;
};
extern MenuHooks menuhooks;

class MenuWindow {
 public:
  enum Check {
    chkBGARelease, chkPreview, chkDontStretch, chkEndless, chkNoSmooth, chkDirectBlt, chkNoWait,
    chkRealtimeStretch, chkcourseShowSBG, chkClearList, chkDebugDisp, chkHalfsize, chkWindowed,
    chkNoConfirm, chkNoLimit, CheckCount
  };
  enum Combo { cmbWAVMode, cmbBGAMode, cmbCourse, cmbScrColors, cmbDrawLimit, cmbSkin, ComboCount };
  struct SearchDir {
    std::string folder;
    bool checked = true;
  };

  static std::vector<std::string> ComboItems(Combo c);
  static const char* CheckCaption(Check c);

  bool MenuStarted = false;
  std::string SearchDirComments;
  std::string Caption;
  bool Visible = false;
  bool Enabled = true;
  int32_t Page = 0;
  bool cmdServerEnabled = true, cmdConnectEnabled = true;
  std::string txtUserName = "Default", txtWait = "1", txtMaxObj = "65535";
  bool checks[CheckCount] = {};
  int32_t combos[ComboCount] = {0, 0, 0, 0, 0, -1};
  std::vector<std::string> skinTitles;
  int32_t cmbSkinMap[3] = {-1, -1, -1};
  int32_t cmbScrAlign[2] = {0, 0};
  std::vector<SearchDir> lstSPath;
  int32_t lstSPathIndex = -1;

  void Form_Load();
  void LoadSearchDirs();
  void DirectXEvent_DXCallback(int32_t eventId);
  void optFrChg_Click(int32_t index);
  void Form_KeyDown(bool ctrl, bool shift, bool tab);
  void Check_Click(Check c, bool value);
  void Combo_Change(Combo c, int32_t item);
  void cmbSkinMap_Change(int32_t style, int32_t item);
  void cmbScrAlign_Change(int32_t side, int32_t item);
  void txtMaxObj_Change(const std::string& text);
  void cmdAdd_Click(int32_t index);
  void lstSPath_OLEDragDrop(const std::vector<std::string>& paths);
  void cmdSStart_Click();
  void cmdKeyCfg_Click();
  void cmdNorm_Click();
  void cmdServer_Click();
  void cmdConnect_Click();
  void Form_QueryUnload();

 private:
  void changed();
  std::vector<MenuSkin> skins_;
};

extern MenuWindow frmMenu;

// The search-folder file as the menu writes it: the comment lines, then
// one line per folder ("#" before an unchecked one).
std::string SearchDirFileText(const std::string& comments, const std::vector<MenuWindow::SearchDir>& dirs);
std::string SearchDirFilePath();
// The seconds at the start of the wait text as milliseconds, halves to
// even; 0 becomes 1.
int32_t PreviewDelayFromWaitText(const std::string& text);
// The leading number of a text (as Val reads it: blanks skipped, a sign, a
// decimal point); 0 when there is none.
double LeadingNumber(const std::string& text);
void ResetMenu();

}  // namespace kvt
