// The main window's key state that its screens share: the routing and the
// screens' own handlers (the name entry swallows the Enter that ends it).
#pragma once
#include <cstdint>

namespace kvt {

struct MainWindowKeys {
  bool FnShiftHeld = false;
  bool IgnoreNextConfirm = false;
  bool WindowInactive = false;
  int16_t ScratchRepeat = 0;
};
extern MainWindowKeys mainkeys;

}  // namespace kvt
