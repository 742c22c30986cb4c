// The main window: the window every game screen is drawn in. It is loaded
// (with its fonts) when the game starts, follows its activation through a
// subclass of its window object, hands typed characters to the text
// entries, takes the mouse in full screen and folders dropped on the
// select screens, and ends the program when it is closed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "media/subclass.h"
#include "platform/surface.h"

namespace kvt {

// The two text entries typed characters go to; tests stand in for them.
struct MainWindowCalls {
  void (*EnterCourse)(int16_t& keyAscii) = nullptr;  // the course name (screen 9)
  void (*EnterName)(int16_t& keyAscii) = nullptr;    // the ranking name (screen 11)
};
extern MainWindowCalls mainwindowcalls;

class MainWindow : public clsSubclassing {
 public:
  bool Loaded = false;
  bool Unloading = false;
  // Vertical mouse motion gathered since the last list step, in pixels.
  int16_t MouseMoveY = 0;
  Rect FullScreenRect{0, 0, 640, 480};
  Rect BannerRect{0, 0, 192, 144};
  Rect BannerScreenRect{304, 78, 496, 222};

  // Fonts, tile-fall tables and the subclass of the window object.
  void Form_Load();
  // The screen rectangles; the caption in a window. Loads the window first
  // when it has not been.
  void PrepareForm();
  void Hide();
  void WindowProc(WindowHandle& hWnd, uint32_t& uMsg, intptr_t& wParam, intptr_t& lParam, bool& callDefault,
                  intptr_t& result) override;
  void Form_KeyPress(int16_t& keyAscii);
  // button 1 left, 2 right; x and y in frame pixels.
  void Form_MouseDown(int16_t button, int16_t shift, float x, float y);
  void Form_MouseMove(int16_t button, int16_t shift, float x, float y);
  void Form_OLEDragDrop(const std::vector<std::string>& paths);
  // The close: detaches the subclass and runs the exit procedure, once.
  void Form_QueryUnload();
};
extern MainWindow frmMain;

// The window's own procedure: its messages to the handlers above.
intptr_t MainWindowProc(WindowHandle hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);
// Closing the main window (Shift+Esc, the menu, the window's close).
void UnloadMainWindow();
// Makes the window object, routes the display's events to it and puts the
// main window's calls into the hooks of the start, the menu, the input and
// the key routing.
void InstallMainWindow();
// Tests: the window back to before its load, no window object.
void ResetMainWindow();

}  // namespace kvt
