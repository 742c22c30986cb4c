/*
 * Reads the /proc/self/exe link once, during static initialization; if that fails, AppPath becomes
 * "." and paths follow the current folder.
 */
#include <filesystem>
#include <system_error>

#include "engine/common/app_path.h"

namespace kvt {
namespace {
std::string exeDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return p.parent_path().string();
}
}  // namespace
std::string AppPath = exeDir();

std::string DataFolder() { return AppPath + "/_kvtfiles"; }
}  // namespace kvt
