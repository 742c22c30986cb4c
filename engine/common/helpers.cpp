#include "engine/common/helpers.h"

#include <sys/stat.h>

#include <cctype>

namespace kvt {

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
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
  std::string name = GetFileName(path);
  size_t d = name.rfind('.');
  std::string ext = d == std::string::npos ? name : name.substr(d + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

std::string AddBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

void MakeFolderPath(const std::string& path) {
  std::string built;
  size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    built = "";
    i = 1;
  }
  while (i <= path.size()) {
    size_t e = path.find('/', i);
    if (e == std::string::npos) e = path.size();
    std::string seg = path.substr(i, e - i);
    if (!seg.empty()) {
      built += "/" + seg;
      if (built.size() > 1 && path[0] != '/' && built[0] == '/') built.erase(0, 1);
      struct stat st {};
      if (::stat(built.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) ::mkdir(built.c_str(), 0755);
      if (path[0] != '/') built = built;  // relative paths stay relative
    }
    i = e + 1;
  }
}

std::string FormatMinSec(int32_t ms) {
  int32_t m = ms / 60000, s = (ms % 60000) / 1000;
  std::string ms_ = std::to_string(m);
  if (ms_.size() < 2) ms_ = std::string(2 - ms_.size(), '0') + ms_;
  std::string ss = std::to_string(s);
  if (ss.size() < 2) ss = std::string(2 - ss.size(), '0') + ss;
  return ms_ + ":" + ss;
}

std::string OrdinalSuffix(int16_t n) {
  switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

std::string GetMemoryStatusText() { return std::string(); }

}  // namespace kvt
