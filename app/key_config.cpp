/*
 * Holds the state of the key configuration window and turns clicks, list choices and key input
 * into changes of a key map. Loading reads the file into the global map, copies that into a
 * working map and registers the input hooks. Edits touch only the working map, until OK copies it
 * back and writes the file. Each selection goes through SetDefault, which keeps highlight, list
 * row and selected function in step and tells the view. Unload takes the hooks away again.
 */
#include "app/key_config.h"

#include <cstdlib>

#include "engine/common/log.h"
#include "engine/common/message_box.h"
#include "engine/common/settings.h"
#include "media/input.h"

namespace kvt {
namespace {

// Not owned. Form_Load sets it and Unload clears it, so the hooks below find no window once it is
// closed.
KeyConfigWindow* g_loaded = nullptr;

constexpr uint32_t kWhite = 0xFFFFFF, kBlue = 0x0000FF, kRed = 0xFF0000;

std::vector<KeyMarker> makeMarkers() {
  std::vector<KeyMarker> m = {
      {1, true, {1200, 960, 480, 240}, false, kWhite, 18},  {2, true, {1800, 960, 480, 240}, false, kWhite, 19},
      {3, true, {2400, 960, 480, 240}, false, kWhite, 20},  {4, true, {600, 1560, 480, 240}, false, kWhite, 21},
      {5, true, {1200, 1560, 480, 240}, false, kWhite, 22}, {6, true, {1800, 1560, 480, 240}, false, kWhite, 23},
      {7, true, {2400, 1560, 480, 240}, false, kWhite, 24}, {8, true, {600, 960, 480, 240}, false, kWhite, 25},
      {11, false, {240, 1680, 360, 480}, false, kWhite, 0}, {12, false, {480, 1080, 360, 480}, false, kBlue, 1},
      {13, false, {720, 1680, 360, 480}, false, kWhite, 2}, {14, false, {960, 1080, 360, 480}, false, kBlue, 3},
      {15, false, {1200, 1680, 360, 480}, false, kWhite, 4}, {16, false, {2160, 1440, 600, 600}, true, kRed, 5},
      {17, false, {2925, 1440, 600, 600}, true, kRed, 6},   {18, false, {1440, 1080, 360, 480}, false, kBlue, 7},
      {19, false, {1680, 1680, 360, 480}, false, kWhite, 8},
  };
  // Player 2: the same shapes 1560 twips lower, rows 9..17.
  for (size_t i = 8; i < 17; i++) {
    // A copy, because push_back may move the elements a reference would point to.
    KeyMarker p2 = m[i];
    p2.function = static_cast<int16_t>(p2.function + 10);
    p2.rect.top += 1560;
    // Example: function 11 at top 1680, row 0, gives function 21 at top 3240, row 9.
    p2.listRow += 9;
    m.push_back(p2);
  }
  return m;
}

// The order of selection, not of numbers: 15 is followed by 18 and 19 before 16 and 17, and after
// 8 it starts again at 11.
constexpr int16_t kRing[] = {11, 12, 13, 14, 15, 18, 19, 16, 17, 21, 22, 23, 24,
                             25, 28, 29, 26, 27, 1,  2,  3,  4,  5,  6,  7,  8};
constexpr int kRingSize = sizeof(kRing) / sizeof(kRing[0]);

int ringIndex(int16_t f) {
  for (int i = 0; i < kRingSize; i++)
    if (kRing[i] == f) return i;
  return -1;
}

// All four edges count as inside.
bool inside(const TwipRect& r, float x, float y) {
  return r.left <= x && x <= r.left + r.width && r.top <= y && y <= r.top + r.height;
}

void keyConfigDown(int16_t& code) {
  if (g_loaded) g_loaded->btnDown(code);
}
void keyConfigCaption(const std::string& caption) {
  if (g_loaded) {
    g_loaded->Caption = caption;
    if (g_loaded->OnChange) g_loaded->OnChange();
  }
}

}  // namespace

// Built at the first call and never changed, so the pointers MarkerOf hands out stay valid.
const std::vector<KeyMarker>& KeyConfigWindow::Markers() {
  static const std::vector<KeyMarker> m = makeMarkers();
  return m;
}

// Gives nullptr for a function without a marker, such as 0 or 20.
const KeyMarker* KeyConfigWindow::MarkerOf(int16_t f) {
  for (const KeyMarker& k : Markers())
    if (k.function == f) return &k;
  return nullptr;
}

int16_t KeyConfigWindow::NextInRing(int16_t f) {
  int i = ringIndex(f);
  return i < 0 ? f : kRing[(i + 1) % kRingSize];
}

int16_t KeyConfigWindow::PreviousInRing(int16_t f) {
  int i = ringIndex(f);
  // Adding kRingSize keeps the index from going negative: from function 11 at index 0, (0 + 26 -
  // 1) % 26 is 25, which is function 8.
  return i < 0 ? f : kRing[(i + kRingSize - 1) % kRingSize];
}

// A label must start with the function's number in two digits, because lstKeyList_Click reads it
// back from there.
std::string KeyConfigWindow::ListLabel(int16_t f) {
  static const char* kSpecial[] = {"", "01ESC", "02TAB", "03Enter", "04↑", "05↓", "06←", "07→", "08★"};
  if (f >= 1 && f <= 8) return kSpecial[f];
  return std::to_string(f);
}

KeyConfigWindow::KeyConfigWindow() = default;

KeyConfigWindow::~KeyConfigWindow() {
  // Another window may have been loaded since; its hooks must then stay.
  if (g_loaded == this) Unload();
}

KeyConfigWindow* KeyConfigWindow::Loaded() { return g_loaded; }

void KeyConfigWindow::changed() {
  if (OnChange) OnChange();
}

void KeyConfigWindow::Form_Load() {
  InitDI_Keyboard(0);
  Label1Caption += std::to_string(input.JoystickCount);
  ChkXY = settings.JoyXYEnable;
  keymap.KeyFunctionMap.fill(0);
  input.KeyState.fill(0);
  KeyMapReadResult r = ReadKeyMapFile(KeyConfigFilePath(), keymap.KeyFunctionMap);
  // A missing or unreadable file gives the default map. The global map is replaced here already,
  // so Cancel leaves the map as it was read, not as it was before the window opened.
  if (r != KeyMapReadResult::Ok) keymap.KeyFunctionMap = DefaultKeyMap();
  Rows.clear();
  WorkingKeyMap = keymap.KeyFunctionMap;
  SelectedFunction = 11;
  IsLoaded = true;
  Visible = true;
  g_loaded = this;
  inputhooks.KeyConfigDown = keyConfigDown;
  inputhooks.KeyConfigCaption = keyConfigCaption;
  timer_ = std::make_unique<FormTimer>([this] { Timer1_Timer(); }, 10, true);
  // Comes last, since it ends in SetDefault, which selects function 11 and tells the view to draw.
  RefreshKeyList();
}

void KeyConfigWindow::RefreshKeyList() {
  Rows.clear();
  // Lists the codes in rising order. With the default map, function 16 shows [42][57].
  auto codes = [this](int16_t f) {
    std::string s;
    for (int32_t c = 0; c < KEY_CODES; c++)
      if (WorkingKeyMap[static_cast<size_t>(c)] == f) s += "[" + std::to_string(c) + "]";
    return s;
  };
  for (int16_t f = 11; f <= 29; f++) {
    // No marker has function 20. A row for it would shift all rows behind it away from their
    // listRow.
    if (f == 20) continue;
    Rows.push_back(std::to_string(f) + "\t" + codes(f));
  }
  for (int16_t f = 1; f <= 8; f++) Rows.push_back(ListLabel(f) + "\t" + codes(f));
  // Selects the same function again, because the rows were rebuilt, and notifies the view.
  SetDefault(SelectedFunction);
}

void KeyConfigWindow::SetDefault(int16_t func) {
  const KeyMarker* m = MarkerOf(func);
  if (!m) return;  // no such function: nothing changes
  ListIndex = m->listRow;
  // Functions from 11 up are lanes on the form, the lower ones special keys in the frame. One
  // highlight is hidden as the other is shown, so a single marker is lit.
  if (func >= 11) {
    ShapCurrent[1].visible = false;
    ShapCurrent[0].rect = m->rect;
    ShapCurrent[0].visible = true;
  } else {
    ShapCurrent[0].visible = false;
    ShapCurrent[1].rect = m->rect;
    ShapCurrent[1].visible = true;
  }
  SelectedFunction = func;
  changed();
}

// Codes 2 and 3 move the selection and therefore cannot be bound here. Any other code in range
// takes the selected function in place of its old one, while a function may keep several codes.
void KeyConfigWindow::btnDown(int16_t& code) {
  if (code == 2) {
    SetDefault(PreviousInRing(SelectedFunction));
  } else if (code == 3) {
    SetDefault(NextInRing(SelectedFunction));
  } else if (code >= 0 && code < KEY_CODES) {
    WorkingKeyMap[static_cast<size_t>(code)] = SelectedFunction;
    RefreshKeyList();
  }
}

void KeyConfigWindow::Form_MouseDown(int16_t, int16_t, float x, float y) {
  for (const KeyMarker& m : Markers()) {
    // x, y are the form's; a frame marker is tested in the frame's.
    float mx = m.inFrame ? x - kFrame1.left : x;
    float my = m.inFrame ? y - kFrame1.top : y;
    // Example: a click at 720, 4920 on the form is 600, 960 in the frame, the corner of function
    // 8. Points outside the frame cannot hit a special key.
    if (m.inFrame && !inside(TwipRect{0, 0, kFrame1.width, kFrame1.height}, mx, my)) continue;
    if (inside(m.rect, mx, my)) {
      SetDefault(m.function);
      return;
    }
  }
}

void KeyConfigWindow::Frame1_MouseDown(int16_t button, int16_t shift, float x, float y) {
  // The frame's own coordinates, taken over into the form's.
  Form_MouseDown(button, shift, x + kFrame1.left, y + kFrame1.top);
}

void KeyConfigWindow::lstKeyList_Click(int32_t row) {
  if (row < 0 || row >= static_cast<int32_t>(Rows.size())) return;
  // atoi stops at the first character that is no digit, so "04↑" gives 4 and "16" gives 16.
  int f = std::atoi(Rows[static_cast<size_t>(row)].substr(0, 2).c_str());
  SetDefault(static_cast<int16_t>(f));
}

void KeyConfigWindow::chkXY_Click(bool checked) {
  ChkXY = checked;
  // Goes to the settings at once, without waiting for OK.
  settings.JoyXYEnable = checked;
}

void KeyConfigWindow::cmdDefault_Click() {
  WorkingKeyMap = DefaultKeyMap();
  RefreshKeyList();
}

void KeyConfigWindow::cmdClear_Click() {
  WorkingKeyMap.fill(0);
  RefreshKeyList();
}

void KeyConfigWindow::cmdOK_Click() {
  // The map in force changes before the write, so the new keys work even when the file cannot be
  // written. The window closes in both cases.
  keymap.KeyFunctionMap = WorkingKeyMap;
  if (!WriteKeyMapFile(KeyConfigFilePath(), keymap.KeyFunctionMap)) {
    // The new map stays in force and is written again at exit.
    DebugLog("Error: can't write " + KeyConfigFilePath(), 0);
    MsgBox("キーコンフィグを保存できませんでした。\r\n" + KeyConfigFilePath(), vbExclamation, "KeyConfig");
  }
  Unload();
}

void KeyConfigWindow::cmdCancel_Click() { Unload(); }

void KeyConfigWindow::Timer1_Timer() {
  // Clearing Visible is enough to close the window; the next tick unloads it.
  if (!Visible) Unload();
  // SDL polls the joysticks inside the event pump.
}

void KeyConfigWindow::Unload() {
  // Makes a second call harmless, so OnUnload runs once for each load.
  if (!IsLoaded) return;
  IsLoaded = false;
  timer_.reset();
  // If another window has been loaded meanwhile, the pointer and the hooks belong to it and are
  // left alone.
  if (g_loaded == this) {
    g_loaded = nullptr;
    inputhooks.KeyConfigDown = nullptr;
    inputhooks.KeyConfigCaption = nullptr;
  }
  // Runs after the state is torn down, so a callback that calls Unload again returns at the guard
  // above.
  if (OnUnload) OnUnload();
}

}  // namespace kvt
