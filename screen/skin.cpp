#include "screen/skin.h"

namespace kvt {
SkinTables skin;
}  // namespace kvt
