#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace kvt {
namespace {

std::string foldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// A name is compared by its text, never by raw bytes (a CP932 trail byte
// may look like an ASCII letter): the text it decodes to as outside text,
// and, for a name that happens to be valid UTF-8, also the text its bytes
// give as CP932. Both keys are case folded; the second is "" when it is the
// same as the first.
struct Keys {
  std::string text, cp932;
};
Keys keysOf(std::string_view name) {
  Keys k;
  k.text = foldCase(DecodeExternalText(name));
  if (!IsValidUtf8(name)) return k;
  bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    std::string alt = foldCase(DecodeCP932(name));
    if (alt != k.text) k.cp932 = std::move(alt);
  }
  return k;
}
bool keysMatch(const Keys& a, const Keys& b) {
  if (a.text == b.text) return true;
  if (!a.cp932.empty() && (a.cp932 == b.text || a.cp932 == b.cp932)) return true;
  return !b.cp932.empty() && b.cp932 == a.text;
}

struct Entry {
  std::string name;
  Keys keys;
};

// The last few folders listed, so that a chart naming hundreds of files in
// one folder with the wrong case lists that folder once. A folder whose
// modification time or identity changed is listed again.
struct Listing {
  std::string dir;
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime {};
  std::vector<Entry> entries;
};
struct ListingCache {
  std::array<Listing, 4> slots;
  size_t next = 0;
};

const std::vector<Entry>* listFolder(const std::string& dir) {
  thread_local ListingCache cache;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  for (Listing& l : cache.slots) {
    if (l.dir == dir && l.dev == st.st_dev && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec &&
        l.mtime.tv_nsec == st.st_mtim.tv_nsec)
      return &l.entries;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return nullptr;
  Listing& l = cache.slots[cache.next];
  cache.next = (cache.next + 1) % cache.slots.size();
  l.dir = dir;
  l.dev = st.st_dev;
  l.ino = st.st_ino;
  l.mtime = st.st_mtim;
  l.entries.clear();
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    Entry en;
    en.keys = keysOf(name);
    en.name = std::move(name);
    l.entries.push_back(std::move(en));
  }
  ::closedir(d);
  std::sort(l.entries.begin(), l.entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return &l.entries;
}

std::string join(const std::string& base, const std::string& seg) {
  if (base.empty()) return seg;
  if (base.back() == '/') return base + seg;
  return base + "/" + seg;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::string();
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::vector<std::string> segs;
  for (size_t i = 0; i <= p.size();) {
    size_t e = p.find('/', i);
    if (e == std::string::npos) e = p.size();
    if (e > i) segs.push_back(p.substr(i, e - i));
    i = e + 1;
  }
  std::string built = p[0] == '/' ? "/" : "";
  std::string whole = built;
  for (const std::string& s : segs) whole = join(whole, s);
  if (segs.empty()) return whole;
  if (exists(whole)) return whole;

  for (const std::string& seg : segs) {
    std::string direct = join(built, seg);
    if (seg == "." || seg == ".." || exists(direct)) {
      built = direct;
      continue;
    }
    const std::vector<Entry>* entries = listFolder(built.empty() ? std::string(".") : built);
    if (!entries) return std::string();
    Keys want = keysOf(seg);
    const Entry* hit = nullptr;
    for (const Entry& en : *entries) {
      if (keysMatch(want, en.keys)) {
        hit = &en;
        break;
      }
    }
    if (!hit) return std::string();
    built = join(built, hit->name);
  }
  return built;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Greedy match with one backtrack point for the last '*': linear enough
  // for file names.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      p++;
      n = NextCharOffset(name, n);
    } else if (p < pattern.size() && lower(pattern[p]) == lower(name[n])) {
      p++;
      n++;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = starN = NextCharOffset(name, starN);
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') p++;
  return p == pattern.size();
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern) {
  std::vector<std::string> out;
  if (folder.find('\0') != std::string::npos) return out;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchesPattern(name, pattern)) continue;
    struct stat st {};
    if (::stat(join(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kvt
