// The folder of the running executable, which the data folder and the
// default search folders are found from.
#pragma once
#include <string>

namespace kvt {

// The folder of the running executable, without a trailing separator.
extern std::string AppPath;

}  // namespace kvt
