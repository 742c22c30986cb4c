/*
 * Turns the command line into changes of the global settings and a list of charts, then plays the
 * first chart. The text is split into arguments, switches act as they are met, and charts go to
 * the list through small helpers. Each helper uses the matching callback of cmdlinelist when it is
 * set and otherwise the built-in vector. The callbacks are tested one by one, so a list store has
 * to install them as a set for adding, counting and playing to see the same songs.
 */
#include "app/command_line.h"

#include <algorithm>

#include "engine/common/log.h"
#include "engine/common/settings.h"
#include "engine/load.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "screen/skin.h"

namespace kvt {

CommandLineList cmdlinelist;

namespace {

struct BuiltInList {
  std::vector<std::string> songs;
  int32_t index = 0;
};
BuiltInList& builtIn() {
  static BuiltInList b;
  return b;
}

std::function<void(int32_t)>& playHook() {
  static std::function<void(int32_t)> h;
  return h;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void clearList() {
  if (cmdlinelist.ClearList)
    cmdlinelist.ClearList();
  else
    builtIn().songs.clear();
}

void addSong(const std::string& path) {
  if (cmdlinelist.AddSong)
    cmdlinelist.AddSong(path);
  else
    builtIn().songs.push_back(path);
}

void loadListFile(const std::string& path) {
  if (cmdlinelist.LoadListFile)
    cmdlinelist.LoadListFile(path, false);
  else
    DebugLog("play list not read (no song library): " + path, 0);
}

std::string songPath(int32_t index) {
  if (cmdlinelist.SongPath) return cmdlinelist.SongPath(index);
  const auto& s = builtIn().songs;
  if (index < 0 || index >= static_cast<int32_t>(s.size())) return "";
  return s[static_cast<size_t>(index)];
}

int32_t songCount() {
  if (cmdlinelist.SongCount) return cmdlinelist.SongCount();
  return static_cast<int32_t>(builtIn().songs.size());
}

}  // namespace

// Example: a "b c" d is cut at the quotes into three pieces, the blank in the middle one is
// hidden, and the split at blanks then gives a, b c and d.
std::vector<std::string> SplitCommandLine(const std::string& cmdLine) {
  std::string joined;
  if (cmdLine.find('"') != std::string::npos) {
    size_t piece = 0, start = 0;
    while (true) {
      size_t q = cmdLine.find('"', start);
      std::string p = cmdLine.substr(start, q == std::string::npos ? std::string::npos : q - start);
      // Pieces with an odd number lie between quotes. NUL stands in for their blanks until the
      // split below is done. An unclosed quote groups everything up to the end.
      if (piece % 2 == 1) std::replace(p.begin(), p.end(), ' ', '\0');
      joined += p;
      if (q == std::string::npos) break;
      start = q + 1;
      piece++;
    }
  } else {
    joined = cmdLine;
  }
  std::vector<std::string> args;
  size_t start = 0;
  // Runs at least once, so an empty line gives one empty argument.
  while (true) {
    size_t b = joined.find(' ', start);
    std::string a = joined.substr(start, b == std::string::npos ? std::string::npos : b - start);
    std::replace(a.begin(), a.end(), '\0', ' ');
    args.push_back(a);
    if (b == std::string::npos) break;
    start = b + 1;
  }
  return args;
}

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string line;
  // Starts at 1 because argv[0] is the program's own name.
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i] ? argv[i] : "";
    if (i > 1) line += ' ';
    if (a.find(' ') != std::string::npos || a.empty())
      line += "\"" + a + "\"";
    else
      line += a;
  }
  return line;
}

void ParseCommandLine(const std::string& cmdLine) {
  bool anyChart = false;
  for (const std::string& arg : SplitCommandLine(cmdLine)) {
    // An empty argument (two blanks in a row) names nothing.
    if (arg.empty()) continue;
    std::string u = upper(arg);
    if (u == "-P" || u == "/P") continue;
    if (u == "-S" || u == "/S") {
      play.QuitPlay = true;
      continue;
    }
    if (u == "-B" || u == "/B" || u == "-B+" || u == "/B+") {
      settings.NoBGA = false;
      continue;
    }
    if (u == "-B-" || u == "/B-") {
      settings.NoBGA = true;
      continue;
    }
    if (u == "-W" || u == "/W" || u == "-W+" || u == "/W+") {
      settings.NoWAV = false;
      continue;
    }
    if (u == "-W-" || u == "/W-") {
      settings.NoWAV = true;
      continue;
    }
    if (u == "-Q" || u == "/Q" || u == "-Q+" || u == "/Q+" || u == "-Q-" || u == "/Q-") continue;
    // The length test comes first because size() - 4 would wrap around for a shorter argument.
    // Only the comparison uses the upper-case copy; the path keeps its letters.
    if (u.size() >= 4 && u.compare(u.size() - 4, 4, ".KPL") == 0) {
      loadListFile(arg);
      continue;
    }
    // Cleared at the first chart only, so a line of mere switches leaves the current list alone.
    if (!anyChart) clearList();
    anyChart = true;
    addSong(arg);
  }
  // Play starts after the whole line is read, so a switch written behind a chart still applies to
  // it.
  if (anyChart) PlayListEntry(0);
}

void PlayListEntry(int32_t index) {
  // A hook replaces the whole play, the range check included.
  if (playHook()) {
    playHook()(index);
    return;
  }
  // Checked before anything is changed, so a bad index leaves the play state as it was.
  if (index < 0 || index >= songCount()) {
    DebugLog("error: no list entry " + std::to_string(index), 0);
    return;
  }
  play.QuitPlay = true;
  // The song road picks the style's skin; a play straight from the command
  // line draws with the skin of the settings.
  loadSkin(settings.brd);
  BMSLoad(songPath(index));
  ResetPlayState();
  SeekPlayPosition(0, false);
  PlayLoop();
  // The index is recorded only once PlayLoop has returned.
  if (cmdlinelist.SetSongIndex)
    cmdlinelist.SetSongIndex(index);
  else
    builtIn().index = index;
}

void ResetCommandLine() {
  cmdlinelist = CommandLineList{};
  builtIn() = BuiltInList{};
  playHook() = nullptr;
}

const std::vector<std::string>& CommandLineSongs() { return builtIn().songs; }
int32_t CommandLineSongIndex() { return builtIn().index; }

void SetPlayListEntryHook(std::function<void(int32_t)> hook) { playHook() = std::move(hook); }

}  // namespace kvt
