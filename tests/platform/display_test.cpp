#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"
#include "platform/pump.h"

using namespace kvt;

// Window events queued by SDL reach the window-event handler in the next
// pump pass, and only there.
TEST(DisplayEvents, WindowEventsArriveThroughThePump) {
  DisplayConfig cfg;
  int32_t err = -1;
  auto d = CreateSdlDisplay(cfg, &err);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(err, DD_OK);
  std::vector<WindowEvent> got;
  SetWindowEventHandler([&](WindowEvent e) { got.push_back(e); });
  DoEvents();  // whatever the window's creation queued
  got.clear();

  const struct {
    Uint8 sdl;
    WindowEvent ours;
  } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, WindowEvent::FocusLost},
               {SDL_WINDOWEVENT_FOCUS_GAINED, WindowEvent::FocusGained},
               {SDL_WINDOWEVENT_MINIMIZED, WindowEvent::Minimised},
               {SDL_WINDOWEVENT_RESTORED, WindowEvent::Restored},
               {SDL_WINDOWEVENT_CLOSE, WindowEvent::Close}};
  std::vector<WindowEvent> want;
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = c.sdl;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    want.push_back(c.ours);
  }
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  want.push_back(WindowEvent::Close);
  EXPECT_TRUE(got.empty());
  DoEvents();
  EXPECT_EQ(got, want);

  // A window is never "lost", minimised or not.
  EXPECT_EQ(d->TestCooperativeLevel(), DD_OK);
  SetWindowEventHandler(nullptr);
  d.reset();
  DoEvents();  // no display left: the pump pass is harmless
}
