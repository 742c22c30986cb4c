#include "game/stubs_window.h"

#include "media/present.h"
#include "screen/overlay.h"

namespace kvt {

// stand-in until the select loop lands: the boot lines stay until the
// window is closed or Shift+Esc ends the program.
void ListAnm() {
  for (;;) {
    intptr_t hdc = 0;
    DrawOverlayMessages(true, hdc);
    PresentFrame(false, false);
  }
}
// stand-in until the select keys land
void chexec() {}
// stand-in until the select loop lands (selectscreen.ScrollOffset += rows)
void ScrollListBy(int32_t) {}
// stand-in until the course editor lands
void ProcessKey_EnterCourse(int16_t&) {}

}  // namespace kvt
