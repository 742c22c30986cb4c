// Message boxes of the program. Without a display, or with KVT_HEADLESS
// set, the box is written to the debug log and answers with its default
// (first) button at once, so nothing ever blocks unattended.
#pragma once
#include <functional>
#include <string>

namespace kvt {

// Styles (combinable: buttons + icon) and answers, as the original used.
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbYesNo = 4;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

int MsgBox(const std::string& text, int style = vbOKOnly, const std::string& title = "kelvtorvix");

// Tests: answer boxes with the hook (it also sees every box shown).
void SetMsgBoxHook(std::function<int(const std::string& text, int style, const std::string& title)> hook);

}  // namespace kvt
