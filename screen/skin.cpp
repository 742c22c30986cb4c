#include "screen/skin.h"

namespace kvt {
SkinTables skin;
// Until the skin reader lands the tables stay as they are.
void loadSkin(const std::string&) {}
}  // namespace kvt
