#include "engine/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "engine/common/log.h"
#include "engine/common/message_box.h"
#include "media/display.h"
#include "media/sound_device.h"

namespace kvt {
namespace {
std::function<void(const std::string&, const std::string&)>& hook() {
  static std::function<void(const std::string&, const std::string&)> h;
  return h;
}
void (*&exitProc())() {
  static void (*p)() = nullptr;
  return p;
}
}  // namespace

void SetFatalErrorHook(std::function<void(const std::string&, const std::string&)> h) { hook() = std::move(h); }

void SetFatalExitProcedure(void (*exitProcedure)()) { exitProc() = exitProcedure; }

void FatalError(const std::string& title, const std::string& message) {
  if (hook()) hook()(title, message);
  DebugLog("FATAL: " + title, 0);
  // The log may be unwritable or unread; a player started from a terminal
  // sees why the program ended.
  std::fprintf(stderr, "kelvtorvix: %s: %s\n", title.c_str(), message.c_str());
  std::fflush(stderr);
  TermDD();
  TermDS();
  TermDX();
  MsgBox(message + "\r\n\r\nI'm sorry, I can't continue, but this error is fatal.", vbCritical, title);
  // The program's exit saves the key map and the settings.
  if (exitProc()) exitProc()();
  std::exit(1);
}

}  // namespace kvt
