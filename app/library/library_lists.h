// The lists of the library besides the current song list: the jukebox
// lists of _kvtfiles/jukelist, the courses of _kvtfiles/courselist and the
// skins of _kvtfiles; and the jukebox list files themselves, one per search
// folder of _kvtfiles/kvt_searchdir.txt.
//
// The search-folder file: one folder per line. A line starting with "//"
// is a comment; one starting with a single "/" is an absolute folder; one
// starting with "#" is a folder switched off; "<CURRENTDIR>" (any case)
// stands for the program folder, and "//" starts a trailing comment.
#pragma once
#include <string>
#include <vector>

namespace kvt {

// AppPath/_kvtfiles/kvt_searchdir.txt
std::string SearchFolderFilePath();

// Rebuild their list from the data folder. UpdateJukeList leaves the list
// of jukebox lists as the current list, UpdateCourseList the course list.
void UpdateJukeList();
void UpdateCourseList();
void UpdateSkinList();

// Scans every search folder and writes its jukebox list file, then
// rebuilds the list of jukebox lists. False (after a message) when no
// jukebox list file exists afterwards. noDepthLimit is only logged; the
// depth follows library.DeepSearch.
bool MakeBMSListFile(bool noDepthLimit);

// The search-folder file as the start-up menu sees it: the comment lines
// in their order, and the folders with their on/off state.
struct SearchFolder {
  std::string Path;
  bool Enabled = true;
};
struct SearchFolderList {
  std::vector<std::string> Comments;
  std::vector<SearchFolder> Folders;
};
// A missing file gives empty lists.
SearchFolderList LoadSearchFolderFile(const std::string& path);
// Rewrites the file whole: the comments, an empty line, then one line per
// folder ("#" before one that is switched off), each ending in CR LF.
// False when it could not be written; the old file is then left whole.
bool SaveSearchFolderFile(const std::string& path, const SearchFolderList& list);

}  // namespace kvt
