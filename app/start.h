// Program start and exit.
#pragma once
#include <string>

namespace kvt {

// The folder of the running executable, without a trailing separator.
extern std::string AppPath;

}  // namespace kvt
