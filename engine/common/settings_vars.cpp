/*
 * Defines the single shared instances of the option and window-placement structs.
 */
#include "engine/common/settings.h"

namespace kvt {
Settings settings;
ReadOptions options;
MainFormPlacement mainFormPlacement;
}  // namespace kvt
