/*
 * Defines the shared settings, options and mainFormPlacement objects, each default-initialized.
 */
#include "app/settings.h"

namespace kvt {
Settings settings;
ReadOptions options;
MainFormPlacement mainFormPlacement;
}  // namespace kvt
