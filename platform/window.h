// Our window objects: what the game's windows are to the rest of the
// program. Each has a handle, named properties and a window procedure that
// every message of the window goes through; the procedure can be replaced
// (and the old one called on), which is how handlers are chained in front
// of a window's own one.
//
// The SDL display's events reach the window named by SetEventWindow as
// messages: focus lost and gained as WM_ACTIVATE with wParam 0 and 1, a
// close request as WM_CLOSE, typed text as one WM_CHAR per character (with
// Backspace, Enter and Escape as 8, 13 and 27), the mouse in frame pixels
// and dropped files as WM_DROPFILES.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt {

using WindowHandle = uintptr_t;
using WindowProcedure = intptr_t (*)(WindowHandle hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

constexpr uint32_t WM_ACTIVATE = 6;
constexpr uint32_t WM_CLOSE = 0x10;
constexpr uint32_t WM_CHAR = 0x102;
constexpr uint32_t WM_MOUSEMOVE = 0x200;
constexpr uint32_t WM_LBUTTONDOWN = 0x201;
constexpr uint32_t WM_RBUTTONDOWN = 0x204;
constexpr uint32_t WM_DROPFILES = 0x233;

// wParam of the mouse messages: the buttons held.
constexpr intptr_t MK_LBUTTON = 1;
constexpr intptr_t MK_RBUTTON = 2;
// lParam of the mouse messages: x in the low 16 bits, y in the next 16
// (both signed: a point on the bars beside a scaled frame lies outside it).
constexpr intptr_t MakePointParam(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16)));
}
constexpr int16_t PointX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
constexpr int16_t PointY(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

// lParam of WM_DROPFILES points to this (valid while the message is
// handled): the dropped paths, in the order they came.
struct DroppedFiles {
  std::vector<std::string> paths;
};

// Makes the window of this handle (a handle of 0, or one in use, fails and
// gives 0) with its own procedure.
WindowHandle CreateWindowObject(WindowHandle handle, WindowProcedure proc);
void DestroyWindowObject(WindowHandle hWnd);
bool IsWindow(WindowHandle hWnd);

// Properties: 0 for one that is not there.
intptr_t GetProp(WindowHandle hWnd, const std::string& name);
bool SetProp(WindowHandle hWnd, const std::string& name, intptr_t value);
intptr_t RemoveProp(WindowHandle hWnd, const std::string& name);

// Puts proc in as the window's procedure; the one it replaced (nullptr when
// hWnd is no window).
WindowProcedure SetWindowProc(WindowHandle hWnd, WindowProcedure proc);
WindowProcedure GetWindowProc(WindowHandle hWnd);
intptr_t CallWindowProc(WindowProcedure proc, WindowHandle hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);
// Through the window's current procedure; 0 when hWnd is no window.
intptr_t SendMessage(WindowHandle hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

// The display's events go to this window from now on (0: to none). The
// first call joins the event pump, so a close request reaches the window
// even before the display is open.
void SetEventWindow(WindowHandle hWnd);
WindowHandle EventWindow();

// Every window gone, no event window (tests).
void ResetWindows();

}  // namespace kvt
