/*
 * Draws and presents one frame of the course editor from the select screen's state and the
 * course's song list. Besides drawing, a call moves the music fade one step and forces the cursor
 * into range, so it has to run once per frame. The blinking comes from the clock alone.
 */
#include "screen/course_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/common/screen_state.h"
#include "engine/course.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "media/present.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "screen/select_state.h"
#include "screen/skin.h"
#include "screen/sys_text.h"

namespace kvt {

std::string CourseEditorHelp(int32_t cursor, int32_t rows, bool typing) {
  if (cursor == -2) return typing ? "コース名を入力してください. Enterで決定." : "Enterでコース名入力. ";
  if (cursor == -1) return "←→キーで☆の数を決めてください. 表示のみで難易度には影響しません.";
  if (cursor == rows) return "Enterキーを押すと新規に曲を追加します.";
  return "Enterキーを押すと曲の変更. Delキーで曲を削除.";
}

void mEditCourse() {
  SelectState& s = selectscreen;
  const int32_t now = static_cast<int32_t>(timeGetTime());
  const bool typing = screenstate.ScreenMode == 9;
  const std::string cursorText = typing && now % 1000 >= 501 ? "_" : "";

  // The select music comes back in as on the select screens.
  if (!play.ChartPlaying && s.SelectSoundVolume < 0) {
    // Volumes run up to 0, so -120 goes to -70, -20 and 0 over three frames.
    s.SelectSoundVolume = std::min(0, s.SelectSoundVolume + 50);
    if (sounddevice.SystemSound[1]) sounddevice.SystemSound[1]->SetVolume(s.SelectSoundVolume);
  }

  const int32_t rows = s.courseNumSongs;
  // Brings the cursor back to the add row when the list has become shorter.
  s.CourseEditCursor = std::clamp(s.CourseEditCursor, -2, rows);
  const int32_t cursor = s.CourseEditCursor;
  const int32_t charW = std::max<int32_t>(1, skin.SysFontCharW);
  // 13 is the length of "COURSE NAME: ", so both values start right after that label.
  const int32_t valueX = 30 + 13 * skin.SysFontCharW;
  // The line under the cursor is left out for a moment every half second.
  const bool blinkOff = now % 500 <= 100;

  Surface* back = display.BackBuffer.get();
  if (back) back->BltColorFill(&s.FormScreenRect, 0);
  DrawSysText(0, 10, "kelvtorvix COURSE EDITOR", 0);
  if (!(cursor == -2 && blinkOff)) DrawSysText(30, 30, "COURSE NAME: ", 0);
  DrawSysText(valueX, 30, s.courseName + cursorText, 0);
  if (!(cursor == -1 && blinkOff)) DrawSysText(30, 45, "STARS : ", 0);
  DrawSysText(valueX, 45, std::string(s.courseLevel, '*'), 0);

  // A title has the 300 pixels up to the artist column, less ten characters for a prefix like
  // "001. [12] ". With 8-pixel characters that is 37 - 10 = 27.
  const int32_t titleChars = std::max<int32_t>(0, 300 / charW - 10);
  for (int32_t i = 0; i < rows; ++i) {
    if (i == cursor && blinkOff) continue;
    const size_t k = static_cast<size_t>(i);
    const SongRecord empty;
    const SongRecord& e = k < course.CourseSongs.size() ? course.CourseSongs[k] : empty;
    char number[16];
    std::snprintf(number, sizeof number, "%03d. ", i + 1);
    const int32_t y = 90 + 15 * i;
    DrawSysText(30, y, number + ("[" + std::to_string(e.PlayLevel) + "] ") + Left(e.Title, titleChars), 0);
    DrawSysText(330, y, "/ " + e.Artist, 0);
  }
  if (!(cursor == rows && blinkOff)) DrawSysText(30, 90 + 15 * rows, "[ A D D   N E W   S O N G ]", 0);

  // The extra 30 jumps the gap above the list: cursor -1 gives y = 45, cursor 0 gives 90.
  DrawSysText(10, 60 + 15 * cursor + (cursor >= 0 ? 30 : 0), ">>", 0);
  if (back) back->DrawText(0, 430, CourseEditorHelp(cursor, rows, typing), false);
  DrawSysText(400 + std::abs((now / 100) % 4), 10, "[ESC]Exit [F10]Save", 0);
  PresentFrame(false, false);
}

}  // namespace kvt
