#include "platform/text.h"

namespace kvt {
// Placeholder until the iconv decoder lands: bytes pass unchanged.
std::string DecodeExternalText(const std::string& bytes) { return bytes; }
}  // namespace kvt
