#include "game/install_hooks.h"

#include "engine/engine_hooks.h"
#include "game/main_window.h"
#include "game/select_keys.h"

namespace kvt {

void InstallGameHooks() {
  enginehooks.game.Loading = Loading;
  InstallSelectHooks();
}

}  // namespace kvt
