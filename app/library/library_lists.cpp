/*
 * Rebuilds the lists of juke files, courses and skins from the data folder, and scans the user's
 * search folders into juke files. The searches share library.FoundFiles, and the song list serves
 * as working space: it is cleared, filled and then copied to the list it was built for. SongCount
 * is the index of the last entry, not a number of entries, so one entry gives 0 and a negative
 * value means none. A folder scan ends by rebuilding the juke list, so that new files show up in
 * it.
 */
#include "app/library/library_lists.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "app/library/list_files.h"
#include "app/library/list_store.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numfmt.h"
#include "engine/course.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace kvt {

namespace {

constexpr uint64_t kMaxTextFileBytes = 16ull << 20;

std::string dataFolder() { return DataFolder() + "/"; }

// Outside text split into lines at CR LF, a bare LF or a bare CR; cut at
// its first NUL first. A missing file gives no lines.
std::vector<std::string> readTextLines(const std::string& path, bool& read) {
  std::vector<std::string> lines;
  std::string bytes;
  FileReadStatus st = ReadRegularFile(path, bytes, kMaxTextFileBytes);
  // Lets callers tell an unreadable file from an empty one, as both give no lines.
  read = st == FileReadStatus::Ok;
  if (!read) {
    if (st != FileReadStatus::Missing) DebugLog("not read: " + path + " (" + FileReadStatusText(st) + ")");
    return lines;
  }
  std::string text = DecodeExternalText(bytes);
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t e = text.find_first_of("\r\n", pos);
    // The last line needs no line end, and a line end at the very end adds no empty line.
    if (e == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, e - pos));
    // CR LF is skipped as one line end, so a blank line between two such ends gives exactly one
    // empty line.
    pos = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// Only blanks are trimmed; tabs stay. A text of nothing but blanks becomes empty.
std::string trimBlanks(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Changes ASCII letters only and keeps the length, so a position in the result fits the original
// text too.
std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Every "<CURRENTDIR>", in any letter case, replaced by the program folder.
std::string replaceCurrentDir(const std::string& line) {
  static const std::string kTag = "<CURRENTDIR>";
  // The tag is searched in the upper-case copy, while the text is taken from the line itself and
  // keeps its letters.
  const std::string up = upperAscii(line);
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t at = up.find(kTag, pos);
    if (at == std::string::npos) break;
    out.append(line, pos, at - pos);
    out += AppPath;
    // Goes on behind the tag in the source line, so the inserted folder is never searched itself.
    pos = at + kTag.size();
  }
  out.append(line, pos, std::string::npos);
  return out;
}

// The name of a list or course file: without folder and extension.
std::string listTitle(const std::string& file) {
  std::string name = GetFileName(file);
  // Cuts at the last dot only: a.b.kbl gives a.b.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// An entry standing for a list or course file, with the fields a header
// scan of such a (binary) file leaves.
void addFileEntry(const std::string& file) {
  // An empty list at -1 goes to 0, and the list is then sized to one entry. The max treats lower
  // values as empty too.
  library.SongCount = std::max(library.SongCount, -1) + 1;
  library.SongList.resize(static_cast<size_t>(library.SongCount) + 1);
  // The two flag lists run parallel to SongList and must grow with it.
  library.SongCleared.resize(library.SongList.size(), false);
  library.SongHasRecord.resize(library.SongList.size(), false);
  SongRecord& e = library.SongList.back();
  e = SongRecord{};
  e.Player = 1;
  e.PlayLevel = 3;
  e.Rank = 2;
  e.Title = listTitle(file);
  e.Path = file;
  ShowListProgress();
}

void resetSearch() {
  library.FoundCount = 0;
  library.FoundFiles.clear();
}

}  // namespace

std::string SearchFolderFilePath() { return dataFolder() + "kvt_searchdir.txt"; }

void UpdateJukeList() {
  DebugLog("[UpdateJukeList]", 1);
  ClearList();
  resetSearch();
  SearchFolderTree(dataFolder() + "jukelist/", "*.kbl", 1);
  // A copy, so the loop does not depend on the shared search result while entries are added.
  const std::vector<std::string> found = library.FoundFiles;
  for (const std::string& f : found) addFileEntry(f);
  library.JukeCount = library.SongCount;
  library.JukeList = library.SongList;
  DebugLog(std::to_string(library.JukeCount) + " juke(s) has detected.", -1);
}

void UpdateCourseList() {
  DebugLog("[UpdateCourseList]", 1);
  ClearList();
  resetSearch();
  SearchFolderTree(dataFolder() + "courselist/", "*.kcl", 1);
  // Entry 0 is the row for a new course, so the course files found start at index 1.
  library.SongCount = 0;
  library.SongList.assign(1, SongRecord{});
  library.SongList[0].Title = "[MAKE NEW COURSE]";
  library.SongList[0].PlayLevel = 0;
  library.SongCleared.assign(1, false);
  library.SongHasRecord.assign(1, false);
  const std::vector<std::string> found = library.FoundFiles;
  for (const std::string& f : found) {
    addFileEntry(f);
    // Loads into the global course, from which level and length are taken at once, before the next
    // file overwrites them. The level replaces the default set by addFileEntry.
    LoadCourseFile(f, true);
    SongRecord& e = library.SongList.back();
    e.PlayLevel = course.CourseInfo.Level;
    e.Length = course.CourseInfo.TotalLength;
  }
  // With the extra row at index 0, the last index is also the number of course files.
  library.CourseCount = library.SongCount;
  library.CourseList = library.SongList;
  DebugLog(std::to_string(library.SongCount) + " course(s) has detected.", -1);
  // The loop used the global course as scratch space; its songs are dropped so that the last file
  // read is not left as the current course.
  course.CourseInfo.NumSongs = 0;
  course.CourseSongs.clear();
}

void UpdateSkinList() {
  DebugLog("[UpdateSkinList]", 1);
  resetSearch();
  SearchFolderTree(dataFolder(), "*.brd", 0);
  // With no skin file found the old list stays.
  if (!library.FoundFiles.empty()) {
    library.SkinList.assign(library.FoundFiles.size(), SkinEntry{});
    for (size_t i = 0; i < library.FoundFiles.size(); ++i) {
      SkinEntry& s = library.SkinList[i];
      s.Path = library.FoundFiles[i];
      // Styles[0] means that no style is named. It holds until a #SKINSTYLE line names 1P, 2P or
      // DP, which set entries 1 to 3.
      s.Styles[0] = true;
      s.Styles[1] = s.Styles[2] = s.Styles[3] = false;
      bool read = false;
      for (const std::string& raw : readTextLines(s.Path, read)) {
        std::string line = raw;
        size_t cmt = line.find("//");
        if (cmt != std::string::npos) line.resize(cmt);
        // The whole line goes to upper case so that keywords match in any letter case; a title
        // taken from it is therefore in capitals as well.
        line = upperAscii(trimBlanks(line));
        if (line.rfind("#SKINSTYLE", 0) == 0) {
          // The keyword has 10 characters and a separator follows, so the value starts at the
          // 12th. A value of 1P,DP sets entries 1 and 3 and clears entry 0.
          const std::string rest = Mid(line, 12);
          bool any = false;
          if (rest.find("1P") != std::string::npos) s.Styles[1] = any = true;
          if (rest.find("2P") != std::string::npos) s.Styles[2] = any = true;
          if (rest.find("DP") != std::string::npos) s.Styles[3] = any = true;
          if (any) s.Styles[0] = false;
        } else if (line.rfind("#TITLE", 0) == 0) {
          s.Title = trimBlanks(Mid(line, 8));
        }
      }
      if (!read) DebugLog("skin file not read: " + s.Path);
      // Also covers a skin file that could not be read: it stays in the list under its file name.
      if (s.Title.empty()) s.Title = "(" + GetFileName(s.Path) + ")";
    }
  }
  DebugLog(std::to_string(library.FoundCount) + " skins(s) has detected.", -1);
}

bool MakeBMSListFile(bool noDepthLimit) {
  DebugLog(std::string("[MakeBMSListFile] depth limit:") + BoolText(noDepthLimit), 1);
  bool read = false;
  const std::vector<std::string> lines = readTextLines(SearchFolderFilePath(), read);
  if (!read) DebugLog("no search-folder file: " + SearchFolderFilePath());
  // Folders sharing a last name share a list file; it holds the charts of
  // all of them, so none is lost.
  std::map<std::string, std::vector<SongRecord>> byName;
  for (const std::string& raw : lines) {
    std::string line = replaceCurrentDir(raw);
    size_t cmt = line.find("//");
    if (cmt != std::string::npos) line.resize(cmt);
    line = trimBlanks(line);
    size_t hash = line.find('#');
    // A line that starts with # becomes empty here and is skipped, which is how a disabled folder
    // is left out of the scan.
    if (hash != std::string::npos) line = trimBlanks(std::string_view(line).substr(0, hash));
    if (line.empty()) continue;
    DebugLog("seeking " + line, 1);
    std::replace(line.begin(), line.end(), '\\', '/');
    // Dropped so that the last part of the path is the folder's name. A lone / is kept and turned
    // away further down.
    if (line.size() > 1 && line.back() == '/') line.pop_back();
    // Cleared for each folder, so one that is not found counts as empty and does not pass on the
    // charts of the folder before.
    ClearList();
    const std::string folder = ResolvePath(line);
    if (folder.empty()) DebugLog("folder not found: " + line);
    else ScanFolderToList(folder);
    DebugLog("founds: " + std::to_string(library.SongCount), -1);
    // No charts, so no list file is written, and one already there stays.
    if (library.SongCount < 0) continue;
    const std::string name = GetFileName(line);
    if (name.empty() || name == "/") {
      DebugLog("no list name for folder " + line);
      continue;
    }
    std::vector<SongRecord>& all = byName[name];
    // Example: two folders named pop with 3 and 2 charts. The file is first written with 3 and
    // then again with all 5, SongCount being 4. The joined list goes back into library because
    // SaveListFile is given only a path.
    if (!all.empty()) {
      all.insert(all.end(), library.SongList.begin(), library.SongList.end());
      library.SongList = all;
      library.SongCount = static_cast<int32_t>(library.SongList.size()) - 1;
    } else {
      all = library.SongList;
    }
    SaveListFile(dataFolder() + "jukelist/" + name + ".kbl", true);
  }
  UpdateJukeList();
  // UpdateJukeList has refilled the song list with juke files, so this asks whether any list file
  // exists. One from an earlier scan is enough, even if this scan found no charts.
  if (library.SongCount < 0) {
    LibraryMessageBox("stop", "No BMSs",
                      "BMSファイルが見つかりません。「BMS再検索」で検索フォルダを追加してBMS検索をしてください。");
    return false;
  }
  DebugLog("complete.", -1);
  SetMenuCaption("Scan complete.");
  return true;
}

SearchFolderList LoadSearchFolderFile(const std::string& path) {
  SearchFolderList out;
  bool read = false;
  for (const std::string& line : readTextLines(path, read)) {
    if (line.empty()) continue;
    // Tested before the folder cases, which would otherwise take a comment for an enabled folder.
    if (line.rfind("//", 0) == 0) out.Comments.push_back(line);
    else if (line[0] == '#') out.Folders.push_back({line.substr(1), false});
    else out.Folders.push_back({line, true});
  }
  return out;
}

// Comments are gathered at the top, wherever they stood in the file read. The blank line after
// them is skipped on reading, and a disabled folder gets back the # that LoadSearchFolderFile
// removed.
bool SaveSearchFolderFile(const std::string& path, const SearchFolderList& list) {
  std::string text;
  for (const std::string& c : list.Comments) text += c + "\r\n";
  text += "\r\n";
  for (const SearchFolder& f : list.Folders) text += (f.Enabled ? "" : "#") + f.Path + "\r\n";
  const bool ok = WriteFileAtomic(path, EncodeRecordString(text));
  if (!ok) DebugLog("search-folder file not written: " + path);
  return ok;
}

}  // namespace kvt
