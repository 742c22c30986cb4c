/*
 * Routes input events to the menu, fatal errors to ExitApp and the menu's start to Start; install
 * before Main runs.
 */
#include "app/start_hooks.h"

#include "app/menu.h"
#include "app/start.h"
#include "engine/fatal.h"
#include "media/input.h"

namespace kvt {

namespace {
void inputEvent(int32_t id) { frmMenu.DirectXEvent_DXCallback(id); }
void exitApp() { ExitApp(); }
}  // namespace

void InstallStartHooks() {
  inputhooks.InputEvent = inputEvent;
  SetFatalExitProcedure(exitApp);
  menuhooks.Start = Start;
}

}  // namespace kvt
