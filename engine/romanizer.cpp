#include "engine/romanizer.h"

namespace kvt {
// Until the dictionary lands, text passes unchanged.
std::string Cvt2ASCII(const std::string& text) { return text; }
}  // namespace kvt
