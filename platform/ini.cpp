/*
 * Holds an INI file as a list of lines, each with its own line ending, so that whatever is not
 * edited is written back byte for byte. Parse splits the bytes, Get and Set find a section and
 * scan its lines up to the next header, and Text joins the lines again for Save. The profile
 * functions that take a file name read it afresh on every call, so no document is kept between
 * calls; the writer saves only after LoadForUpdate agreed.
 */
#include "platform/ini.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/text.h"

namespace kvt {
namespace {

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return std::string_view();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The name of a section header line, or false when the line is not one.
bool headerName(std::string_view line, std::string_view& name) {
  std::string_view t = trim(line);
  if (t.empty() || t[0] != '[') return false;
  t.remove_prefix(1);
  // A missing closing bracket is tolerated: "[ Main" and "[ Main ] x" both name the section
  // "Main".
  size_t close = t.find(']');
  name = trim(close == std::string_view::npos ? t : t.substr(0, close));
  return true;
}

// Key and raw value of a key line, or false.
bool keyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  // The first equals sign splits the line, so "a=b=c" is key "a" with value "b=c". An empty key,
  // as in "=5", makes it no key line.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(line.substr(0, eq));
  value = trim(line.substr(eq + 1));
  return !key.empty();
}

// Longest prefix of at most n bytes that does not split a character: by
// UTF-8 when the whole text is UTF-8, else by CP932 lead and trail bytes.
size_t characterCut(std::string_view s, size_t n) {
  if (s.size() <= n) return s.size();
  size_t cut = 0;
  // Whole characters are stepped over until the next one would end past n. Three 3-byte characters
  // cut at 7 give 6 bytes. The loop ends because the text is known to be longer than n.
  if (IsValidUtf8(s)) {
    while (true) {
      size_t next = NextCharOffset(s, cut);
      if (next > n) return cut;
      cut = next;
    }
  }
  while (cut < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[cut]);
    size_t len = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    if (cut + len > n) return cut;
    cut += len;
  }
  return cut;
}

}  // namespace

void IniDocument::Parse(std::string_view bytes) {
  lines_.clear();
  size_t b = 0;
  while (b < bytes.size()) {
    size_t e = bytes.find_first_of("\r\n", b);
    Line l;
    if (e == std::string_view::npos) {
      l.text = std::string(bytes.substr(b));
      b = bytes.size();
    } else {
      l.text = std::string(bytes.substr(b, e - b));
      size_t endLen = (bytes[e] == '\r' && e + 1 < bytes.size() && bytes[e + 1] == '\n') ? 2 : 1;
      l.end = std::string(bytes.substr(e, endLen));
      b = e + endLen;
    }
    lines_.push_back(std::move(l));
  }
}

FileReadStatus IniDocument::Load(const std::string& path) {
  lines_.clear();
  std::string bytes;
  const FileReadStatus st = ReadRegularFile(path, bytes);
  if (st == FileReadStatus::Ok) Parse(bytes);
  return st;
}

bool IniDocument::LoadForUpdate(const std::string& path) {
  const FileReadStatus st = Load(path);
  if (st == FileReadStatus::Ok) return true;
  if (st != FileReadStatus::Missing) return false;
  // "Missing" also covers open failures such as too many open files; only
  // a path with nothing there may be written from scratch.
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link counts as something there and the
  // update is refused.
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

std::string IniDocument::Text() const {
  std::string out;
  for (const Line& l : lines_) out += l.text + l.end;
  return out;
}

bool IniDocument::Save(const std::string& path) const { return WriteFileAtomic(path, Text()); }

long IniDocument::findSection(std::string_view section) const {
  std::string_view want = trim(section);
  for (size_t i = 0; i < lines_.size(); i++) {
    std::string_view name;
    if (headerName(lines_[i].text, name) && sameName(name, want)) return static_cast<long>(i);
  }
  return -1;
}

bool IniDocument::Get(std::string_view section, std::string_view key, std::string& value) const {
  long s = findSection(section);
  if (s < 0) return false;
  std::string_view want = trim(key);
  for (size_t i = static_cast<size_t>(s) + 1; i < lines_.size(); i++) {
    std::string_view name, k, v;
    if (headerName(lines_[i].text, name)) break;
    if (!keyLine(lines_[i].text, k, v) || !sameName(k, want)) continue;
    // At least two characters are needed, or a lone quote would match itself as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    value = std::string(v);
    return true;
  }
  return false;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  std::string line = std::string(trim(key)) + "=" + v;
  // A last line without an ending would run together with the text added after it, so it gets one
  // first.
  auto endLast = [&] {
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = "\r\n";
  };
  long s = findSection(section);
  if (s < 0) {
    endLast();
    lines_.push_back({"[" + std::string(trim(section)) + "]", "\r\n"});
    lines_.push_back({line, "\r\n"});
    return;
  }
  std::string_view want = trim(key);
  // Tracks where a new key belongs. With the header at 0, a key at 1, a blank line at 2 and the
  // next header at 3, it ends as 1 and the new line goes in at 2. In an empty section it stays on
  // the header.
  size_t lastContent = static_cast<size_t>(s);
  size_t i = static_cast<size_t>(s) + 1;
  for (; i < lines_.size(); i++) {
    std::string_view name, k, val;
    if (headerName(lines_[i].text, name)) break;
    if (keyLine(lines_[i].text, k, val) && sameName(k, want)) {
      lines_[i].text = line;
      return;
    }
    if (!trim(lines_[i].text).empty()) lastContent = i;
  }
  // After the section's last non-blank line, so that blank lines before
  // the next section stay where they are.
  size_t at = lastContent + 1;
  if (lines_[lastContent].end.empty()) lines_[lastContent].end = "\r\n";
  lines_.insert(lines_.begin() + static_cast<long>(at), Line{line, "\r\n"});
}

std::string GetProfileString(const IniDocument& doc, std::string_view section, std::string_view key,
                             std::string_view def, size_t size) {
  std::string value;
  if (!doc.Get(section, key, value)) return std::string(def);
  // One byte is set aside as for a terminator: a size of 128 leaves 127 bytes, and sizes 0 and 1
  // both give an empty string.
  value.resize(characterCut(value, size ? size - 1 : 0));
  return value;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& file, size_t size) {
  IniDocument doc;
  // The status can be ignored, as a failed load leaves the document empty and the lookup then
  // gives the default.
  doc.Load(file);
  return GetProfileString(doc, section, key, def, size);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& file) {
  IniDocument doc;
  // A file that is there but cannot be read is not written over, so its
  // other sections are not lost.
  if (!doc.LoadForUpdate(file)) return false;
  doc.Set(section, key, value);
  return doc.Save(file);
}

}  // namespace kvt
