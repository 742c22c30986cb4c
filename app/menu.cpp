/*
 * Keeps the start-up menu's controls as plain fields and carries the user's changes into the
 * global settings. Form_Load fills the fields from the settings, the skin list and the
 * search-folder file; the event methods then update them and call changed() where the view has to
 * follow. A search saves the folder list before it scans. Starting the game goes through
 * cmdNorm_Click, which first sees to a song list and settles the network session, then turns input
 * over to the game. Each hook is tested before it is called, so the window also works with none
 * installed.
 */
#include "app/menu.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/key_map.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/message_box.h"
#include "engine/common/settings.h"
#include "media/input.h"
#include "platform/file_io.h"
#include "platform/text.h"

namespace kvt {

MenuHooks menuhooks;
MenuWindow frmMenu;

namespace {

// Folds only the letters a to z; the bytes of other letters must match exactly.
bool equalNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string shortDecimal(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  return std::string(buf, r.ptr);
}

// Returns the address of the bool setting behind a check, so that Form_Load can read and
// Check_Click write through one table. nullptr means the check needs its own handling: its setting
// is not a plain bool, is only shown, or the check lives in the checks array alone.
bool* checkVariable(MenuWindow::Check c) {
  Settings& s = settings;
  switch (c) {
    case MenuWindow::chkDontStretch: return &s.DontStretch;
    case MenuWindow::chkNoSmooth: return &s.NOSMOOTHSCROLL;
    case MenuWindow::chkDirectBlt: return &s.DirectBlt;
    case MenuWindow::chkNoWait: return &s.NOVSync;
    case MenuWindow::chkRealtimeStretch: return &s.RealtimeStretch;
    case MenuWindow::chkcourseShowSBG: return &s.CourseEffect;
    case MenuWindow::chkDebugDisp: return &s.DebugMode;
    case MenuWindow::chkHalfsize: return &s.Halfsize;
    case MenuWindow::chkWindowed: return &s.Windowed;
    default: return nullptr;
  }
}

}  // namespace

// An item's position is the value that goes into the setting (plus one for cmbDrawLimit), so the
// order must not change. Combo_Change also takes its upper limit from the size of these lists.
std::vector<std::string> MenuWindow::ComboItems(Combo c) {
  switch (c) {
    case cmbWAVMode:
    case cmbBGAMode: return {"初回一括", "逐次読込"};
    case cmbCourse: return {"逐次読込", "曲ごと", "初回一括"};
    case cmbScrColors: return {"8bit(256)", "16bit(65536)", "24bit(16777216)", "32bit(16777216)"};
    case cmbDrawLimit: return {"無制限(1)", "ちょっと制限(2)", "かなり制限(3)"};
    default: return {};
  }
}

const char* MenuWindow::CheckCaption(Check c) {
  static const char* kCaptions[] = {"BGA逐次解放を有効にする", "BMS Preview 機能を有効にする", "拡大処理を無効にする",
                                    "Endlessモードは1P曲のみ", "曲リストをスムーズスクロールしない", "DirectBlt",
                                    "NO VSYNC", "use another BGA Stretch Method ", "コース曲変わり目エフェクト",
                                    "クリアした曲は文字色を変える", "Debug", "ハーフ(Kelv)",
                                    "Windowモード(同時にDirectBltをチェックすべし)", "無確認で削除", "階層無制限に検索"};
  // The captions stand in the order of the Check enum; a new check needs its caption at the same
  // place.
  return c < CheckCount ? kCaptions[c] : "";
}

// Call this after the fields are set: the view copies them into its controls during the call.
void MenuWindow::changed() {
  if (menuhooks.OnChange) menuhooks.OnChange();
}

// Reading stops at the first character that does not fit: "1.5s" gives 1.5, "1.2.3" gives 1.2, and
// "1e3" gives 1, since exponents are not read.
double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
  std::string num;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) num += text[i++];
  bool dot = false;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (text[i] == '.' && !dot))) {
    if (text[i] == '.') dot = true;
    num += text[i++];
  }
  if (num.empty() || num == "-" || num == "+" || num == ".") return 0;
  return std::strtod(num.c_str(), nullptr);
}

int32_t PreviewDelayFromWaitText(const std::string& text) {
  double ms = std::nearbyint(LeadingNumber(text) * 1000.0);
  // The limits come before the cast because converting a double outside the int32_t range is
  // undefined. "-3" ends as 1, "3000000" as 2147483647.
  if (ms < 0 || !std::isfinite(ms)) ms = 0;
  if (ms > 2147483647.0) ms = 2147483647.0;
  auto v = static_cast<int32_t>(ms);
  return v == 0 ? 1 : v;
}

