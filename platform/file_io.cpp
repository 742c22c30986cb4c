/*
 * Reads files whole into a string and replaces them whole through a temporary file and a rename.
 * Reading starts with OpenRegularFile, which settles on the open descriptor that the path is a
 * regular file, and then fills the buffer up to the caller's limit. Writing puts the bytes in a
 * sibling file, syncs and closes it, and renames it over the target last, so the old content stays
 * until then. The test hook is shared by all writes and is consulted just before the rename.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>

namespace kvt {

namespace {

AtomicWriteHook g_atomicHook = nullptr;

// Short writes are carried on from where they stopped, and a signal before any byte was written
// just repeats the call.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The name keeps the full path in front, so the temporary file lands in the target's own folder
// and the rename stays within one file system. "a.ini" becomes "a.ini.tmp" plus eight hex digits.
std::string TempNameFor(const std::string& path) {
  static std::mt19937_64 gen{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tmp%08llx",
                static_cast<unsigned long long>(gen() & 0xffffffffu));
  return path + suffix;
}

}  // namespace

const char* FileReadStatusText(FileReadStatus s) {
  switch (s) {
    case FileReadStatus::Ok: return "ok";
    case FileReadStatus::Missing: return "missing";
    case FileReadStatus::NotRegular: return "not a regular file";
    case FileReadStatus::Unreadable: return "no permission to read";
    case FileReadStatus::TooLarge: return "too large";
    case FileReadStatus::IoError: return "read error";
  }
  return "?";
}

FileReadStatus OpenRegularFile(const std::string& path, int& fd, uint64_t& size) {
  fd = -1;
  size = 0;
  // c_str() would end at an embedded NUL and open a different, shorter path.
  if (path.empty() || path.find('\0') != std::string::npos) return FileReadStatus::Missing;
  // O_NONBLOCK so that opening a FIFO returns at once; it is refused below.
  int f = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (f < 0) {
    if (errno == EACCES || errno == EPERM) return FileReadStatus::Unreadable;
    if (errno == EISDIR) return FileReadStatus::NotRegular;
    if (errno == EIO) return FileReadStatus::IoError;
    return FileReadStatus::Missing;
  }
  struct stat st {};
  if (::fstat(f, &st) != 0) {
    ::close(f);
    return FileReadStatus::IoError;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(f);
    return FileReadStatus::NotRegular;
  }
  fd = f;
  size = static_cast<uint64_t>(st.st_size);
  return FileReadStatus::Ok;
}

FileReadStatus ReadRegularFile(const std::string& path, std::string& out, uint64_t maxBytes) {
  out.clear();
  int fd = -1;
  uint64_t size = 0;
  FileReadStatus opened = OpenRegularFile(path, fd, size);
  if (opened != FileReadStatus::Ok) return opened;
  if (size > maxBytes) {
    ::close(fd);
    return FileReadStatus::TooLarge;
  }
  // A size the memory cannot hold is a file too large, not an exception.
  auto resize = [&out](size_t n) {
    try {
      out.resize(n);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  if (!resize(static_cast<size_t>(size))) {
    ::close(fd);
    out.clear();
    return FileReadStatus::TooLarge;
  }
  size_t have = 0;
  FileReadStatus result = FileReadStatus::Ok;
  for (;;) {
    if (have == out.size()) {
      // At the size fstat gave: a small read tells the end from a file that
      // grew since (or a /proc file, which says 0), without growing first.
      char probe[4096];
      // Room is what the limit still allows. With a limit of 10 and 10 bytes read, room is 0 and a
      // single byte is asked for: getting one proves the file too large, getting none proves it
      // ended exactly at the limit.
      const uint64_t room = out.size() < maxBytes ? maxBytes - out.size() : 0;
      ssize_t r = ::read(fd, probe, room ? static_cast<size_t>(std::min<uint64_t>(sizeof probe, room)) : 1);
      if (r < 0) {
        if (errno == EINTR) continue;
        result = FileReadStatus::IoError;
        break;
      }
      if (r == 0) break;
      if (room == 0 || !resize(have + static_cast<size_t>(r))) {
        result = FileReadStatus::TooLarge;
        break;
      }
      std::memcpy(out.data() + have, probe, static_cast<size_t>(r));
      have += static_cast<size_t>(r);
      continue;
    }
    ssize_t r = ::read(fd, out.data() + have, out.size() - have);
    if (r < 0) {
      if (errno == EINTR) continue;
      result = FileReadStatus::IoError;
      break;
    }
    if (r == 0) break;
    have += static_cast<size_t>(r);
  }
  ::close(fd);
  if (result != FileReadStatus::Ok) {
    out.clear();
    return result;
  }
  // The file may have shrunk since fstat, so the buffer is cut to the bytes that arrived.
  out.resize(have);
  return FileReadStatus::Ok;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t RegularFileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  std::string tmp = TempNameFor(path);
  // O_EXCL refuses a name that already exists, so another file is never truncated or shared by
  // accident.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Keep the old file's permission bits where there is one.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && ::fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released even after a failed
  // write or sync.
  ok = (::close(fd) == 0) && ok;
  if (ok && g_atomicHook) ok = g_atomicHook(tmp);
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool OverwriteFileAtomic(const std::string& path, std::string_view bytes) {
  std::string old;
  if (ReadRegularFile(path, old) == FileReadStatus::Ok && old.size() > bytes.size()) {
    std::string merged(bytes);
    // With "abcdef" on disk and "XY" to write, the tail from offset 2 is added and the file
    // becomes "XYcdef".
    merged.append(old, bytes.size(), std::string::npos);
    return WriteFileAtomic(path, merged);
  }
  return WriteFileAtomic(path, bytes);
}

void SetAtomicWriteHookForTest(AtomicWriteHook hook) { g_atomicHook = hook; }

}  // namespace kvt
