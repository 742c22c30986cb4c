// Whole-file reading and writing. Every reader of the program goes through
// ReadRegularFile, so only regular files are ever opened: a FIFO, a device
// or a folder named by a chart or a setting reads as missing instead of
// blocking. Every writer goes through WriteFileAtomic, so a crash, a kill or
// a full disk never leaves a half-written file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kvt {

enum class FileReadStatus {
  Ok,
  Missing,     // no such file, or a path that cannot name one
  NotRegular,  // a folder, FIFO, socket or device
  Unreadable,  // no permission to read
  TooLarge,    // larger than the caller's limit
  IoError,     // the read itself failed
};

// A short English reason for a log line ("missing", "not a regular file", ...).
const char* FileReadStatusText(FileReadStatus s);

// Reads the whole file into out (cleared first, and left empty on any
// failure). maxBytes bounds what the caller is willing to hold.
FileReadStatus ReadRegularFile(const std::string& path, std::string& out,
                               uint64_t maxBytes = UINT64_MAX);

// Opens a regular file for reading in pieces (a sound's samples read
// straight into their buffer): what ReadRegularFile would refuse is refused
// the same way. On Ok, fd is the open descriptor (the caller closes it) and
// size the file's size; otherwise fd is -1.
FileReadStatus OpenRegularFile(const std::string& path, int& fd, uint64_t& size);

// True when path names a regular file (following links).
bool IsRegularFile(const std::string& path);

// Size of a regular file, or -1 when path is not one.
int64_t RegularFileSize(const std::string& path);

// Replaces path whole with bytes: written to a temporary file in the same
// folder, flushed, then renamed over path. On failure the old file is left
// as it was, the temporary file is removed, and false is returned.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// Like WriteFileAtomic, but bytes of the old file past the new content are
// kept, as a write from byte 0 into an existing file without truncation
// leaves them. Only the replacement is atomic.
bool OverwriteFileAtomic(const std::string& path, std::string_view bytes);

// Test hook: called between writing the temporary file and renaming it;
// returning false makes the write fail there, as a kill would leave it.
using AtomicWriteHook = bool (*)(const std::string& tempPath);
void SetAtomicWriteHookForTest(AtomicWriteHook hook);

}  // namespace kvt