std::string SearchDirFilePath() { return AppPath + "/_kvtfiles/kvt_searchdir.txt"; }

std::string SearchDirFileText(const std::string& comments, const std::vector<MenuWindow::SearchDir>& dirs) {
  // The comments carry their own line ends.
  std::string text = comments;
  // LoadSearchDirs reads this format back, so the "#" mark and the line ends must agree with it.
  for (const auto& d : dirs) text += (d.checked ? "" : "#") + d.folder + "\r\n";
  return text;
}

// Brings the fields in line with the settings before the window is shown; the view is told once,
// at the end.
void MenuWindow::Form_Load() {
  Settings& s = settings;
  txtUserName = s.MyName;
  for (int c = 0; c < CheckCount; c++) {
    bool* v = checkVariable(static_cast<Check>(c));
    if (v) checks[c] = *v;
  }
  checks[chkPreview] = s.BMSPreview != 0;
  checks[chkEndless] = s.ENDLESSMODE != 0;
  checks[chkClearList] = s.ShowClearedOnList;
  combos[cmbWAVMode] = s.WAVLoadmode;
  combos[cmbBGAMode] = s.BMPLoadmode;
  combos[cmbCourse] = s.CourseLoadMode;
  combos[cmbScrColors] = s.ScreenColors;
  // The setting counts from 1, the list from 0: a DRAWLIMIT of 1 selects item 0.
  combos[cmbDrawLimit] = s.DRAWLIMIT - 1;
  for (int i = 0; i < 2; i++) cmbScrAlign[i] = s.ScratchSide[i] ? 1 : 0;
  // Milliseconds to seconds: 1500 is shown as "1.5".
  txtWait = shortDecimal(s.PreviewDelay / 1000.0);
  txtMaxObj = std::to_string(s.NumObjs);
  // Every run starts with progressive BGA release off.
  checks[chkBGARelease] = false;
  s.BMPRelease = 0;
  skins_ = menuhooks.UpdateSkinList ? menuhooks.UpdateSkinList() : std::vector<MenuSkin>{};
  skinTitles.clear();
  for (int j = 0; j < 3; j++) cmbSkinMap[j] = -1;
  for (size_t i = 0; i < skins_.size(); i++) {
    skinTitles.push_back(skins_[i].title);
    // A skin is found again by its path, since its place in the list may have changed. If several
    // entries match, the last one counts.
    for (int j = 0; j < 3; j++)
      if (equalNoCase(s.SkinMapFile[j], skins_[i].path)) {
        cmbSkinMap[j] = static_cast<int32_t>(i);
        s.SkinMapIndex[j] = static_cast<int32_t>(i);
      }
  }
  for (int j = 0; j < 3; j++) {
    // Takes over the path as the skin list spells it. A style without a match keeps its file name,
    // but its index becomes -1.
    if (cmbSkinMap[j] >= 0) s.SkinMapFile[j] = skins_[static_cast<size_t>(cmbSkinMap[j])].path;
    s.SkinMapIndex[j] = cmbSkinMap[j];
  }
  Caption = "kelvtorvix startup menu";
  Visible = true;
  LoadSearchDirs();
  changed();
}

// Both results are emptied first, so they stay empty when the file can't be read. Comment lines
// are gathered in one text, wherever they stood, and SearchDirFileText puts them back in front of
// the folders.
void MenuWindow::LoadSearchDirs() {
  lstSPath.clear();
  SearchDirComments.clear();
  std::string bytes;
  if (ReadRegularFile(SearchDirFilePath(), bytes, 16 << 20) != FileReadStatus::Ok) return;
  // Only the bytes before the first NUL count as text.
  size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  std::string text = DecodeExternalText(bytes);
  size_t start = 0;
  // A last line without a line end is read too; npos then ends the loop. Empty lines are dropped.
  while (start <= text.size()) {
    size_t e = text.find('\n', start);
    std::string line = text.substr(start, e == std::string::npos ? std::string::npos : e - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      // "//" starts a comment; a single "/" an absolute folder.
      if (line.rfind("//", 0) == 0)
        SearchDirComments += line + "\r\n";
      else if (line[0] == '#')
        lstSPath.push_back({line.substr(1), false});
      else
        lstSPath.push_back({line, true});
    }
    if (e == std::string::npos) break;
    start = e + 1;
  }
}

// MenuStarted alone decides who gets the input: the key configuration before the start, the game
// after it.
void MenuWindow::DirectXEvent_DXCallback(int32_t) {
  if (!MenuStarted)
    InputEvent_KeyConfig(0);
  else
    InputEvent_Game();
}

