// The debug log and the one-line on-screen message.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

struct LogState {
  int32_t LogIndent = 0;
  bool MessageVisible = false;
  std::string MessageText;
  int32_t MessageTime = 0;
};
extern LogState logstate;

// Path of the debug log; AppPath/_kvtfiles/debug.txt unless a test moves it.
std::string DebugLogPath();
void SetDebugLogPath(const std::string& path);

void DebugLog(const std::string& message, int32_t indentChange = 0);
void ShowMessage(const std::string& text);

}  // namespace kvt
