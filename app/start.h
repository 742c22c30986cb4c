// The program's spine: Main prepares the folders, the log, the settings,
// the input devices and the key map and shows the start-up menu; Start
// brings the game up from the menu's start button; ExitApp saves the key
// map and the settings and ends the program.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvt {

constexpr int32_t kVersionMajor = 1;
constexpr int32_t kVersionMinor = 0;
constexpr int32_t kVersionRevision = 11;

struct StartState {
  std::vector<std::string> ClassNames;
  float Deg = 3.1415f / 180.0f;
  std::string CommandLine;
};
extern StartState startstate;

// The game's windows and the parts not built yet, installed by the program.
struct StartHooks {
  std::function<void()> PrepareForm;      // the main window, shown
  std::function<void()> HideMainWindow;
  std::function<void()> UpdateCourseList;
  std::function<void()> UpdateSkinList;
  std::function<void()> UpdateJukeList;
  std::function<int32_t()> SongCount;     // below 0: no jukebox list
  std::function<bool(bool quiet)> MakeBMSListFile;
  std::function<void()> LoadSS;
  std::function<void()> JukeReady;
  std::function<void()> ListAnm;          // the select loop; never returns
  std::function<void()> ShowMenuModal;    // runs the menu until it closes
  std::function<void()> KillMainTimers;
};
extern StartHooks starthooks;

// The program entry; returns the process's exit status.
int Main(const std::string& commandLine);
void Start();
[[noreturn]] void ExitApp();
void BootMessage(const std::string& text);

// Pieces of the start, for their tests.
std::string DataFolderPath();
bool CheckDataFolder();  // false: the critical box was shown
void LoadKeyMapAtStart();
// Tests: ExitApp ends here instead of ending the process (the hook must
// not return: it throws).
void SetExitHook(std::function<void(int status)> hook);
void ResetStart();

}  // namespace kvt
