// Text encodings: charts and record files are CP932 or UTF-8 outside,
// UTF-8 inside.
#pragma once
#include <string>

namespace kvt {

// Outside text to UTF-8: valid UTF-8 with a non-ASCII byte stays UTF-8 (a
// leading byte-order mark dropped); anything else is decoded as CP932 with
// undecodable bytes replaced.
std::string DecodeExternalText(const std::string& bytes);

}  // namespace kvt
