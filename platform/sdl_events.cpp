#include "platform/sdl_events.h"

#include <SDL2/SDL.h>

#include <vector>

#include "platform/pump.h"

namespace kvt {

namespace {
std::vector<std::function<void(const SDL_Event&)>>& handlers() {
  static std::vector<std::function<void(const SDL_Event&)>> h;
  return h;
}

void pumpSdlEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e;
  // Bounded, so a flood of events cannot keep one pump pass from ending.
  for (int n = 0; n < 1024 && SDL_PollEvent(&e); n++) {
    // A handler may add handlers (the vector may move): call a copy, and
    // only the ones present when the event came.
    size_t count = handlers().size();
    for (size_t i = 0; i < count; i++) {
      auto h = handlers()[i];
      h(e);
    }
  }
}
}  // namespace

void AddSdlEventHandler(std::function<void(const SDL_Event&)> handler) {
  if (!handler) return;
  // Handlers are added once per process, so the reader stays in the pump
  // when a test resets it.
  if (handlers().empty()) AddPumpSource(pumpSdlEvents, true);
  handlers().push_back(std::move(handler));
}

}  // namespace kvt
