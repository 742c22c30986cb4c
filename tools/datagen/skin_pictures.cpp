#include "tools/datagen/datagen.h"

namespace kvt::datagen {
void GenerateSkinPictures(const std::string&) {}
}  // namespace kvt::datagen
