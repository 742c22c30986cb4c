// The course editor's frame: the name line, the stars line, one row per
// stage and the add row, drawn on black with the system font.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

// The help line under the editor for where the cursor is (cursor -2 the
// name line, -1 the stars line, 0..rows - 1 a stage, rows the add row).
std::string CourseEditorHelp(int32_t cursor, int32_t rows, bool typing);
// Draws and presents one frame of the editor (screens 9 and 10).
void mEditCourse();

}  // namespace kvt
