// Numbers in the play engine's log lines and messages.
#pragma once
#include <cstdio>
#include <string>

namespace kvt {

// A single float as the log writes it: up to 7 significant digits, no
// trailing zeros.
inline std::string SingleText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

}  // namespace kvt
