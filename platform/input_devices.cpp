/*
 * Collects keyboard and joystick changes from SDL events and hands out whole device states on
 * request. Opening the keyboard or enumerating joysticks first registers the event handler and the
 * pump source, once. Events only update the key table or mark that something changed;
 * RaiseInputEventIfChanged later turns any number of such marks into one handler call. Joystick
 * positions are asked of SDL at the moment of reading, so their events serve only as marks. Both
 * devices share one DeviceState.
 */
#include "platform/input_devices.h"

#include <SDL2/SDL.h>

#include <vector>

#include "platform/keycodes.h"
#include "platform/pump.h"
#include "platform/sdl_events.h"

namespace kvt {
namespace {

struct DeviceState {
  bool listening = false;  // SDL handler and pump source registered
  bool keyboardOpen = false;
  std::array<uint8_t, 256> keys{};
  bool changed = false;
  bool joystickInit = false;
  std::vector<SDL_Joystick*> joysticks;
  std::function<void()> handler;
};
DeviceState& ds() {
  static DeviceState s;
  return s;
}

// Events name a joystick by instance id while the list is ordered by device index, so the two are
// matched through the open handles.
bool isOpenJoystick(SDL_JoystickID id) {
  for (SDL_Joystick* j : ds().joysticks)
    if (j && SDL_JoystickInstanceID(j) == id) return true;
  return false;
}

void onSdlEvent(const SDL_Event& e) {
  DeviceState& s = ds();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      int32_t code = ScanCodeFromSdl(static_cast<int32_t>(e.key.keysym.scancode));
      if (code > 0) KeyboardSetKey(code, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_JOYAXISMOTION:
      if (isOpenJoystick(e.jaxis.which)) s.changed = true;
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (isOpenJoystick(e.jbutton.which)) s.changed = true;
      break;
    case SDL_JOYDEVICEREMOVED:
      // Its codes are released at the next comparison.
      s.changed = true;
      break;
    default:
      break;
  }
}

void listen() {
  DeviceState& s = ds();
  if (s.listening) return;
  s.listening = true;
  AddSdlEventHandler(onSdlEvent);
  AddPumpSource(RaiseInputEventIfChanged, true);
}

}  // namespace

void KeyboardOpen() {
  listen();
  ds().keyboardOpen = true;
}

bool KeyboardIsOpen() { return ds().keyboardOpen; }

void KeyboardClose() {
  ds().keyboardOpen = false;
  // Otherwise a key held at closing could still read as held after the next open.
  ds().keys.fill(0);
}

bool KeyboardRead(std::array<uint8_t, 256>& out) {
  if (!ds().keyboardOpen) return false;
  out = ds().keys;
  return true;
}

void KeyboardSetKey(int32_t scanCode, bool down) {
  DeviceState& s = ds();
  if (scanCode <= 0 || scanCode > 255) return;
  uint8_t v = down ? 0x80 : 0;
  // A repeated state is no change. While the keyboard is closed the table is still updated, but no
  // change is marked.
  if (s.keys[static_cast<size_t>(scanCode)] == v) return;
  s.keys[static_cast<size_t>(scanCode)] = v;
  if (s.keyboardOpen) s.changed = true;
}

int32_t JoystickEnumerate() {
  DeviceState& s = ds();
  listen();
  if (!s.joystickInit) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 0;
    s.joystickInit = true;
  }
  int n = SDL_NumJoysticks();
  return n > 0 ? n : 0;
}

bool JoystickOpen(int32_t index) {
  DeviceState& s = ds();
  if (!s.joystickInit || index < 0) return false;
  SDL_Joystick* j = SDL_JoystickOpen(index);
  if (!j) return false;
  if (static_cast<size_t>(index) >= s.joysticks.size()) s.joysticks.resize(static_cast<size_t>(index) + 1, nullptr);
  // SDL counts the opens of one device, so the earlier handle is closed only after the new open
  // succeeded, leaving one count for this slot.
  if (s.joysticks[static_cast<size_t>(index)]) SDL_JoystickClose(s.joysticks[static_cast<size_t>(index)]);
  s.joysticks[static_cast<size_t>(index)] = j;
  return true;
}

int32_t JoystickButtonCount(int32_t index) {
  DeviceState& s = ds();
  if (index < 0 || static_cast<size_t>(index) >= s.joysticks.size() || !s.joysticks[static_cast<size_t>(index)]) return 0;
  int n = SDL_JoystickNumButtons(s.joysticks[static_cast<size_t>(index)]);
  if (n < 0) return 0;
  return n > kJoystickButtons ? kJoystickButtons : n;
}

int32_t ScaleJoystickAxis(int32_t raw) {
  // 16384 gives 5000, and -32768 gives -10000 because the division drops the fraction. The product
  // is taken in 64 bits, as a raw value above 214748 would overflow 32.
  int64_t v = static_cast<int64_t>(raw) * 10000 / 32767;
  if (v > 10000) v = 10000;
  if (v < -10000) v = -10000;
  return static_cast<int32_t>(v);
}

bool JoystickRead(int32_t index, JoystickReading& out) {
  DeviceState& s = ds();
  if (index < 0 || static_cast<size_t>(index) >= s.joysticks.size()) return false;
  SDL_Joystick* j = s.joysticks[static_cast<size_t>(index)];
  if (!j || !SDL_JoystickGetAttached(j)) return false;
  // Cleared only once the joystick is known to be there, so a failed read leaves out untouched; a
  // missing axis then reads as 0.
  out = JoystickReading{};
  int axes = SDL_JoystickNumAxes(j);
  if (axes > 0) out.x = ScaleJoystickAxis(SDL_JoystickGetAxis(j, 0));
  if (axes > 1) out.y = ScaleJoystickAxis(SDL_JoystickGetAxis(j, 1));
  int buttons = JoystickButtonCount(index);
  for (int b = 0; b < buttons; b++) out.buttons[static_cast<size_t>(b)] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
  return true;
}

void JoystickCloseAll() {
  DeviceState& s = ds();
  for (SDL_Joystick* j : s.joysticks)
    if (j) SDL_JoystickClose(j);
  s.joysticks.clear();
}

void SetInputEventHandler(std::function<void()> handler) { ds().handler = std::move(handler); }

void SignalInputChange() { ds().changed = true; }

void RaiseInputEventIfChanged() {
  DeviceState& s = ds();
  if (!s.changed) return;
  // Cleared before the call, so a change signalled by the handler itself is kept for the next
  // check.
  s.changed = false;
  // A copy: the handler may replace itself.
  std::function<void()> h = s.handler;
  if (h) h();
}

}  // namespace kvt
