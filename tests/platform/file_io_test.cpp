// The one whole-file reader: only regular files, never a block, and why a
// read failed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/fixtures.h"
#include "tests/support/hostile.h"

using namespace kvt;

TEST(ReadRegularFile, RefusesWhatIsNoRegularFileAndSaysWhy) {
  const std::string dir = test::MakeTempDir("fileio");
  test::WriteFile(dir + "/plain.txt", "hello");
  test::FifoGuard fifo(dir + "/fifo.txt");
  ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.txt").c_str()), 0);
  // Reading this process's memory file from offset 0 fails in the read
  // itself (the first page is never mapped): an I/O error even for root.
  ASSERT_EQ(::symlink("/proc/self/mem", (dir + "/mem.txt").c_str()), 0);
  struct Case {
    std::string path;
    FileReadStatus want;
  } cases[] = {
      {dir + "/plain.txt", FileReadStatus::Ok},
      {dir + "/missing.txt", FileReadStatus::Missing},
      {"", FileReadStatus::Missing},
      {dir, FileReadStatus::NotRegular},
      {fifo.path(), FileReadStatus::NotRegular},
      {dir + "/zero.txt", FileReadStatus::NotRegular},
      {dir + "/mem.txt", FileReadStatus::IoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out = "old";
    EXPECT_EQ(ReadRegularFile(c.path, out), c.want) << FileReadStatusText(ReadRegularFile(c.path, out));
    EXPECT_EQ(out, c.want == FileReadStatus::Ok ? "hello" : "");
    int fd = 7;
    uint64_t size = 9;
    const FileReadStatus opened = OpenRegularFile(c.path, fd, size);
    if (c.want == FileReadStatus::Ok || c.want == FileReadStatus::IoError) {
      EXPECT_EQ(opened, FileReadStatus::Ok);
      EXPECT_GE(fd, 0);
      if (fd >= 0) ::close(fd);
    } else {
      EXPECT_EQ(opened, c.want);
      EXPECT_EQ(fd, -1);
    }
  }
  EXPECT_FALSE(fifo.Stop()) << "a reader blocked on the FIFO";
  std::string out;
  EXPECT_EQ(ReadRegularFile(dir + "/plain.txt", out, 4), FileReadStatus::TooLarge);
  EXPECT_EQ(out, "");

  // Root reads every file, so a file without read permission only tells
  // for other users.
  if (::geteuid() != 0) {
    test::WriteFile(dir + "/locked.txt", "x");
    ::chmod((dir + "/locked.txt").c_str(), 0);
    EXPECT_EQ(ReadRegularFile(dir + "/locked.txt", out), FileReadStatus::Unreadable);
  }
}
