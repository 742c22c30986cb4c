// Calls of the main window into screens being built elsewhere (the select
// screens, the course editor). Their definitions in stubs_window.cpp are
// stand-ins until those land.
#pragma once
#include <cstdint>

namespace kvt {

// The select loop; never returns.
void ListAnm();
// Brings the select screen up to date after a cursor move.
void chexec();
// Adds rows to the select list's scroll easing.
void ScrollListBy(int32_t rows);
// The course editor's name entry: one typed character.
void ProcessKey_EnterCourse(int16_t& keyAscii);

}  // namespace kvt
