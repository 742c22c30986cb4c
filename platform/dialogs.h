// Message boxes and the folder chooser of the toolkit.
#pragma once
#include <string>

namespace kvt {

// True when the toolkit can show a window: a display is there and the
// program does not run headless (KVT_HEADLESS).
bool DialogsAvailable();
enum class DialogButtons { Ok, YesNo, OkCancel };
// Shows a modal box; returns 0 for the first button (OK, Yes), 1 for the
// second. Without a display it returns 0 at once.
int ShowDialog(const std::string& text, const std::string& title, DialogButtons buttons);
// The folder chooser: "" when cancelled or without a display.
std::string ChooseFolder(const std::string& title);
void Beep();

}  // namespace kvt
