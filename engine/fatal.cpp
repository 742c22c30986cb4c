#include "engine/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "engine/common/log.h"

namespace kvt {
namespace {
std::function<void(const std::string&, const std::string&)>& hook() {
  static std::function<void(const std::string&, const std::string&)> h;
  return h;
}
}  // namespace

void SetFatalErrorHook(std::function<void(const std::string&, const std::string&)> h) { hook() = std::move(h); }

void FatalError(const std::string& title, const std::string& message) {
  if (hook()) hook()(title, message);
  // Until the display and the message box exist, the box's text goes to the
  // debug log, as a headless message box does.
  DebugLog("FATAL: " + title, 0);
  DebugLog(message + "\r\n\r\nI'm sorry, I can't continue, but this error is fatal.", 0);
  // The log may be unwritable or unread; a player started from a terminal
  // sees why the program ended.
  std::fprintf(stderr, "kelvtorvix: %s: %s\n", title.c_str(), message.c_str());
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace kvt
