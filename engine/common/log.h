// The debug log and the one-line on-screen message.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

struct LogState {
  int32_t LogIndent = 0;  // never negative; four blanks per level
  bool MessageVisible = false;
  std::string MessageText;  // what is left of the message while it runs out
  int32_t MessageTime = 0;  // timeGetTime when the message was set
};
extern LogState logstate;

// Path of the debug log; AppPath/_kvtfiles/debug.txt unless a test moves it.
std::string DebugLogPath();
void SetDebugLogPath(const std::string& path);

// Appends "HH:MM:SS> " + the indent + the blank-trimmed message ("Ready."
// for an empty one) + CR LF, then moves the indent by indentChange (not
// below 0) for the lines that follow. A log that cannot be written loses
// the line and nothing else happens.
void DebugLog(const std::string& message, int32_t indentChange = 0);
void ShowMessage(const std::string& text);

// For a drawer of the message, once per drawn frame: returns the text to
// draw this frame ("" when no message is shown), then runs the message out:
// from 1000 ms after it was set, n = (elapsed - 1000) div 100, and for n
// above 0 the text keeps its tail from the n-th character on (n = 1 keeps it
// whole); an emptied message is no longer shown.
std::string StepMessage(uint32_t now);

}  // namespace kvt
