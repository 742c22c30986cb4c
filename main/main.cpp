// kelvtorvix: the program. Every layer puts its calls into the hooks of the
// layers below it (which reach the higher ones only through those), then
// Main runs.
#include "app/command_line.h"
#include "app/library_hooks.h"
#include "app/menu_view.h"
#include "app/start.h"
#include "app/start_hooks.h"
#include "engine/install_hooks.h"
#include "game/frm_main.h"
#include "game/install_hooks.h"
#include "net/install_hooks.h"
#include "screen/install_hooks.h"

using namespace kvt;

int main(int argc, char** argv) {
  InstallEngineHooks();
  InstallScreenHooks();
  InstallGameHooks();
  InstallNetHooks();
  InstallLibraryHooks();
  InstallStartHooks();
  InstallMainWindow();
  InstallMenuViews();
  return Main(JoinCommandLine(argc, argv));
}
