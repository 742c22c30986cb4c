// The one reader of SDL's event queue. It joins the event pump the first
// time a handler is added and hands every event to every handler, so the
// display (window events), the input layer (keys, joysticks) and the main
// window (dropped folders, mouse) each take what they need.
#pragma once
#include <functional>

union SDL_Event;

namespace kvt {

void AddSdlEventHandler(std::function<void(const SDL_Event&)> handler);

}  // namespace kvt
