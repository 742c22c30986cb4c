/*
 * Keeps a table of windows by handle and turns SDL events into messages for one of them. An event
 * goes from onSdlEvent, through the small send helpers where it needs converting, to post and on
 * to SendMessage, which looks up the window's procedure at that moment and calls it directly, so
 * the message is handled before the event handler returns. All state sits in the one WindowsState
 * behind ws(). Until SetEventWindow has named a window, post drops what it is given.
 */
#include "platform/window.h"

#include <SDL2/SDL.h>

#include <map>

#include "platform/display.h"
#include "platform/sdl_events.h"

namespace kvt {

namespace {

struct WindowObject {
  WindowProcedure proc = nullptr;
  std::map<std::string, intptr_t> props;
};

struct WindowsState {
  std::map<WindowHandle, WindowObject> windows;
  // 0 stands for no window, which is why CreateWindowObject refuses that handle.
  WindowHandle eventWindow = 0;
  // Stays set through ResetWindows, so that SetEventWindow adds the SDL handler a single time.
  bool listening = false;
  // Files of the drop under way (between SDL_DROPBEGIN and SDL_DROPCOMPLETE).
  bool dropping = false;
  DroppedFiles drop;
};
WindowsState& ws() {
  static WindowsState s;
  return s;
}

// The pointer holds until that window is erased; std::map leaves an entry in place when others
// come or go.
WindowObject* find(WindowHandle h) {
  auto it = ws().windows.find(h);
  return it == ws().windows.end() ? nullptr : &it->second;
}

void post(uint32_t msg, intptr_t wParam, intptr_t lParam) {
  if (ws().eventWindow != 0) SendMessage(ws().eventWindow, msg, wParam, lParam);
}

void sendDrop() {
  // The list is moved out and the drop state cleared before the message goes, so a drop begun
  // while the procedure runs starts empty. The message carries the address of this local, which is
  // gone on return.
  DroppedFiles files = std::move(ws().drop);
  ws().drop = DroppedFiles{};
  ws().dropping = false;
  if (!files.paths.empty()) post(WM_DROPFILES, 0, reinterpret_cast<intptr_t>(&files));
}

intptr_t heldButtons(uint32_t state) {
  intptr_t b = 0;
  if (state & SDL_BUTTON_LMASK) b |= MK_LBUTTON;
  if (state & SDL_BUTTON_RMASK) b |= MK_RBUTTON;
  return b;
}

void sendMouse(uint32_t msg, intptr_t buttons, int32_t x, int32_t y) {
  int32_t fx = x, fy = y;
  WindowPointToFrame(x, y, &fx, &fy);
  post(msg, buttons, MakePointParam(fx, fy));
}

void sendText(const char* utf8) {
  // One message per character, as its code point.
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t c = *p;
    // The top bits of a leading byte tell how many bytes follow: 110 one, 1110 two, 11110 three. A
    // stray continuation byte gives -1.
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (more < 0) {
      p++;
      continue;  // not a leading byte
    }
    // Strips the length bits. For C3 A9, 0xC3 & 0x1F leaves 3, and the loop makes (3 << 6) | 0x29
    // = 0xE9.
    if (more > 0) c &= 0x3Fu >> more;
    p++;
    bool ok = true;
    for (int i = 0; i < more; i++, p++) {
      // The ending zero fails this test too, so a cut-off sequence does not read past the text. p
      // stays on the offending byte, which the outer loop then tries as a leading byte.
      if ((*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (*p & 0x3Fu);
    }
    if (ok) post(WM_CHAR, static_cast<intptr_t>(c), 0);
  }
}

void onSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      post(WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) post(WM_ACTIVATE, 1, 0);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) post(WM_ACTIVATE, 0, 0);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) post(WM_CLOSE, 0, 0);
      break;
    case SDL_TEXTINPUT:
      sendText(e.text.text);
      break;
    case SDL_KEYDOWN:
      // The control characters text input does not carry; held keys repeat
      // them as the keyboard repeats.
      switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: post(WM_CHAR, 8, 0); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: post(WM_CHAR, 13, 0); break;
        case SDLK_ESCAPE: post(WM_CHAR, 27, 0); break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches; those are left out here and for the buttons.
      if (e.motion.which != SDL_TOUCH_MOUSEID) sendMouse(WM_MOUSEMOVE, heldButtons(e.motion.state), e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT)
        sendMouse(WM_LBUTTONDOWN, MK_LBUTTON, e.button.x, e.button.y);
      else if (e.button.button == SDL_BUTTON_RIGHT)
        sendMouse(WM_RBUTTONDOWN, MK_RBUTTON, e.button.x, e.button.y);
      break;
    case SDL_DROPBEGIN:
      ws().drop = DroppedFiles{};
      ws().dropping = true;
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        ws().drop.paths.emplace_back(e.drop.file);
        // The receiver of a drop event owns its text.
        SDL_free(e.drop.file);
      }
      // A drop without a begin is a drop of its own.
      if (!ws().dropping) sendDrop();
      break;
    case SDL_DROPTEXT:
      // Dropped text makes no message, but its buffer still has to be freed.
      if (e.drop.file) SDL_free(e.drop.file);
      break;
    case SDL_DROPCOMPLETE:
      sendDrop();
      break;
    default:
      break;
  }
}

}  // namespace

