#include "engine/fatal.h"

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
  DebugLog("FATAL: " + title, 0);
  DebugLog(message, 0);
  std::exit(1);
}

}  // namespace kvt
