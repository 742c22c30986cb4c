// Puts the play screen's calls into the hooks of the layers below it: the
// chart engine's (engine/engine_hooks.h) and the media layer's
// (media/media_hooks.h). Every program that draws the play screen calls it
// once at start.
#pragma once

namespace kvt {

void InstallScreenHooks();

}  // namespace kvt
