// Appending to a text log: the one kind of file the program adds to
// instead of replacing whole.
#pragma once
#include <string>
#include <string_view>

namespace kvt {

// Appends bytes to path (creating it with mode 0644 when missing) in one
// write. Only a regular file is appended to: a FIFO, device or folder of
// that name is refused without blocking. On failure errorText gets the
// system's reason and false is returned.
bool AppendToFile(const std::string& path, std::string_view bytes, std::string* errorText = nullptr);

// Deletes path; a missing file counts as deleted. False (errorText the
// reason) when it cannot be deleted.
bool DeleteFile(const std::string& path, std::string* errorText = nullptr);

}  // namespace kvt
