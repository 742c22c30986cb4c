// The command line: switches, charts and play lists. Charts named there
// become the current list and the first is played at once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvt {

// The song list the command line fills. The song library installs its own
// list store here; until then the command line keeps the paths itself.
struct CommandLineList {
  std::function<void()> ClearList;
  std::function<void(const std::string& path)> AddSong;
  std::function<void(const std::string& path, bool quiet)> LoadListFile;
  std::function<std::string(int32_t index)> SongPath;
  std::function<int32_t()> SongCount;
  std::function<void(int32_t index)> SetSongIndex;
};
extern CommandLineList cmdlinelist;

// Splits as the program always has: quotes group blanks into one argument.
std::vector<std::string> SplitCommandLine(const std::string& cmdLine);
// argv as one command line: arguments holding a blank are quoted.
std::string JoinCommandLine(int argc, const char* const* argv);

void ParseCommandLine(const std::string& cmdLine);
void PlayListEntry(int32_t index);

// Tests: the built-in list and a stand-in for the play.
void ResetCommandLine();
// The built-in list (when no song library is installed) and its index.
const std::vector<std::string>& CommandLineSongs();
int32_t CommandLineSongIndex();
void SetPlayListEntryHook(std::function<void(int32_t index)> hook);

}  // namespace kvt
