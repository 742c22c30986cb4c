// The toolkit views of the start-up menu and the key configuration window.
#pragma once

namespace kvt {

// Installs the menu's modal showing and the key configuration button;
// without a display nothing is installed and the program starts at once.
void InstallMenuViews();

}  // namespace kvt
