/*
 * Shows the toolkit's modal boxes and folder chooser; each function first checks DialogsAvailable,
 * then ToolkitOpen, and otherwise returns its default at once.
 */
#include "platform/dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>

#include "platform/toolkit.h"

namespace kvt {

int ShowDialog(const std::string& text, const std::string& title, DialogButtons buttons) {
  if (!DialogsAvailable() || !ToolkitOpen()) return 0;
  // FLTK applies this title to the next box only, so it is set on every call.
  fl_message_title(title.c_str());
  switch (buttons) {
    case DialogButtons::Ok:
      // The "%s" keeps a percent sign in text from being read as a format.
      fl_alert("%s", text.c_str());
      return 0;
    case DialogButtons::YesNo:
      // fl_choice numbers its buttons from the left: the answer's order.
      return fl_choice("%s", "Yes", "No", nullptr, text.c_str()) == 0 ? 0 : 1;
    case DialogButtons::OkCancel:
      return fl_choice("%s", "OK", "Cancel", nullptr, text.c_str()) == 0 ? 0 : 1;
  }
  return 0;
}

std::string ChooseFolder(const std::string& title) {
  if (!DialogsAvailable() || !ToolkitOpen()) return "";
  Fl_Native_File_Chooser chooser;
  chooser.title(title.c_str());
  chooser.type(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
  // Cancelling gives 1 and an error -1; both end as "".
  if (chooser.show() != 0) return "";
  const char* f = chooser.filename();
  if (!f || !*f) return "";
  std::string path = f;
  // The result always ends in one added or existing slash: "/songs" becomes "/songs/", "/" stays.
  if (path.back() != '/') path += '/';
  return path;
}

void Beep() {
  if (DialogsAvailable() && ToolkitOpen()) fl_beep();
}

}  // namespace kvt
