// Puts the game screens' calls into the hooks of the layers below them (the
// chart engine's loading frame). Every program calls it once at start.
#pragma once

namespace kvt {

void InstallGameHooks();

}  // namespace kvt
