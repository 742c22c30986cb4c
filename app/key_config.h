// The key configuration window's logic (the toolkit view draws it and
// forwards its events here): the working map, the selected function, the
// list rows, the markers and their highlight.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/key_map.h"
#include "platform/pump.h"

namespace kvt {

// Rectangles in twips (15 per pixel).
struct TwipRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

struct KeyMarker {
  int16_t function;
  bool inFrame;  // special keys lie in the frame, in its coordinates
  TwipRect rect;
  bool circle;
  uint32_t color;  // 0xRRGGBB
  int32_t listRow;
};

class KeyConfigWindow {
 public:
  static const std::vector<KeyMarker>& Markers();
  static const KeyMarker* MarkerOf(int16_t function);
  // The ring the keys "1" and "2" walk.
  static int16_t NextInRing(int16_t function);
  static int16_t PreviousInRing(int16_t function);
  static std::string ListLabel(int16_t function);
  static constexpr TwipRect kFrame1{120, 3960, 3735, 1935};

  KeyConfigWindow();
  ~KeyConfigWindow();
  KeyConfigWindow(const KeyConfigWindow&) = delete;
  KeyConfigWindow& operator=(const KeyConfigWindow&) = delete;

  // The window that input reaches while loaded (nullptr otherwise).
  static KeyConfigWindow* Loaded();

  void Form_Load();
  void btnDown(int16_t& code);
  void SetDefault(int16_t func);
  void RefreshKeyList();
  void Form_MouseDown(int16_t button, int16_t shift, float x, float y);
  void Frame1_MouseDown(int16_t button, int16_t shift, float x, float y);
  void lstKeyList_Click(int32_t row);
  void chkXY_Click(bool checked);
  void cmdDefault_Click();
  void cmdClear_Click();
  void cmdOK_Click();
  void cmdCancel_Click();
  void Timer1_Timer();
  // Ends the window (cancel, close box, the menu's unload).
  void Unload();

  KeyMap WorkingKeyMap{};
  int16_t SelectedFunction = 11;
  std::vector<std::string> Rows;
  int32_t ListIndex = -1;
  // shapCurrent(0) highlights a lane on the form, (1) a special key in
  // the frame.
  struct Highlight {
    bool visible = false;
    TwipRect rect;
  } ShapCurrent[2];
  std::string Caption = "KeyConfig";
  std::string Label1Caption = "コントローラはID1,2のみ有効です。認識数:";
  bool ChkXY = false;
  bool IsLoaded = false;
  bool Visible = true;

  // The view: redraw after a change; closed after an unload.
  std::function<void()> OnChange;
  std::function<void()> OnUnload;

 private:
  void changed();
  std::unique_ptr<FormTimer> timer_;
};

}  // namespace kvt
