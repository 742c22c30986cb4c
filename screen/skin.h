// The skin tables read from a skin file.
#pragma once
#include <cstdint>

namespace kvt {

struct SkinTables {
  // Characters of the skin's title area.
  int32_t TitleScrollChars = 0;
};
extern SkinTables skin;

}  // namespace kvt
