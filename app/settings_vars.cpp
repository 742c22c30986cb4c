#include "app/settings.h"

namespace kvt {
Settings settings;
ReadOptions options;
}  // namespace kvt