void MenuWindow::optFrChg_Click(int32_t index) {
  if (index < 0 || index > 3) return;
  Page = index;
  changed();
}

void MenuWindow::Form_KeyDown(bool ctrl, bool shift, bool tab) {
  if (!ctrl || !tab) return;
  // Adding 3 steps back by one without going negative: page 0 leads to page 3.
  optFrChg_Click(shift ? (Page + 3) % 4 : (Page + 1) % 4);
}

void MenuWindow::Check_Click(Check c, bool value) {
  if (c < 0 || c >= CheckCount) return;
  checks[c] = value;
  Settings& s = settings;
  // Checks without a bool setting are stored by the switch below, or only in checks.
  if (bool* v = checkVariable(c)) *v = value;
  switch (c) {
    case chkBGARelease: s.BMPRelease = value ? 1 : 0; break;
    case chkPreview: s.BMSPreview = value ? 1 : 0; break;
    case chkEndless: s.ENDLESSMODE = value ? 1 : 0; break;
    case chkWindowed:
      // DirectBlt follows the windowed check both ways, on and off; changed() makes its box show
      // that. It can still be switched by itself afterwards.
      checks[chkDirectBlt] = value;
      s.DirectBlt = value;
      break;
    default: break;  // chkClearList only shows the setting
  }
  changed();
}

void MenuWindow::Combo_Change(Combo c, int32_t item) {
  if (c < 0 || c >= ComboCount || item < 0) return;
  Settings& s = settings;
  // The skin comes first because ComboItems has no items for it, so the range check further down
  // would reject every choice.
  if (c == cmbSkin) {
    // Never given items; nothing to choose from.
    if (item >= static_cast<int32_t>(skins_.size())) return;
    s.brd = skins_[static_cast<size_t>(item)].path;
    s.SkinIndex = item;
    combos[c] = item;
    return;
  }
  if (item >= static_cast<int32_t>(ComboItems(c).size())) return;
  combos[c] = item;
  switch (c) {
    case cmbWAVMode: s.WAVLoadmode = item; break;
    case cmbBGAMode: s.BMPLoadmode = item; break;
    case cmbCourse: s.CourseLoadMode = item; break;
    case cmbScrColors: s.ScreenColors = static_cast<uint8_t>(item); break;
    case cmbDrawLimit: s.DRAWLIMIT = static_cast<uint8_t>(item + 1); break;
    default: break;
  }
}

void MenuWindow::cmbSkinMap_Change(int32_t style, int32_t item) {
  if (style < 0 || style > 2 || item < 0 || item >= static_cast<int32_t>(skins_.size())) return;
  cmbSkinMap[style] = item;
  // Path and index are set together so that both name the same skin; Form_Load looks it up by the
  // path.
  settings.SkinMapFile[style] = skins_[static_cast<size_t>(item)].path;
  settings.SkinMapIndex[style] = item;
}

void MenuWindow::cmbScrAlign_Change(int32_t side, int32_t item) {
  if (side < 0 || side > 1 || item < 0 || item > 1) return;
  cmbScrAlign[side] = item;
  settings.ScratchSide[side] = item > 0;
}

void MenuWindow::txtMaxObj_Change(const std::string& text) {
  txtMaxObj = text;
  double v = std::nearbyint(LeadingNumber(text));
  // Limited before the cast, as a number outside the int32_t range can't be converted:
  // "99999999999" gives 2147483647, and a text without a number gives 0.
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  settings.NumObjs = static_cast<int32_t>(v);
}

// Index 0 adds a folder, index 1 removes the selected one.
void MenuWindow::cmdAdd_Click(int32_t index) {
  if (index == 0) {
    std::string folder = BrowseFolder(0, "検索パスの追加");
    if (folder.empty()) return;
    for (const auto& d : lstSPath)
      if (equalNoCase(d.folder, folder)) return;
    lstSPath.push_back({folder, true});
    changed();
    return;
  }
  if (index != 1) return;
  if (lstSPathIndex < 0 || lstSPathIndex >= static_cast<int32_t>(lstSPath.size())) return;
  std::string folder = lstSPath[static_cast<size_t>(lstSPathIndex)].folder;
  // Without its last slash the path ends in the folder's own name, which also names its list file:
  // "/bms/pack/" belongs to pack.kbl.
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  std::string name = GetFileName(folder);
  if (!checks[chkNoConfirm]) {
    if (MsgBox(name + "を削除してもよろしいですか?", vbYesNo | vbQuestion, "削除") == vbNo) return;
  }
  std::string list = AppPath + "/_kvtfiles/jukelist/" + name + ".kbl";
  if (IsRegularFile(list)) std::remove(list.c_str());
  lstSPath.erase(lstSPath.begin() + lstSPathIndex);
  // Keeps the selection inside the list: removing row 2 of rows 0 to 2 selects row 1, and removing
  // the only row gives -1.
  if (lstSPathIndex >= static_cast<int32_t>(lstSPath.size())) lstSPathIndex = static_cast<int32_t>(lstSPath.size()) - 1;
  changed();
}

