#include "engine/common/log.h"

#include <cstdio>
#include <ctime>

#include "app/start.h"
#include "platform/clock.h"

namespace kvt {

LogState logstate;

namespace {
std::string& logPathOverride() {
  static std::string p;
  return p;
}

std::string trimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}
}  // namespace

std::string DebugLogPath() {
  if (!logPathOverride().empty()) return logPathOverride();
  return AppPath + "/_kvtfiles/debug.txt";
}
void SetDebugLogPath(const std::string& path) { logPathOverride() = path; }

void DebugLog(const std::string& message, int32_t indentChange) {
  std::string line;
  std::time_t t = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&t, &tmv);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d> ", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
  line = stamp;
  line.append(static_cast<size_t>(logstate.LogIndent) * 4, ' ');
  // Only a truly empty message reads "Ready."; blanks alone trim to nothing.
  line += message.empty() ? std::string("Ready.") : trimBlanks(message);
  line += "\r\n";
  if (FILE* f = std::fopen(DebugLogPath().c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
  int64_t ni = static_cast<int64_t>(logstate.LogIndent) + indentChange;
  logstate.LogIndent = ni < 0 ? 0 : static_cast<int32_t>(ni > 1000 ? 1000 : ni);
}

void ShowMessage(const std::string& text) {
  logstate.MessageText = text;
  logstate.MessageTime = static_cast<int32_t>(timeGetTime());
  logstate.MessageVisible = true;
}

}  // namespace kvt
