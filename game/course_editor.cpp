/*
 * Handles the keys of the course editor: moving over the rows, changing the level, adding and
 * removing songs, typing the name and saving. ProcessKey_EditCourse acts on the row under the
 * cursor and switches ScreenMode for the song choice and the name entry, where
 * ProcessKey_EnterCourse takes the characters. The song count in selectscreen and the rows in
 * course.CourseSongs describe the same list and have to change together. The count is a single
 * byte, which sets the limit on stages.
 */
#include "game/course_editor.h"

#include <algorithm>
#include <cstring>

#include "app/library/library_lists.h"
#include "app/library/list_files.h"
#include "app/library/list_store.h"
#include "engine/chart_sounds.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/course.h"
#include "game/key_routing.h"
#include "game/main_window_keys.h"
#include "game/select_keys.h"
#include "screen/select_state.h"

namespace kvt {

CourseEditorState courseeditor;

void ResetCourseEditor() { courseeditor = CourseEditorState{}; }

namespace {

// A course holds at most this many stages: its header counts them in a byte.
constexpr int32_t kMaxStages = 255;

// The rows vector always holds exactly courseNumSongs entries while editing.
void FitRows() { course.CourseSongs.resize(selectscreen.courseNumSongs); }

void BackToCourseList() {
  screenstate.ScreenMode = 7;
  selectscreen.courseMaking = false;
  UpdateCourseList();
}

void Save() {
  SelectState& s = selectscreen;
  FitRows();
  bool removed = false;
  // Runs from the last row to the first, because an erase shifts only the rows behind it, and
  // those have been checked already.
  for (int32_t row = s.courseNumSongs - 1; row >= 0; --row) {
    if (course.CourseSongs[static_cast<size_t>(row)].Path.empty()) {
      CourseRemove(row);
      removed = true;
    }
  }
  // A save that had to drop empty rows stops here, so the user sees the shortened list before
  // pressing the key again.
  if (removed) {
    ShowMessage("Null items has removed. please re-press F10 key");
    return;
  }
  // A name that cannot be a file name keeps the editor open, nothing lost.
  const std::string refusal = CourseNameRefusal(s.courseName);
  if (!refusal.empty()) {
    ShowMessage(refusal);
    DebugLog("[CreateCourse] refused: " + refusal, 0);
    return;
  }
  PlaySystemSound(2, false);
  DebugLog("[CreateCourse]", 0);
  course.CourseInfo.Level = s.courseLevel;
  course.CourseInfo.NumSongs = s.courseNumSongs;
  // Summed in 64 bits and then clamped, so a long course ends at INT32_MAX and does not overflow.
  int64_t total = 0;
  for (const SongRecord& e : course.CourseSongs) total += e.Length;
  course.CourseInfo.TotalLength = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
  const std::string path = CourseFilePath(s.courseName);
  // The rows and the count are cleared only after this succeeds; a failed write leaves the course
  // in the editor for another try.
  if (!SaveCourseFile(path)) {
    ShowMessage("COURSE NOT SAVED: CAN'T WRITE " + path);
    DebugLog("Save failed.", 0);
    return;
  }
  DebugLog("Saved.", 0);
  UpdateCourseList();
  DebugLog("ListUpdate", 0);
  course.CourseSongs.clear();
  s.courseNumSongs = 0;
  screenstate.ScreenMode = 7;
  s.courseMaking = false;
  course.CourseInfo.NumSongs = 0;
  DebugLog("OK", 0);
}

}  // namespace

// strchr also finds the terminating zero of its string, so without the first test a zero character
// would count as refused.
bool IsRefusedNameChar(char c) { return c != 0 && std::strchr("*/\\\":?<>|", c) != nullptr; }

std::string CourseNameRefusal(const std::string& name) {
  if (name.empty()) return "COURSE NAME IS EMPTY. PLEASE ENTER A NAME.";
  for (char c : name) {
    if (IsRefusedNameChar(c)) return std::string("sorry, can't use ") + c + " for filename.";
    // The cast matters where char is signed: bytes from 128 up, as in UTF-8 names, would otherwise
    // be negative and be refused as control characters.
    if (static_cast<unsigned char>(c) < 32) return "sorry, can't use control characters for filename.";
  }
  return "";
}

std::string CourseFilePath(const std::string& name) { return DataFolder() + "/courselist/" + name + ".kcl"; }

void CourseRemove(int32_t& row) {
  SelectState& s = selectscreen;
  // Makes the vector match the count first, so the range test below is valid for the erase too.
  FitRows();
  if (row < 0 || row >= s.courseNumSongs) return;
  course.CourseSongs.erase(course.CourseSongs.begin() + row);
  s.courseNumSongs = static_cast<uint8_t>(s.courseNumSongs - 1);
}

void ProcessKey_EditCourse(int16_t& key) {
  SelectState& s = selectscreen;
  const int32_t rows = s.courseNumSongs;
  // Positions are -2 for the name, -1 for the level, 0 to rows-1 for the songs and rows for the
  // line that appends. With 3 songs, 3 means a new one.
  s.CourseEditCursor = std::clamp(s.CourseEditCursor, -2, rows);
  const int32_t cursor = s.CourseEditCursor;
  switch (key) {
    case 1:
      BackToCourseList();
      // A new course was opened from entry 0; the remembered cursor may
      // belong to an older, longer list.
      library.SongIndex = std::clamp(s.CourseListCursor, 0, std::max(0, library.SongCount));
      break;
    case 28:
      PlaySystemSound(4, false);
      if (cursor == -2) {
        if (!courseeditor.CourseNameOpening) {
          screenstate.ScreenMode = 9;
          courseeditor.CourseNameOpening = true;
        }
      } else if (cursor == rows) {
        // Checked before anything is added: at 255 rows the byte count would wrap to 0.
        if (rows >= kMaxStages) {
          ShowMessage("A COURSE HOLDS AT MOST 255 SONGS.");
          break;
        }
        FitRows();
        course.CourseSongs.emplace_back();
        // The old count is the index of the new row: with 2 songs, row 2 is edited and the count
        // becomes 3.
        s.CourseEditRow = static_cast<uint8_t>(rows);
        s.courseNumSongs = static_cast<uint8_t>(rows + 1);
        screenstate.ScreenMode = 8;
        JukeReady();
      } else if (cursor >= 0) {
        s.CourseEditRow = static_cast<uint8_t>(cursor);
        screenstate.ScreenMode = 8;
        JukeReady();
      }
      break;
    case 205:
      PlaySystemSound(4, false);
      if (cursor == -1 && s.courseLevel < 255) s.courseLevel++;
      break;
    case 203:
      PlaySystemSound(4, false);
      if (cursor == -1 && s.courseLevel > 0) s.courseLevel--;
      break;
    case 211: {
      PlaySystemSound(4, false);
      int32_t row = cursor;
      if (row >= 0 && row < rows) CourseRemove(row);
      break;
    }
    case 68:
      Save();
      break;
    case 208:
      s.CourseEditCursor++;
      PlaySystemSound(0, false);
      break;
    case 200:
      s.CourseEditCursor--;
      PlaySystemSound(0, false);
      break;
    default:
      break;
  }
}

void ProcessKey_EnterCourse(int16_t& keyAscii) {
  SelectState& s = selectscreen;
  const int32_t c = keyAscii;
  // The range test comes before the narrowing to char; a code such as 303 would otherwise be cut
  // to 47 and be taken for a slash.
  if (c > 0 && c < 128 && IsRefusedNameChar(static_cast<char>(c))) {
    ShowMessage(std::string("sorry, can't use ") + static_cast<char>(c) + " for filename.");
    return;
  }
  if (c >= 32 && c <= 127) {
    s.courseName += static_cast<char>(c);
  } else if (c == 8) {
    if (!s.courseName.empty()) s.courseName.pop_back();
  } else if (c == 13 || c == 27) {
    // The first Enter or Esc after the name was opened only clears the flag and stays in mode 9;
    // the next one moves on to mode 10.
    if (!courseeditor.CourseNameOpening) screenstate.ScreenMode = 10;
    courseeditor.CourseNameOpening = false;
    mainkeys.IgnoreNextConfirm = true;
  }
}

}  // namespace kvt
