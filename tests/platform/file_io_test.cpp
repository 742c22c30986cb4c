#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/hostile.h"

using namespace kvt;
namespace fs = std::filesystem;

namespace {

// The names in a folder, to see that no temporary file is left behind.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

bool failBeforeRename(const std::string&) { return false; }

std::string g_seenTemp;
bool recordTemp(const std::string& tmp) {
  g_seenTemp = tmp;
  return true;
}

class FileIo : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override { dir = test::MakeTempDir("file_io"); }
  void TearDown() override { SetAtomicWriteHookForTest(nullptr); }
};

}  // namespace

TEST_F(FileIo, ReadsRegularFilesWholeAndRefusesEverythingElse) {
  const std::string bytes = std::string("a\0b\r\n", 5) + std::string(200000, 'x');
  const std::string file = test::WriteFile(dir + "/f.bin", bytes);
  const std::string empty = test::WriteFile(dir + "/empty", "");
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string folder = dir + "/folder";
  fs::create_directories(folder);
  const std::string toFile = dir + "/link";
  fs::create_symlink(file, toFile);

  struct Case {
    std::string path;
    FileReadStatus status;
    std::string bytes;
  };
  const Case cases[] = {
      {file, FileReadStatus::Ok, bytes},
      {toFile, FileReadStatus::Ok, bytes},  // a link to a regular file is followed
      {empty, FileReadStatus::Ok, ""},
      {fifo, FileReadStatus::NotRegular, ""},  // and opening it must not block
      {folder, FileReadStatus::NotRegular, ""},
      {"/dev/null", FileReadStatus::NotRegular, ""},
      {"/dev/zero", FileReadStatus::NotRegular, ""},  // would never end
      {dir + "/none", FileReadStatus::Missing, ""},
      {file + "/below", FileReadStatus::Missing, ""},
      {"", FileReadStatus::Missing, ""},
      {std::string("f\0.bin", 6), FileReadStatus::Missing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out = "left over";
    EXPECT_EQ(ReadRegularFile(c.path, out), c.status) << FileReadStatusText(ReadRegularFile(c.path, out));
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(IsRegularFile(c.path), c.status == FileReadStatus::Ok);
    EXPECT_EQ(RegularFileSize(c.path), c.status == FileReadStatus::Ok ? static_cast<int64_t>(c.bytes.size()) : -1);
  }
}

TEST_F(FileIo, ALimitRefusesLargerFiles) {
  const std::string file = test::WriteFile(dir + "/f", std::string(1000, 'y'));
  std::string out;
  EXPECT_EQ(ReadRegularFile(file, out, 999), FileReadStatus::TooLarge);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ReadRegularFile(file, out, 1000), FileReadStatus::Ok);
  EXPECT_EQ(out.size(), 1000u);
}

// What ReadRegularFile says of the file to a user without rights to it.
// Root reads whatever the permission bits say, so as root the read runs in
// a child process that has given up root first.
// False when root cannot give up its rights here.
bool ReadAsOtherUser(const std::string& path, std::string& out, FileReadStatus& result) {
  if (::geteuid() != 0) return result = ReadRegularFile(path, out), true;
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    std::string bytes;
    FileReadStatus st = ReadRegularFile(path, bytes);
    ::_exit(static_cast<int>(st) + (bytes.empty() ? 0 : 50));
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return false;
  const int code = WEXITSTATUS(status);
  if (code >= 100) return false;
  if (code >= 50) out = "(bytes)";
  result = static_cast<FileReadStatus>(code % 50);
  return true;
}

TEST_F(FileIo, AFileWithoutReadPermissionIsUnreadable) {
  const std::string file = test::WriteFile(dir + "/secret", "x");
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  std::string out;
  FileReadStatus st = FileReadStatus::Ok;
  if (!ReadAsOtherUser(file, out, st)) GTEST_SKIP() << "root here cannot switch to another user";
  EXPECT_EQ(st, FileReadStatus::Unreadable);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_TRUE(ReadAsOtherUser(file, out, st));
  EXPECT_EQ(st, FileReadStatus::Ok);
}

TEST_F(FileIo, AWriteReplacesTheFileWholeThroughATemporaryFileBesideIt) {
  const std::string file = dir + "/settings.ini";
  EXPECT_TRUE(WriteFileAtomic(file, "first version, rather long"));
  EXPECT_EQ(test::ReadFile(file), "first version, rather long");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);

  SetAtomicWriteHookForTest(recordTemp);
  EXPECT_TRUE(WriteFileAtomic(file, "second"));
  EXPECT_EQ(test::ReadFile(file), "second");  // truncated to the new content
  EXPECT_EQ(fs::path(g_seenTemp).parent_path(), fs::path(dir));  // same folder, so the rename is atomic
  EXPECT_EQ(Names(dir), std::vector<std::string>{"settings.ini"});
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the old file's permissions are kept

  EXPECT_TRUE(WriteFileAtomic(file, ""));
  EXPECT_EQ(test::ReadFile(file), "");
}

TEST_F(FileIo, AnOverwriteKeepsTheOldTailPastTheNewContent) {
  const std::string file = test::WriteFile(dir + "/list.txt", "0123456789");
  EXPECT_TRUE(OverwriteFileAtomic(file, "abc"));
  EXPECT_EQ(test::ReadFile(file), "abc3456789");
  EXPECT_TRUE(OverwriteFileAtomic(file, "ABCDEFGHIJKLM"));
  EXPECT_EQ(test::ReadFile(file), "ABCDEFGHIJKLM");
  const std::string fresh = dir + "/fresh.txt";
  EXPECT_TRUE(OverwriteFileAtomic(fresh, "new"));
  EXPECT_EQ(test::ReadFile(fresh), "new");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"fresh.txt", "list.txt"}));
}

TEST_F(FileIo, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string file = test::WriteFile(dir + "/score.dat", "old bytes");
  // Interrupted between writing the temporary file and renaming it.
  SetAtomicWriteHookForTest(failBeforeRename);
  EXPECT_FALSE(WriteFileAtomic(file, "new bytes that never land"));
  EXPECT_FALSE(OverwriteFileAtomic(file, "x"));
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(test::ReadFile(file), "old bytes");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"score.dat"});

  // Paths that cannot be written: a missing folder, a folder in the way.
  EXPECT_FALSE(WriteFileAtomic(dir + "/no/such/folder/f", "x"));
  EXPECT_FALSE(WriteFileAtomic("", "x"));
  fs::create_directories(dir + "/taken/inside");
  EXPECT_FALSE(WriteFileAtomic(dir + "/taken", "x"));
  EXPECT_TRUE(fs::is_directory(dir + "/taken/inside"));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"score.dat", "taken"}));

  // A folder this process may not write to (permissions do not bind root).
  if (::geteuid() != 0) {
    const std::string ro = dir + "/ro";
    fs::create_directories(ro);
    const std::string kept = test::WriteFile(ro + "/f", "kept");
    ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
    EXPECT_FALSE(WriteFileAtomic(kept, "lost"));
    ::chmod(ro.c_str(), 0755);
    EXPECT_EQ(test::ReadFile(kept), "kept");
    EXPECT_EQ(Names(ro), std::vector<std::string>{"f"});
  }
}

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
