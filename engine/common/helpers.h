// Small path, number and text helpers every subsystem uses. Paths use '/'
// as the separator wherever the originals used a backslash.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace kvt {

// True when path names a regular file whose size can be read (following
// links); a missing file, a folder, a bad or an empty path give false.
bool FileExists(const std::string& path);
// The text up to and with the last '/'; "" when there is none.
std::string GetParentPath(const std::string& path);
// The text after the last '/'; the whole text when there is none.
std::string GetFileName(const std::string& path);
// The file name's part after its last '.', upper-cased (ASCII letters);
// a name without '.' gives the whole name upper-cased.
std::string GetUpperExtension(const std::string& path);
// path with '/' appended unless it already ends in one ("" gives "/").
std::string AddBackslash(const std::string& path);
// Creates every missing folder along path, level by level; a level that
// cannot be made is skipped and the next is tried. A relative path is
// taken from the current folder.
void MakeFolderPath(const std::string& path);

// The folder chooser of the menu's add-folder button: "" when cancelled or
// when there is nothing to choose with, else the folder with a trailing
// '/'. The title defaults to "フォルダの選択".
std::string BrowseFolder(intptr_t ownerWindow, const std::string& title);
// The window toolkit installs the dialog here; without one (headless, or
// before the toolkit is up) BrowseFolder returns "".
using FolderChooser = std::function<std::string(intptr_t ownerWindow, const std::string& title)>;
void SetFolderChooser(FolderChooser chooser);

// "mm:ss" (minutes at least two digits) of a length in milliseconds.
std::string FormatMinSec(int32_t ms);
// "st", "nd", "rd" or "th" by n mod 10.
std::string OrdinalSuffix(int16_t n);
// Available and total physical memory in kilobytes, "#.0" each, as
// "avail / total"; "" when the system does not tell.
std::string GetMemoryStatusText();
inline int16_t MinInt(int16_t a, int16_t b) { return a < b ? a : b; }
inline int16_t MaxInt(int16_t a, int16_t b) { return a > b ? a : b; }
inline int32_t MinLong(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t MaxLong(int32_t a, int32_t b) { return a > b ? a : b; }
inline float ClampNonNegative(float x) { return x >= 0 ? x : 0; }

}  // namespace kvt
