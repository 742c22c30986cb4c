// The main window: the loading screen.
#pragma once

namespace kvt {

// Draws and presents one frame of the loading screen.
void Loading();

}  // namespace kvt
