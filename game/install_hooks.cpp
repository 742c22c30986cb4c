/*
 * Connects the loading frame, the preview's engine calls and the select screen's hooks at program
 * start.
 */
#include "game/install_hooks.h"

#include "engine/engine_hooks.h"
#include "game/preview.h"
#include "game/select_keys.h"
#include "game/song_road.h"

namespace kvt {

void InstallGameHooks() {
  enginehooks.game.Loading = Loading;
  ResetRoadCalls();
  ResetPreviewCalls();
  InstallSelectHooks();
}

}  // namespace kvt
