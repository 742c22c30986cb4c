#include "app/library/list_store.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "media/display.h"
#include "platform/paths.h"

namespace kvt {

LibraryState library;

namespace {
MenuCaptionHook& captionHook() {
  static MenuCaptionHook h;
  return h;
}
LibraryMessageHook& messageHook() {
  static LibraryMessageHook h;
  return h;
}

// The flag arrays always hold one entry per list entry, whatever the last
// caller did to the list.
void keepFlagsInStep() {
  size_t n = library.SongList.size();
  library.SongCleared.resize(n, false);
  library.SongHasRecord.resize(n, false);
}

struct FolderEntry {
  std::string name;
  unsigned char type;  // DT_ type of readdir; DT_UNKNOWN where the file system does not tell
};

// The entries of dir (ending in '/') but "." and "..", sorted by name so
// that results are stable; false when the folder cannot be read.
bool readFolder(const std::string& dir, std::vector<FolderEntry>& out) {
  out.clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
    out.push_back({e->d_name, e->d_type});
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

// Whether an entry is a regular file (a link to one counts).
bool isRegularEntry(const std::string& dir, const FolderEntry& e) {
  if (e.type == DT_REG) return true;
  if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::stat((dir + e.name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether a search enters the entry as a subfolder. Names starting with
// "." are never entered. With followLinks false a symbolic link to a
// folder is not, so a deep search cannot run round a link loop.
bool isSubfolderEntry(const std::string& dir, const FolderEntry& e, bool followLinks) {
  if (e.name[0] == '.') return false;
  if (e.type == DT_DIR) return true;
  if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
  struct stat st {};
  const std::string full = dir + e.name;
  const int rc = followLinks ? ::stat(full.c_str(), &st) : ::lstat(full.c_str(), &st);
  return rc == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> splitPatterns(const std::string& patterns) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t semi = patterns.find(';', start);
    if (semi == std::string::npos) semi = patterns.size();
    if (semi > start) out.push_back(patterns.substr(start, semi - start));
    start = semi + 1;
  }
  return out;
}

// Appends to FoundFiles the regular files of the folder listing that fit
// each pattern in turn: a folder or a device named like a chart is none.
void addMatchingFiles(const std::string& dir, const std::vector<FolderEntry>& entries, const std::string& patterns) {
  for (const std::string& pattern : splitPatterns(patterns)) {
    for (const FolderEntry& e : entries) {
      if (!MatchesPattern(e.name, pattern) || !isRegularEntry(dir, e)) continue;
      library.FoundFiles.push_back(dir + e.name);
      library.FoundCount += 1;
    }
  }
  SetMenuCaption("Seaching " + std::to_string(library.FoundCount) + "... " + dir);
}
}  // namespace

void ResetLibrary() { library = LibraryState{}; }

void SetMenuCaptionHook(MenuCaptionHook hook) { captionHook() = std::move(hook); }

void SetMenuCaption(const std::string& caption) {
  library.MenuCaption = caption;
  if (captionHook()) captionHook()(caption);
}

void SetLibraryMessageHook(LibraryMessageHook hook) { messageHook() = std::move(hook); }

void LibraryMessageBox(const std::string& icon, const std::string& title, const std::string& text) {
  if (messageHook()) {
    messageHook()(icon, title, text);
    return;
  }
  DebugLog("[MessageBox] " + title + ": " + text);
}

void ClearList() {
  library.SongCount = -1;
  library.ListTotalTime = 0;
  library.SongIndex = 0;
  library.CurrentListName.clear();
  library.SongList.clear();
  library.SongCleared.clear();
  library.SongHasRecord.clear();
  ShowListProgress();
}

void AddSong(const std::string& path) {
  library.SongCount += 1;
  if (library.SongCount < 0) library.SongCount = 0;
  library.SongList.resize(static_cast<size_t>(library.SongCount) + 1);
  keepFlagsInStep();
  library.SongList.back() = SongRecord{};
  library.SongCleared.back() = false;
  library.SongHasRecord.back() = false;
  // The scan leaves the entry empty for a path that names no file.
  ScanChartHeader(path, library.SongCount);
  library.ListTotalTime += library.SongList.back().Length;
  ShowListProgress();
}

void ScanFolderToList(const std::string& folder) {
  library.FoundCount = 0;
  library.FoundFiles.clear();
  SearchFolderTree(folder, "*.bms;*.bme", 1);
  // AddSong leaves FoundFiles alone; a copy keeps this loop safe anyway.
  const std::vector<std::string> found = library.FoundFiles;
  for (const std::string& f : found) AddSong(f);
}

void SearchFolderTree(const std::string& folder, const std::string& patterns, int32_t recurse) {
  const std::string dir = AddBackslash(folder);
  if (library.SearchDepth >= 2 && !library.DeepSearch) return;
  if (library.SearchDepth == 0) library.VisitedFolders.clear();
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (library.SearchDepth == 0) DebugLog("folder not found: " + folder);
    return;
  }
  // A folder reached twice (a link or a bind mount back into the tree) is
  // searched only the first time.
  auto id = std::make_pair(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
  if (!library.VisitedFolders.insert(id).second) {
    DebugLog("folder already searched: " + dir);
    return;
  }
  library.SearchDepth += 1;
  const bool entersSubfolders = recurse != 0 && !(library.SearchDepth >= 2 && !library.DeepSearch);
  std::vector<FolderEntry> entries;
  readFolder(dir, entries);
  std::vector<std::string> subfolders;
  if (entersSubfolders) {
    for (const FolderEntry& e : entries)
      if (isSubfolderEntry(dir, e, !library.DeepSearch)) subfolders.push_back(e.name);
  }
  addMatchingFiles(dir, entries, patterns);
  if (!entersSubfolders) {
    library.SearchDepth -= 1;
    return;
  }
  for (const std::string& name : subfolders) SearchFolderTree(dir + name + "/", patterns, recurse);
  library.SearchDepth -= 1;
}

void SearchFilesInFolder(const std::string& folder, const std::string& patterns) {
  const std::string dir = AddBackslash(folder);
  std::vector<FolderEntry> entries;
  readFolder(dir, entries);
  addMatchingFiles(dir, entries, patterns);
}

std::string ListTimeText(int64_t totalMs) {
  int64_t s = totalMs / 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>((s % 3600) / 60), static_cast<long long>(s % 60));
  return buf;
}

void ShowListProgress() {
  std::string time = ListTimeText(library.ListTotalTime);
  if (display.BackBuffer) return;
  SetMenuCaption("Adding..." + std::to_string(library.FoundCount) + " files of " +
                 std::to_string(static_cast<int64_t>(library.SongCount) + 1) + "files / " + time);
}

}  // namespace kvt