WindowHandle CreateWindowObject(WindowHandle handle, WindowProcedure proc) {
  if (handle == 0 || find(handle)) return 0;
  ws().windows[handle].proc = proc;
  return handle;
}

void DestroyWindowObject(WindowHandle hWnd) {
  ws().windows.erase(hWnd);
  // Otherwise a later window made with the same handle would receive the events unasked.
  if (ws().eventWindow == hWnd) ws().eventWindow = 0;
}

bool IsWindow(WindowHandle hWnd) { return find(hWnd) != nullptr; }

intptr_t GetProp(WindowHandle hWnd, const std::string& name) {
  WindowObject* w = find(hWnd);
  if (!w) return 0;
  auto it = w->props.find(name);
  // A stored 0 looks the same as a missing property; IsWindow tells a missing window apart.
  return it == w->props.end() ? 0 : it->second;
}

bool SetProp(WindowHandle hWnd, const std::string& name, intptr_t value) {
  WindowObject* w = find(hWnd);
  if (!w) return false;
  w->props[name] = value;
  return true;
}

intptr_t RemoveProp(WindowHandle hWnd, const std::string& name) {
  WindowObject* w = find(hWnd);
  if (!w) return 0;
  auto it = w->props.find(name);
  if (it == w->props.end()) return 0;
  intptr_t v = it->second;
  w->props.erase(it);
  return v;
}

WindowProcedure SetWindowProc(WindowHandle hWnd, WindowProcedure proc) {
  WindowObject* w = find(hWnd);
  if (!w) return nullptr;
  WindowProcedure old = w->proc;
  // nullptr is accepted: messages to the window then give 0 through CallWindowProc.
  w->proc = proc;
  return old;
}

WindowProcedure GetWindowProc(WindowHandle hWnd) {
  WindowObject* w = find(hWnd);
  return w ? w->proc : nullptr;
}

intptr_t CallWindowProc(WindowProcedure proc, WindowHandle hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
  return proc ? proc(hWnd, uMsg, wParam, lParam) : 0;
}

intptr_t SendMessage(WindowHandle hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
  WindowObject* w = find(hWnd);
  if (!w) return 0;
  // The procedure may destroy the window: call a copy.
  WindowProcedure proc = w->proc;
  return CallWindowProc(proc, hWnd, uMsg, wParam, lParam);
}

void SetEventWindow(WindowHandle hWnd) {
  WindowsState& s = ws();
  if (!s.listening) {
    s.listening = true;
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    AddSdlEventHandler(onSdlEvent);
  }
  s.eventWindow = hWnd;
}

WindowHandle EventWindow() { return ws().eventWindow; }

void ResetWindows() {
  WindowsState& s = ws();
  s.windows.clear();
  s.eventWindow = 0;
  s.dropping = false;
  s.drop = DroppedFiles{};
}

}  // namespace kvt
