/*
 * Logs each message box, then takes the answer from the first source there is: the installed hook,
 * the default button when no dialog can be shown, or a real dialog. The hook comes before the
 * display test, so it answers on machines with a display too.
 */
#include "engine/common/message_box.h"

#include "engine/common/log.h"
#include "platform/dialogs.h"

namespace kvt {
namespace {
std::function<int(const std::string&, int, const std::string&)>& hook() {
  static std::function<int(const std::string&, int, const std::string&)> h;
  return h;
}
int defaultAnswer(int style) {
  // The low three bits hold the buttons and the icon lies above them: vbYesNo + vbQuestion is 36,
  // and 36 & 7 gives 4.
  int buttons = style & 7;
  if (buttons == vbYesNo) return vbYes;
  return vbOK;
}
}  // namespace

void SetMsgBoxHook(std::function<int(const std::string&, int, const std::string&)> h) { hook() = std::move(h); }

int MsgBox(const std::string& text, int style, const std::string& title) {
  DebugLog("MsgBox [" + title + "] " + text, 0);
  if (hook()) return hook()(text, style, title);
  if (!DialogsAvailable()) return defaultAnswer(style);
  int buttons = style & 7;
  if (buttons == vbYesNo) return ShowDialog(text, title, DialogButtons::YesNo) == 0 ? vbYes : vbNo;
  if (buttons == vbOKCancel) return ShowDialog(text, title, DialogButtons::OkCancel) == 0 ? vbOK : vbCancel;
  ShowDialog(text, title, DialogButtons::Ok);
  return vbOK;
}

}  // namespace kvt
