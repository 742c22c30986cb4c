/*
 * Adds text to the end of a log file and removes such a file through plain POSIX calls, reporting
 * a failure as false plus the errno text.
 */
#include "platform/file_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvt {

bool AppendToFile(const std::string& path, std::string_view bytes, std::string* errorText) {
  auto fail = [&](int err) {
    if (errorText) *errorText = std::strerror(err);
    return false;
  };
  // Non-blocking, so that a FIFO of that name cannot hold the program up.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return fail(errno);
  struct stat st {};
  // The type is asked of the open descriptor rather than the path, so the answer holds for the
  // very file written below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(EINVAL);
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  // write may take fewer bytes than asked, so each round goes on from the first unwritten one.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(err);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return fail(errno);
  return true;
}

bool DeleteFile(const std::string& path, std::string* errorText) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (errorText) *errorText = std::strerror(errno);
  return false;
}

}  // namespace kvt
