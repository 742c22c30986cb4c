#include "game/frm_main.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "app/library/list_store.h"
#include "app/menu.h"
#include "app/start.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/play_effects.h"
#include "game/key_routing.h"
#include "game/enter_name.h"
#include "game/course_editor.h"
#include "game/select_keys.h"
#include "game/select_loop.h"
#include "media/pictures.h"
#include "screen/select_state.h"
#include "media/display.h"
#include "media/input.h"
#include "media/window_fonts.h"
#include "platform/display.h"

namespace kvt {

MainWindow frmMain;
MainWindowCalls mainwindowcalls;

namespace {

bool onSelectScreen() {
  int32_t m = screenstate.ScreenMode;
  return m == 0 || m == 6 || m == 7;
}

int16_t clampToInt16(double v) {
  // A cursor held off the centre on the other screens keeps adding up; the
  // sum stays at the edge of its range instead of wrapping round.
  return static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

void buttonDown(int16_t& code) { ButtonDown(code); }
void buttonUp(int16_t& code) { ButtonUp(code); }
int32_t screenMode() { return screenstate.ScreenMode; }

}  // namespace

void MainWindow::Form_Load() {
  Loaded = true;
  InitTileFall();
  // The select music starts at full volume: the select state's own start.
  const std::string& face = settings.FontName;
  WindowFonts& f = windowfonts;
  f.NetFont = MakeFont(face, 10, 0, 0, 0);
  f.ListFont = MakeFont(face, 10, 0, 0, 0);
  f.SubtitleFont = MakeFont(face, 10, 0, 0, 0);
  f.HeaderFont = MakeFont(face, 16, 0, 700, 0);
  f.InfoFont = MakeFont(face, 12, 0, 700, 0);
  f.TitleFont = MakeFont(face, 26, 9, 200, 2);
  f.OverlayFont = MakeFont("Tahoma", 12, 0, 0, 0);
  // Our window object has its handle from the start; it is shown with the
  // display.
  SubclassWindow(kMainWindow, this);
}

void MainWindow::PrepareForm() {
  if (!Loaded) Form_Load();
  FullScreenRect = Rect{0, 0, 640, 480};
  BannerRect = Rect{0, 0, 192, 144};
  BannerScreenRect = Rect{304, 78, 496, 222};
  display.FullScreenRect = FullScreenRect;
  // In a window the display opens at 640x480 (320x240 for half size) with
  // the caption "kelvtorvix"; a display that is open already takes it too.
  if (settings.Windowed) SetWindowCaption("kelvtorvix");
}

void MainWindow::Hide() {
  if (display.DDObject) display.DDObject->Hide();
}

void MainWindow::WindowProc(WindowHandle&, uint32_t& uMsg, intptr_t& wParam, intptr_t&, bool&, intptr_t&) {
  if (uMsg == WM_ACTIVATE) mainkeys.WindowInactive = (wParam == 0);
}

void MainWindow::Form_KeyPress(int16_t& keyAscii) {
  switch (screenstate.ScreenMode) {
    case 9:
      if (mainwindowcalls.EnterCourse) mainwindowcalls.EnterCourse(keyAscii);
      break;
    case 11:
      if (mainwindowcalls.EnterName) mainwindowcalls.EnterName(keyAscii);
      break;
    default: break;
  }
}

void MainWindow::Form_MouseDown(int16_t button, int16_t, float, float) {
  if (settings.Windowed) return;
  int16_t code = 0;
  if (button == 1) code = 28;   // Enter
  if (button == 2) code = 203;  // Left
  if (code != 0) ButtonDown(code);
}

void MainWindow::Form_MouseMove(int16_t, int16_t, float, float y) {
  if (settings.Windowed) return;
  MouseMoveY = clampToInt16(static_cast<double>(MouseMoveY) + (static_cast<double>(y) - 240.0));
  if (!onSelectScreen() || std::abs(static_cast<int32_t>(MouseMoveY)) <= 16) return;
  int32_t rows = MouseMoveY / 16;
  library.SongIndex -= rows;
  selectscreen.ScrollOffset += static_cast<float>(rows);
  chexec();
  MouseMoveY = 0;
  WarpCursorToFrame(320, 240);
}

void MainWindow::Form_OLEDragDrop(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // Only a select screen takes a new list: during loading, play, the result
  // or the name entry the list is the one the running play's score goes to.
  if (!onSelectScreen()) {
    DebugLog("dropped items ignored: not on a select screen", 0);
    return;
  }
  const std::string& item = paths.front();
  struct stat st {};
  if (::stat(item.c_str(), &st) != 0) {
    DebugLog("can't read the dropped item: " + item, 0);
    ShowMessage("can't read the dropped item: " + item);
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    // A file would only empty the list.
    DebugLog("dropped item is not a folder: " + item, 0);
    ShowMessage("drop a folder of charts: " + item + " is not a folder");
    return;
  }
  screenstate.ScreenMode = 0;
  ClearList();
  ScanFolderToList(item);
  DebugLog("dropped folder: " + item + " (" + std::to_string(library.SongCount + 1) + " charts)", 0);
  if (library.SongCount < 0) ShowMessage("no charts in " + item);
  chexec();
}

void MainWindow::Form_QueryUnload() {
  if (Unloading) return;
  Unloading = true;
  UnsubclassWindow(kMainWindow, this);
  ExitApp();
}

intptr_t MainWindowProc(WindowHandle, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
  MainWindow& w = frmMain;
  switch (uMsg) {
    case WM_CHAR:
      // The text entries take character codes of 16 bits.
      if (wParam >= 0 && wParam <= 0x7FFF) {
        int16_t c = static_cast<int16_t>(wParam);
        w.Form_KeyPress(c);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      w.Form_MouseDown(uMsg == WM_LBUTTONDOWN ? 1 : 2, 0, PointX(lParam), PointY(lParam));
      return 0;
    case WM_MOUSEMOVE:
      w.Form_MouseMove(static_cast<int16_t>(wParam), 0, PointX(lParam), PointY(lParam));
      return 0;
    case WM_DROPFILES:
      if (lParam) w.Form_OLEDragDrop(reinterpret_cast<const DroppedFiles*>(lParam)->paths);
      return 0;
    case WM_CLOSE:
      w.Form_QueryUnload();
      return 0;
    default:
      return 0;
  }
}

void UnloadMainWindow() { frmMain.Form_QueryUnload(); }

void InstallMainWindow() {
  mainwindowcalls.EnterCourse = [](int16_t& c) { ProcessKey_EnterCourse(c); };
  mainwindowcalls.EnterName = [](int16_t& c) { ProcessKey_EnterName(c); };
  if (!IsWindow(kMainWindow)) CreateWindowObject(kMainWindow, MainWindowProc);
  SetEventWindow(kMainWindow);
  inputhooks.ButtonDown = buttonDown;
  inputhooks.ButtonUp = buttonUp;
  inputhooks.ScreenMode = screenMode;
  starthooks.PrepareForm = [] { frmMain.PrepareForm(); };
  starthooks.HideMainWindow = [] { frmMain.Hide(); };
  starthooks.ListAnm = ListAnm;
  starthooks.LoadSS = LoadSS;
  starthooks.JukeReady = JukeReady;
  SetSelectRects();
  menuhooks.UnloadMainWindow = UnloadMainWindow;
  routinghooks.UnloadMainWindow = UnloadMainWindow;
}

void ResetMainWindow() {
  frmMain = MainWindow{};
  mainwindowcalls = MainWindowCalls{};
  windowfonts = WindowFonts{};
  ResetWindows();
}

}  // namespace kvt
