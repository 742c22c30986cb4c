#include "tools/datagen/datagen.h"

namespace kvt::datagen {
void GenerateDemoSongs(const std::string&) {}
}  // namespace kvt::datagen
