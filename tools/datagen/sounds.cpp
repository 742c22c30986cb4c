#include "tools/datagen/datagen.h"

namespace kvt::datagen {
void GenerateSystemSounds(const std::string&) {}
}  // namespace kvt::datagen
