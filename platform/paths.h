// Finding the files that charts and record files name.
//
// Names written on other systems differ from the disk in three ways: '\' as
// the separator, letter case, and names stored as raw CP932 bytes (archives
// unpacked without conversion) where the chart holds the decoded text, or
// the other way round. Every loader goes through ResolvePath.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// The real path of the file or folder that path names, or "" when there is
// none. Every '\' is taken as '/'; a path that exists as written is
// returned at once (with '/' separators); otherwise each segment is matched
// in its folder without regard to ASCII letter case, by text: a segment and
// an entry name match when the text they decode to as outside text is the
// same, or, for one that is valid UTF-8 with non-ASCII bytes, the text its
// bytes give as CP932. So a decoded chart name finds a file stored as raw
// CP932 bytes, and a raw name finds a file whose name was converted.
// Among several matches the entry whose name
// sorts first wins, so the result is stable. A relative path is taken from
// the current folder and comes back relative; empty segments and a trailing
// '/' are dropped.
std::string ResolvePath(const std::string& path);

// Whether a name fits a pattern of '*' (any run of characters) and '?'
// (one character), without regard to ASCII letter case ("*.bms" fits
// "SONG.BMS").
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Names (not paths) of the regular files in folder (links to files count)
// that fit pattern, sorted by name; empty when the folder cannot be read.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern);

}  // namespace kvt
