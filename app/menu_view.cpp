#include "app/menu_view.h"

namespace kvt {
void InstallMenuViews() {}
}  // namespace kvt
