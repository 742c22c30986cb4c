#include "tests/support/fixtures.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace kvt::test {

std::string SharedDir() {
  std::error_code ec;
  fs::path p = fs::path(KVT_SHARED_DIR);
  if (fs::is_directory(p, ec)) return fs::canonical(p, ec).string();
  return std::string();
}

std::string SharedChartsDir() {
  std::string s = SharedDir();
  if (s.empty()) return s;
  std::error_code ec;
  fs::path p = fs::path(s) / "testdata" / "charts";
  return fs::is_directory(p, ec) ? p.string() : std::string();
}

namespace {
struct TempRoot {
  fs::path root;
  TempRoot() {
    root = fs::temp_directory_path() / ("kvt_test_" + std::to_string(::getpid()));
    fs::create_directories(root);
  }
  ~TempRoot() {
    std::error_code ec;
    if (!std::getenv("KVT_KEEP_TEMP")) fs::remove_all(root, ec);
  }
};
TempRoot& tempRoot() {
  static TempRoot r;
  return r;
}
}  // namespace

std::string MakeTempDir(const std::string& tag) {
  static std::atomic<int> n{0};
  fs::path p = tempRoot().root / (tag + "_" + std::to_string(n++));
  fs::create_directories(p);
  return p.string();
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace kvt::test
