#include "platform/toolkit.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/dialogs.h"
#include "platform/pump.h"

namespace kvt {
namespace {
bool opened = false;
bool failed = false;
}  // namespace

bool ToolkitOpen() {
  if (opened) return true;
  if (failed || !DialogsAvailable()) return false;
  // Opened here first: the toolkit's own opening ends the process when
  // there is no display.
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) {
    failed = true;
    return false;
  }
  fl_open_display(d);
  opened = true;
  AddPumpSource(ToolkitCheck);
  return true;
}

void ToolkitCheck() {
  if (opened) Fl::check();
}

}  // namespace kvt
