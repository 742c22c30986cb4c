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
#include "game/select_keys.h"
#include "game/select_loop.h"
#include "media/pictures.h"
#include "screen/select_state.h"
#include "engine/common/screen_state.h"
#include "media/input.h"
#include "platform/display.h"

using namespace kvt;

namespace {

void buttonDown(int16_t& code) { ButtonDown(code); }
void buttonUp(int16_t& code) { ButtonUp(code); }
int32_t screenMode() { return screenstate.ScreenMode; }
void inputEvent(int32_t id) { frmMenu.DirectXEvent_DXCallback(id); }
void exitApp() { ExitApp(); }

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
  starthooks.ListAnm = ListAnm;
  starthooks.LoadSS = LoadSS;
  starthooks.JukeReady = JukeReady;
  SetSelectRects();
  menuhooks.Start = Start;
  menuhooks.UnloadMainWindow = exitApp;
  InstallMenuViews();
  return Main(JoinCommandLine(argc, argv));
}
