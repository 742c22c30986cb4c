#include "screen/skin.h"

namespace kvt {
SkinTables skin;
// Without the skin reader a load changes nothing.
void loadSkin(const std::string&, int32_t) {}
}  // namespace kvt
