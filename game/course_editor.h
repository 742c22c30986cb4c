// The course editor's keys: screen 10 edits the name line, the stars line
// and the stage rows; screen 9 takes the typed course name. The rows live in
// course.CourseSongs while the editor is open; F10 writes them as a course
// file named after the course.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

struct CourseEditorState {
  // The name entry has just been opened; the Enter character that opened
  // it is still to come and must not close it.
  bool CourseNameOpening = false;
};
extern CourseEditorState courseeditor;
void ResetCourseEditor();

// Keys of screen 10 (ProcessKey_EditCourse is declared with the routing).
void ProcessKey_EnterCourse(int16_t& keyAscii);  // typed characters, screen 9
// Removes stage row; nothing when row is not a stage.
void CourseRemove(int32_t& row);

// Why a course name cannot be a file name ("" when it can): characters a
// file name cannot hold on any of the systems courses are shared with, and
// an empty name (it would leave a file called ".kcl").
std::string CourseNameRefusal(const std::string& name);
// True for the characters the name entry refuses.
bool IsRefusedNameChar(char c);
// The course file a name is saved to.
std::string CourseFilePath(const std::string& name);

}  // namespace kvt
