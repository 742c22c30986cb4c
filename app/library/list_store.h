// The song library's state: the current song list the select screens show,
// the folder search that fills it, and the lists of jukebox lists, courses
// and skins. All of it lives in one struct so that a test can reset it.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/records.h"

namespace kvt {

struct LibraryState {
  // The current song list: SongList holds SongCount + 1 entries (SongCount
  // -1 when empty); the two flag arrays run beside it, one entry each.
  std::vector<SongRecord> SongList;
  int32_t SongCount = -1;
  int32_t SongIndex = 0;
  std::vector<bool> SongCleared;
  std::vector<bool> SongHasRecord;
  int64_t ListTotalTime = 0;  // ms, the sum of the entries' Length
  std::string CurrentListName;

  // The folder search.
  std::vector<std::string> FoundFiles;
  int32_t FoundCount = 0;
  int16_t SearchDepth = 0;
  bool DeepSearch = false;
  // Folders (device, inode) the search running now has entered, so that
  // no folder is searched twice.
  std::set<std::pair<uint64_t, uint64_t>> VisitedFolders;

  // The list of jukebox lists, the course list (entry 0 makes a new
  // course) and the skin list; JukeCount and CourseCount are last indices.
  std::vector<SongRecord> JukeList;
  int32_t JukeCount = -1;
  std::vector<SongRecord> CourseList;
  int32_t CourseCount = -1;
  std::vector<SkinEntry> SkinList;

  // The start-up menu window's caption as the library last set it.
  std::string MenuCaption;
};
extern LibraryState library;

// Puts the whole library state back to its start.
void ResetLibrary();

// The start-up menu window shows the scan's progress in its caption; the
// menu installs this. The caption text is kept in library.MenuCaption too.
using MenuCaptionHook = std::function<void(const std::string& caption)>;
void SetMenuCaptionHook(MenuCaptionHook hook);
void SetMenuCaption(const std::string& caption);

// Message boxes of the library (icon "exclamation", "stop"). Until the
// window toolkit installs one, a message box is written to the debug log.
using LibraryMessageHook =
    std::function<void(const std::string& icon, const std::string& title, const std::string& text)>;
void SetLibraryMessageHook(LibraryMessageHook hook);
void LibraryMessageBox(const std::string& icon, const std::string& title, const std::string& text);

// Empties the current list and its name, puts the cursor at 0.
void ClearList();
// Appends the chart at path (scanned when the file exists; an entry of
// empty fields otherwise).
void AddSong(const std::string& path);
// Fills library.SongList[index] from the chart's header lines.
void ScanChartHeader(const std::string& path, int32_t index);
// Adds every *.bms and *.bme chart found under folder to the current list.
void ScanFolderToList(const std::string& folder);
// Adds to FoundFiles every file of folder (and, with recurse, of its
// subfolders as deep as DeepSearch allows) that fits one of the
// ';'-separated patterns.
void SearchFolderTree(const std::string& folder, const std::string& patterns, int32_t recurse);
// The same for one folder only.
void SearchFilesInFolder(const std::string& folder, const std::string& patterns);
// Shows the list's total time and the scan's progress.
void ShowListProgress();
// "hh:mm:ss" of a total time in milliseconds (hours at least two digits).
std::string ListTimeText(int64_t totalMs);

}  // namespace kvt
