// Puts the start's own calls into the hooks below it: the start-up menu's
// start button and input event, and the exit procedure a fatal error runs.
#pragma once

namespace kvt {

void InstallStartHooks();

}  // namespace kvt
