// Window subclassing: objects that see a window's messages before its own
// procedure does. Any number of targets can be attached to one window; the
// bookkeeping lives in the window's own properties ("vusbclscnt", the
// targets as "vusbclsptr1".., and the replaced procedure as "vusbclsold"),
// so nothing here keeps tables of its own. The window does not own its
// targets: a target stays alive until it is detached.
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace kvt {

class clsSubclassing {
 public:
  virtual ~clsSubclassing() = default;
  // Sees one message; every argument may be changed for the targets after
  // it and the old procedure. A target that handles the message itself
  // clears callDefault (true on entry) and sets result (0 on entry).
  virtual void WindowProc(WindowHandle& hWnd, uint32_t& uMsg, intptr_t& wParam, intptr_t& lParam, bool& callDefault,
                          intptr_t& result) {
    (void)hWnd, (void)uMsg, (void)wParam, (void)lParam, (void)callDefault, (void)result;
  }
};

void SubclassWindow(WindowHandle hWnd, clsSubclassing* target);
void UnsubclassWindow(WindowHandle hWnd, clsSubclassing* target);
// The procedure a subclassed window has: every target in attach order,
// then the replaced procedure unless a target took the message.
intptr_t SubclassWndProc(WindowHandle hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

}  // namespace kvt
