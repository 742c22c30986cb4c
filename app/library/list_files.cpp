#include "app/library/list_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/library/list_store.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/record_files.h"
#include "engine/course.h"
#include "platform/file_io.h"
#include "platform/text.h"

namespace kvt {

namespace {

// Larger files are refused: the records of a bigger list would not fit in
// memory sensibly (a list of 100,000 charts takes about 15 MB).
constexpr uint64_t kMaxListBytes = 32ull << 20;
// A course holds at most 255 records of at most 6 strings of 64 KiB each.
constexpr uint64_t kMaxCourseBytes = 128ull << 20;

const char kListSignature[] = "kvt_juke";
const char kCourseSignature[] = "kvtcourse2";
const char kOldCourseSignature[] = "kvt_course";

// Reads records and headers from a file that may end anywhere: a string
// running past the end is cut at the end, fields past the end are empty or
// 0, and short() tells that the end came too soon.
class CutReader {
 public:
  CutReader(std::string_view data, size_t pos) : d_(data), pos_(std::min(pos, data.size())), short_(pos > data.size()) {}

  int32_t I32() {
    if (d_.size() - pos_ < 4) return cut(), 0;
    const auto* p = reinterpret_cast<const unsigned char*>(d_.data()) + pos_;
    pos_ += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  uint8_t U8() {
    if (d_.size() - pos_ < 1) return cut(), 0;
    return static_cast<uint8_t>(d_[pos_++]);
  }
  float F32() {
    int32_t i = I32();
    float f;
    std::memcpy(&f, &i, 4);
    return f;
  }
  std::string Str() {
    if (d_.size() - pos_ < 2) return cut(), std::string();
    const auto* p = reinterpret_cast<const unsigned char*>(d_.data()) + pos_;
    size_t n = static_cast<size_t>(p[0] | (p[1] << 8));
    pos_ += 2;
    if (n > d_.size() - pos_) {
      n = d_.size() - pos_;
      short_ = true;
    }
    std::string_view raw = d_.substr(pos_, n);
    pos_ += n;
    return DecodeExternalText(raw);
  }
  void Song(SongRecord& r) {
    r.Title = Str();
    r.Artist = Str();
    r.Genre = Str();
    r.BPM = F32();
    r.Player = I32();
    r.PlayLevel = I32();
    r.MidiFile = Str();
    r.Rank = I32();
    r.VolWav = I32();
    r.Total = I32();
    r.Length = I32();
    r.StageFile = Str();
    r.WavCount = I32();
    r.BmpCount = I32();
    r.Path = Str();
  }
  CourseHeader Course() {
    CourseHeader h;
    h.Level = U8();
    h.NumSongs = U8();
    h.Reserved = I32();
    h.TotalLength = I32();
    return h;
  }
  bool isShort() const { return short_; }

 private:
  void cut() {
    pos_ = d_.size();
    short_ = true;
  }
  std::string_view d_;
  size_t pos_;
  bool short_;
};

// The most records a file of size bytes can hold from offset at on.
size_t recordsThatFit(size_t size, size_t at) {
  return size < at ? 0 : (size - at) / SONG_RECORD_FIXED_BYTES;
}

// Reads up to wanted records from offset at; the count is bounded by what
// the file can hold. shortRead is set when fewer were there than wanted or
// a record was cut.
std::vector<SongRecord> readRecords(std::string_view bytes, size_t at, int64_t wanted, bool& shortRead) {
  std::vector<SongRecord> out;
  if (wanted < 0) wanted = 0;
  const size_t fit = recordsThatFit(bytes.size(), at);
  size_t n = static_cast<size_t>(wanted);
  if (static_cast<uint64_t>(wanted) > fit) {
    n = fit;
    shortRead = true;
  }
  out.resize(n);
  CutReader r(bytes, at);
  for (SongRecord& rec : out) r.Song(rec);
  if (r.isShort()) shortRead = true;
  return out;
}

std::string courseSignature() {
  std::string s = kCourseSignature;
  s.resize(24, ' ');
  return s;
}

// The current form of a course as file bytes.
std::string courseBytes(const CourseHeader& info, const std::vector<SongRecord>& songs) {
  std::string out = courseSignature();
  ByteWriter w(out);
  WriteCourseHeader(w, info);
  for (const SongRecord& s : songs) WriteSongRecord(w, s);
  return out;
}

// The course of an old-form file: stars 5, its five songs (fewer when the
// file holds fewer) and their total length.
void oldCourse(std::string_view bytes, CourseHeader& info, std::vector<SongRecord>& songs) {
  bool shortRead = false;
  songs = readRecords(bytes, LIST_HEADER_BYTES, 5, shortRead);
  if (shortRead) DebugLog("old course file holds " + std::to_string(songs.size()) + " of 5 songs");
  int64_t total = 0;
  for (const SongRecord& s : songs) total += s.Length;
  info = CourseHeader{};
  info.Level = 5;
  info.NumSongs = static_cast<uint8_t>(songs.size());
  info.Reserved = 0;
  info.TotalLength = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

bool isOldCourse(std::string_view bytes) {
  return bytes.size() >= 10 && bytes.compare(0, 10, kOldCourseSignature) == 0;
}

// Converts old-form bytes: fills the course and returns the new bytes.
std::string convertOld(std::string_view bytes) {
  oldCourse(bytes, course.CourseInfo, course.CourseSongs);
  return courseBytes(course.CourseInfo, course.CourseSongs);
}

}  // namespace

void LoadListFile(const std::string& path, bool quiet) {
  if (!FileExists(path)) {
    if (!quiet) LibraryMessageBox("exclamation", "error", "listfile " + path + "is not exist.");
    return;
  }
  ClearList();
  bool failed = false;
  std::string bytes;
  FileReadStatus st = ReadRegularFile(path, bytes, kMaxListBytes);
  if (st != FileReadStatus::Ok) {
    DebugLog("list file not read: " + path + " (" + FileReadStatusText(st) + ")");
    failed = true;
  } else if (bytes.size() < LIST_HEADER_BYTES) {
    DebugLog("list file too short: " + path);
    failed = true;
  } else {
    CutReader head(bytes, 20);
    const int32_t last = head.I32();
    if (last < -1) {
      DebugLog("list file count " + std::to_string(last) + " is not a count: " + path);
      failed = true;
    }
    bool shortRead = false;
    std::vector<SongRecord> songs =
        readRecords(bytes, LIST_HEADER_BYTES, static_cast<int64_t>(last) + 1, shortRead);
    if (shortRead) {
      DebugLog("list file holds " + std::to_string(songs.size()) + " of " +
               std::to_string(static_cast<int64_t>(last) + 1) + " records: " + path);
      failed = true;
    }
    library.SongList = std::move(songs);
    library.SongCount = static_cast<int32_t>(library.SongList.size()) - 1;
    library.SongCleared.assign(library.SongList.size(), false);
    library.SongHasRecord.assign(library.SongList.size(), false);
    for (const SongRecord& s : library.SongList) library.ListTotalTime += s.Length;
  }
  if (failed && !quiet) LibraryMessageBox("stop", "error", "an error occured in list loading process!");
  library.CurrentListName = path;
  ShowListProgress();
}

bool SaveListFile(const std::string& path, bool quiet) {
  std::string bytes(kListSignature);
  bytes.resize(20, '\0');
  bytes[19] = 1;
  ByteWriter w(bytes);
  const size_t n = std::min(library.SongList.size(), static_cast<size_t>(std::max(library.SongCount + 1, 0)));
  w.I32(static_cast<int32_t>(n) - 1);
  for (size_t i = 0; i < n; ++i) WriteSongRecord(w, library.SongList[i]);
  const bool ok = OverwriteFileAtomic(path, bytes);
  if (!ok) {
    DebugLog("list file not written: " + path);
    if (!quiet) LibraryMessageBox("stop", "error", "an error occured in list saving process!");
  }
  library.CurrentListName = path;
  ShowListProgress();
  return ok;
}

void LoadCourseFile(const std::string& path, bool headerOnly) {
  if (!headerOnly) DebugLog("[CourseLoad] " + GetFileName(path));
  if (!FileExists(path)) return;
  std::string bytes;
  FileReadStatus st = ReadRegularFile(path, bytes, kMaxCourseBytes);
  if (st != FileReadStatus::Ok) {
    DebugLog("course file not read: " + path + " (" + FileReadStatusText(st) + ")");
    return;
  }
  if (isOldCourse(bytes)) {
    // The load goes on from the converted form even when the rewrite fails.
    std::string converted = convertOld(bytes);
    if (!OverwriteFileAtomic(path, converted)) DebugLog("old course file not converted: " + path);
    bytes = std::move(converted);
  }
  CutReader head(bytes, LIST_HEADER_BYTES);
  course.CourseInfo = head.Course();
  if (head.isShort()) DebugLog("course file too short: " + path);
  if (headerOnly) return;
  bool shortRead = false;
  course.CourseSongs = readRecords(bytes, COURSE_RECORDS_AT, course.CourseInfo.NumSongs, shortRead);
  if (shortRead) {
    // The header then counts what is really there.
    DebugLog("course file holds " + std::to_string(course.CourseSongs.size()) + " of " +
             std::to_string(course.CourseInfo.NumSongs) + " songs: " + path);
    course.CourseInfo.NumSongs = static_cast<uint8_t>(course.CourseSongs.size());
  }
  DebugLog("course loaded.");
}

bool ConvertOldCourseFile(const std::string& path) {
  std::string bytes;
  FileReadStatus st = ReadRegularFile(path, bytes, kMaxCourseBytes);
  if (st != FileReadStatus::Ok) {
    DebugLog("old course file not read: " + path + " (" + FileReadStatusText(st) + ")");
    return false;
  }
  if (!OverwriteFileAtomic(path, convertOld(bytes))) {
    DebugLog("old course file not converted: " + path);
    return false;
  }
  return true;
}

bool SaveCourseFile(const std::string& path) {
  const bool ok = OverwriteFileAtomic(path, courseBytes(course.CourseInfo, course.CourseSongs));
  if (!ok) DebugLog("course file not written: " + path);
  return ok;
}

}  // namespace kvt
