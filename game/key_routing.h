// Key routing of the main window: every key code that went down or up
// reaches ButtonDown / ButtonUp, which remap it through the key map, hand
// it to the handler of the current screen and apply the global option keys.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/main_window_keys.h"

namespace kvt {


// A skin of the skin list as the skin change needs it.
struct SkinChoice {
  std::string path, title;
  // For any style, 1P, 2P, DP (indexed by #PLAYER; 0 any).
  bool styles[4] = {false, false, false, false};
};

// What the routing calls outside its own layer, or what is not built yet.
struct RoutingHooks {
  // Shift+Esc: the main window's unload (the exit procedure).
  std::function<void()> UnloadMainWindow;
  std::function<bool()> NetworkPlay;
  std::function<void(int32_t slot)> SendAttack;
  std::function<std::vector<SkinChoice>()> SkinList;
};
extern RoutingHooks routinghooks;

void ButtonDown(int16_t& key);
void ButtonUp(int16_t& key);
void ProcessKey_Play(int16_t& key);

// Handlers of the screens that are built elsewhere.
void ProcessKey_SongSelect(int16_t& key);
void ProcessKey_EditCourse(int16_t& key);

// The shortest decimal form of a number, as the option messages show it.
std::string ShortNumber(float v);
// Tests.
void ResetKeyRouting();

}  // namespace kvt
