// kelvtorvix: the program. Wires the windows and the layers together (the
// lower layers reach the higher ones only through these hooks) and runs
// Main.
#include <string>

#include "app/command_line.h"
#include "app/library_hooks.h"
#include "app/menu.h"
#include "app/menu_view.h"
#include "app/start.h"
#include "engine/common/log.h"
#include "engine/fatal.h"
#include "engine/install_hooks.h"
#include "game/install_hooks.h"
#include "net/install_hooks.h"
#include "screen/install_hooks.h"
#include "game/key_routing.h"
#include "engine/common/screen_state.h"
#include "media/input.h"
#include "media/present.h"
#include "platform/display.h"
#include "screen/overlay.h"

using namespace kvt;

namespace {

void buttonDown(int16_t& code) { ButtonDown(code); }
void buttonUp(int16_t& code) { ButtonUp(code); }
int32_t screenMode() { return screenstate.ScreenMode; }
void inputEvent(int32_t id) { frmMenu.DirectXEvent_DXCallback(id); }
void exitApp() { ExitApp(); }

// The select screens are not built yet: after start-up the main window
// shows the boot lines until it is closed or Shift+Esc ends the program.
void waitInMainWindow() {
  for (;;) {
    intptr_t hdc = 0;
    DrawOverlayMessages(true, hdc);
    PresentFrame(false, false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  InstallEngineHooks();
  InstallScreenHooks();
  InstallGameHooks();
  InstallNetHooks();
  InstallLibraryHooks();
  inputhooks.ButtonDown = buttonDown;
  inputhooks.ButtonUp = buttonUp;
  inputhooks.ScreenMode = screenMode;
  inputhooks.InputEvent = inputEvent;
  SetFatalExitProcedure(exitApp);
  // Closing the main window runs the exit procedure.
  SetWindowEventHandler([](WindowEvent e) {
    if (e == WindowEvent::Close) ExitApp();
  });
  starthooks.ListAnm = waitInMainWindow;
  menuhooks.Start = Start;
  menuhooks.UnloadMainWindow = exitApp;
  InstallMenuViews();
  return Main(JoinCommandLine(argc, argv));
}
