// The folder of the running executable, which the data folder and the
// default search folders are found from.
#pragma once
#include <string>

namespace kvt {

// The folder of the running executable, without a trailing separator.
extern std::string AppPath;

// The data folder, AppPath & "/_kvtfiles", without a trailing separator:
// skins, system sounds and pictures, the settings and the debug log.
std::string DataFolder();

}  // namespace kvt