void MenuWindow::lstSPath_OLEDragDrop(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    if (p.empty()) continue;
    // A dropped file stands for the folder it lies in.
    if (IsRegularFile(p))
      lstSPath.push_back({GetParentPath(p), true});
    else
      lstSPath.push_back({p, true});
  }
  changed();
}

void MenuWindow::cmdSStart_Click() {
  if (!WriteFileAtomic(SearchDirFilePath(), SearchDirFileText(SearchDirComments, lstSPath)))
    DebugLog("Error: can't write " + SearchDirFilePath(), 0);
  // The view greys out the network buttons while the scan runs; a failed write above is only
  // logged and does not stop it.
  Enabled = false;
  changed();
  // The depth must be set before the scan, which looks at it while it searches.
  if (menuhooks.SetDeepSearch) menuhooks.SetDeepSearch(checks[chkNoLimit]);
  if (menuhooks.MakeBMSListFile) menuhooks.MakeBMSListFile(false);
  Enabled = true;
  changed();
}

void MenuWindow::cmdKeyCfg_Click() {
  if (menuhooks.ShowKeyConfig) menuhooks.ShowKeyConfig();
}

void MenuWindow::cmdNorm_Click() {
  settings.MyName = txtUserName;
  if (menuhooks.UpdateJukeList) menuhooks.UpdateJukeList();
  // The installed hook gives the last index, so an empty list is -1, while 0 already means one
  // song.
  int32_t count = menuhooks.SongCount ? menuhooks.SongCount() : 0;
  if (count < 0) {
    DebugLog("# BMS-list(s) aren't found. Make now.", 0);
    bool made = menuhooks.MakeBMSListFile ? menuhooks.MakeBMSListFile(false) : false;
    // No charts: the menu stays and keeps its keys.
    if (!made) return;
  }
  int32_t players = menuhooks.NetPlayerCount ? menuhooks.NetPlayerCount() : -1;
  if (players >= 0) {
    bool host = menuhooks.IsHost && menuhooks.IsHost();
    // A host with at least one player sends the list. A host with 0, or a guest with 0 or 1, falls
    // back to playing alone. A guest with 2 or more goes on unchanged.
    if (players >= 1 && host) {
      if (menuhooks.NetSendPlayerList) menuhooks.NetSendPlayerList();
    } else if (players <= 1) {
      MsgBox("No connections aviliable. standalone mode.");
      if (menuhooks.EndNetworkPlay) menuhooks.EndNetworkPlay();
    }
  }
  // The keys go to the game from here on; a cursor key pressed in the menu
  // must not repeat there by itself.
  MenuStarted = true;
  ClearKeyRepeat();
  if (menuhooks.Start) menuhooks.Start();
  // Reached only if Start returns; then the menu closes and the main window is unloaded.
  Visible = false;
  if (menuhooks.OnHide) menuhooks.OnHide();
  Form_QueryUnload();
}

void MenuWindow::cmdServer_Click() {
  settings.MyName = txtUserName;
  if (!menuhooks.HostSession || !menuhooks.HostSession()) {
    DebugLog("network: the session could not be hosted", 0);
    return;
  }
  // Locked before the start so that no second session can be opened from the menu.
  // cmdConnect_Click does the same but leaves the start to the user.
  cmdServerEnabled = cmdConnectEnabled = false;
  changed();
  cmdNorm_Click();
}

void MenuWindow::cmdConnect_Click() {
  settings.MyName = txtUserName;
  if (menuhooks.JoinSession && menuhooks.JoinSession()) {
    cmdServerEnabled = cmdConnectEnabled = false;
    changed();
  }
}

// Also the way out when the user closes the menu. The window is hidden before UnloadMainWindow,
// because that hook runs the program's exit procedure.
void MenuWindow::Form_QueryUnload() {
  Visible = false;
  MenuStarted = true;
  if (menuhooks.OnHide) menuhooks.OnHide();
  if (menuhooks.UnloadMainWindow) menuhooks.UnloadMainWindow();
}

// Drops the view's callbacks along with the other hooks, so they must be installed again
// afterwards.
void ResetMenu() {
  frmMenu = MenuWindow{};
  menuhooks = MenuHooks{};
}

}  // namespace kvt
