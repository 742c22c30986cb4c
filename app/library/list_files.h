// List files (*.kbl jukebox lists, *.KPL play lists) and course files
// (*.kcl). A list file is a 20-byte header ("kvt_juke", zeros, byte 19 = 1),
// the 32-bit last index and the song records; a course file is
// "kvtcourse2" padded with blanks to 24 bytes, the 10-byte course header
// and its song records. The old course form ("kvt_course", five records
// from byte 24, no header) is converted when it is first loaded.
//
// Counts inside a file are never trusted beyond what the file can hold.
// Files are written whole to a temporary file and renamed over the old one;
// bytes of the old file past the new content are kept.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

constexpr size_t LIST_HEADER_BYTES = 24;    // header and last index
constexpr size_t COURSE_RECORDS_AT = 34;    // 24-byte signature and the course header

// Replaces the current song list with the file's records. A missing file
// changes nothing. Messages only when quiet is false.
void LoadListFile(const std::string& path, bool quiet);
// Writes the current song list; false when the file could not be written.
bool SaveListFile(const std::string& path, bool quiet);
// Fills course.CourseInfo and, unless headerOnly, course.CourseSongs.
void LoadCourseFile(const std::string& path, bool headerOnly);
// Writes course.CourseInfo and every entry of course.CourseSongs.
bool SaveCourseFile(const std::string& path);
// Rewrites an old-form course file in the current form and leaves the
// course it holds in course.CourseInfo and course.CourseSongs.
bool ConvertOldCourseFile(const std::string& path);

}  // namespace kvt
