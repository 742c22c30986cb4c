// The window toolkit (FLTK): opened on first use, pumped from our event
// pump with Fl::check(), so its windows live on the program's one thread.
#pragma once

namespace kvt {

// True when the toolkit can show a window: a display is there and the
// program does not run headless (KVT_HEADLESS).
bool DialogsAvailable();

// Opens the connection to the display; false without one. Safe to call
// again.
bool ToolkitOpen();
bool ToolkitIsOpen();
// One pass of the toolkit's event processing (part of every pump pass once
// the toolkit is open).
void ToolkitCheck();

}  // namespace kvt
