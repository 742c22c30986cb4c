/*
 * Splits and builds '/' paths by plain text search, and asks the system about files, folders and
 * memory. The folder picker goes through one stored callback, which SetFolderChooser replaces and
 * BrowseFolder calls. Failures come back as false or an empty string, except in MakeFolderPath,
 * which reports nothing, so its callers must check the folder themselves.
 */
#include "engine/common/helpers.h"

#include <sys/stat.h>
#include <sys/sysinfo.h>

#include <cstdio>

#include "engine/common/numfmt.h"
#include "platform/file_io.h"

namespace kvt {

bool FileExists(const std::string& path) {
  // c_str() ends at the first NUL, so without this test stat would look at a different, shorter
  // path.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string GetParentPath(const std::string& path) {
  size_t p = path.rfind('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string GetFileName(const std::string& path) {
  size_t p = path.rfind('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string GetUpperExtension(const std::string& path) {
  // The folder part goes first, so that a dot in it does not count: "a.b/c" gives "C", not "B/C".
  std::string name = GetFileName(path);
  size_t d = name.rfind('.');
  std::string ext = d == std::string::npos ? name : name.substr(d + 1);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

std::string AddBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

void MakeFolderPath(const std::string& path) {
  if (path.find('\0') != std::string::npos) return;
  std::string built = !path.empty() && path[0] == '/' ? "/" : "";
  size_t i = 0;
  while (i < path.size()) {
    size_t e = path.find('/', i);
    if (e == std::string::npos) e = path.size();
    // Empty pieces from doubled or trailing slashes are skipped: "/a//b" makes "/a", then "/a/b".
    if (e > i) {
      if (!built.empty() && built.back() != '/') built += '/';
      built.append(path, i, e - i);
      struct stat st {};
      if (::stat(built.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) ::mkdir(built.c_str(), 0755);
    }
    i = e + 1;
  }
}

namespace {
FolderChooser& chooser() {
  // A local static exists from its first use, so a chooser can be installed even during static
  // initialization.
  static FolderChooser c;
  return c;
}
}  // namespace

void SetFolderChooser(FolderChooser c) { chooser() = std::move(c); }

std::string BrowseFolder(intptr_t ownerWindow, const std::string& title) {
  if (!chooser()) return std::string();
  std::string chosen = chooser()(ownerWindow, title.empty() ? std::string("フォルダの選択") : title);
  size_t nul = chosen.find('\0');
  if (nul != std::string::npos) chosen.resize(nul);
  // A cancelled choice must leave before AddBackslash, which would turn "" into "/", the root
  // folder.
  if (chosen.empty()) return chosen;
  return AddBackslash(chosen);
}

std::string FormatMinSec(int32_t ms) {
  // Minutes are not carried into hours: 3725000 ms gives 62 and 5, shown as "62:05".
  int32_t m = ms / 60000, s = (ms % 60000) / 1000;
  return Format(m, "00") + ":" + Format(s, "00");
}

std::string OrdinalSuffix(int16_t n) {
  switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

std::string GetMemoryStatusText() {
  // MemAvailable is what a new program could still get; older kernels lack
  // it and then sysinfo's free memory stands in.
  double availKb = -1, totalKb = -1;
  std::string meminfo;
  if (ReadRegularFile("/proc/meminfo", meminfo, 1 << 20) == FileReadStatus::Ok) {
    for (size_t at = 0; at < meminfo.size();) {
      size_t end = meminfo.find('\n', at);
      if (end == std::string::npos) end = meminfo.size();
      const std::string line = meminfo.substr(at, end - at);
      at = end + 1;
      unsigned long long v = 0;
      if (std::sscanf(line.c_str(), "MemTotal: %llu kB", &v) == 1) totalKb = static_cast<double>(v);
      if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &v) == 1) availKb = static_cast<double>(v);
    }
  }
  // Each figure falls back on its own, so a total from meminfo can stand beside free memory from
  // sysinfo. The latter counts in units of mem_unit bytes, hence the division by 1024 to
  // kilobytes.
  if (availKb < 0 || totalKb < 0) {
    struct sysinfo si {};
    if (::sysinfo(&si) != 0) return std::string();
    double unit = si.mem_unit ? si.mem_unit : 1;
    if (availKb < 0) availKb = static_cast<double>(si.freeram) * unit / 1024.0;
    if (totalKb < 0) totalKb = static_cast<double>(si.totalram) * unit / 1024.0;
  }
  return Format(availKb, "#.0") + " / " + Format(totalKb, "#.0");
}

}  // namespace kvt
