#include "tools/datagen/datagen.h"

namespace kvt::datagen {
void GenerateSelectPictures(const std::string&) {}
}  // namespace kvt::datagen
