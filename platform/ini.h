// Profile (INI) files with the semantics of the Windows profile functions:
// section and key names match without regard to ASCII case; a write
// replaces one key's line in place and keeps every other line (comments,
// other sections, unknown keys) as it was; a new key goes after the last
// line of its section, a new section to the end of the file; a missing
// file, section or key reads as the default.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace kvt {

class IniDocument {
 public:
  // Reads the file (a regular file only); anything but Ok leaves the
  // document empty.
  FileReadStatus Load(const std::string& path);
  // Reads the file for a rewrite: true when it was read, or when there is
  // nothing at the path that a rewrite could lose (a folder, a FIFO or a
  // file this process cannot read is never written over).
  bool LoadForUpdate(const std::string& path);
  void Parse(std::string_view bytes);
  // Replaces the file whole with the document (through a temporary file,
  // so an interrupted save leaves the old file as it was); false when that
  // fails.
  bool Save(const std::string& path) const;
  std::string Text() const;

  // The value of the first key of that name in the first section of that
  // name: blanks and tabs at both ends removed, then one pair of enclosing
  // quotes ("..." or '...'). False when there is no such key.
  bool Get(std::string_view section, std::string_view key, std::string& value) const;
  // Sets key=value. CR and LF in the value become blanks, so that a value
  // can never add lines.
  void Set(std::string_view section, std::string_view key, std::string_view value);

 private:
  struct Line {
    std::string text;
    std::string end;  // "\r\n", "\n", "\r" or "" for a last line without one
  };
  // Index of the section's header line, or -1.
  long findSection(std::string_view section) const;
  std::vector<Line> lines_;
};

// The value of the key, cut to at most size - 1 bytes (never inside a
// character), or def, whole, when the file, the section or the key is
// missing. (The default is the caller's own text, such as a path under the
// program folder, and cutting it would only break it.) Bytes come back as
// they are in the file.
// The same lookup in a document already read (for a reader of many keys).
std::string GetProfileString(const IniDocument& doc, std::string_view section, std::string_view key,
                             std::string_view def, size_t size = 128);
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& file, size_t size = 128);
// Writes key=value into the file (created if missing). False when the file
// could not be written, or is there but could not be read (a folder, a
// FIFO, no permission: its other lines would be lost); the file is then
// left as it was.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& file);

}  // namespace kvt
