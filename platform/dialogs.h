// Message boxes and the folder chooser of the toolkit.
#pragma once
#include <string>

#include "platform/toolkit.h"

namespace kvt {

enum class DialogButtons { Ok, YesNo, OkCancel };
// Shows a modal box; returns 0 for the first button (OK, Yes), 1 for the
// second. Without a display it returns 0 at once.
int ShowDialog(const std::string& text, const std::string& title, DialogButtons buttons);
// The folder chooser: "" when cancelled or without a display.
std::string ChooseFolder(const std::string& title);
void Beep();

}  // namespace kvt
