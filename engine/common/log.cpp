#include "engine/common/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/common/app_path.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace kvt {

LogState logstate;

namespace {
std::string& logPathOverride() {
  static std::string p;
  return p;
}

// Lines come from one thread as a rule, but a helper thread (network I/O)
// may log too; each line is written whole.
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}

// The log stays open for appending; each line is one write, so the file is
// complete up to the last call even if the program dies, without the cost
// of opening and closing it for every line.
struct LogFile {
  int fd = -1;
  std::string path;
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    path.clear();
  }
  bool open(const std::string& p) {
    if (fd >= 0 && path == p) {
      // A log deleted while open is made anew, as opening per line would.
      struct stat st {};
      if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return true;
    }
    close();
    fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) path = p;
    return fd >= 0;
  }
};
LogFile& logFile() {
  static LogFile f;
  return f;
}

// A runaway caller cannot make lines of gigabytes.
constexpr int64_t kMaxIndent = 10000;
}  // namespace

std::string DebugLogPath() {
  if (!logPathOverride().empty()) return logPathOverride();
  return DataFolder() + "/debug.txt";
}
void SetDebugLogPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(logMutex());
  logPathOverride() = path;
  logFile().close();
}

void DeleteDebugLog() {
  std::lock_guard<std::mutex> lock(logMutex());
  logFile().close();
  std::remove(DebugLogPath().c_str());
}

void DebugLog(const std::string& message, int32_t indentChange) {
  std::time_t t = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&t, &tmv);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d> ", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
  std::lock_guard<std::mutex> lock(logMutex());
  std::string line = stamp;
  line.append(static_cast<size_t>(logstate.LogIndent) * 4, ' ');
  // Only a truly empty message reads "Ready."; blanks alone trim to nothing.
  if (message.empty()) line += "Ready.";
  else line += Trim(message);
  line += "\r\n";
  LogFile& lf = logFile();
  if (lf.open(DebugLogPath())) {
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
      ssize_t n = ::write(lf.fd, p, left);
      if (n <= 0) {
        // A failed write loses the line; the next call opens the file anew.
        lf.close();
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  int64_t ni = static_cast<int64_t>(logstate.LogIndent) + indentChange;
  logstate.LogIndent = static_cast<int32_t>(ni < 0 ? 0 : ni > kMaxIndent ? kMaxIndent : ni);
}

void ShowMessage(const std::string& text) {
  logstate.MessageText = text;
  logstate.MessageTime = static_cast<int32_t>(timeGetTime());
  logstate.MessageVisible = true;
}

std::string StepMessage(uint32_t now) {
  if (!logstate.MessageVisible) return std::string();
  std::string shown = logstate.MessageText;
  // Differences of the 32-bit clock, so that its wrap does no harm.
  int32_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(logstate.MessageTime));
  if (elapsed > 1000) {
    int32_t n = (elapsed - 1000) / 100;
    if (n != 0) logstate.MessageText = Mid(logstate.MessageText, n);
    if (logstate.MessageText.empty()) logstate.MessageVisible = false;
  }
  return shown;
}

}  // namespace kvt
