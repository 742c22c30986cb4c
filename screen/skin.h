// The skin tables read from a skin file.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

struct SkinTables {
  // Characters of the skin's title area.
  int32_t TitleScrollChars = 0;
};
extern SkinTables skin;

// Reads a skin file into the tables.
void loadSkin(const std::string& path);

}  // namespace kvt
