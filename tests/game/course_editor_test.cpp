// The course editor as a state machine: the select keys open it on the
// course list, its keys and typed characters drive it, and F10 writes a
// course file the library reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/library/library_lists.h"
#include "app/library/list_files.h"
#include "engine/common/log.h"
#include "engine/course.h"
#include "game/course_editor.h"
#include "game/key_routing.h"
#include "game/main_window_keys.h"
#include "screen/course_editor.h"
#include "tests/game/select_fixture.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// Works on empty course and juke folders below a temporary AppPath. The tests follow
// screenstate.ScreenMode: 7 is the course list, 10 the editor and 9 the name entry.
// CourseEditCursor is -2 on the name line, -1 on the stars line, 0 and up on the stages, and equal
// to courseNumSongs on the add row.
class CourseEditor : public SelectScreen {
 protected:
  void SetUp() override {
    Start(false);
    dir_ = MakeTempDir("course_editor");
    AppPath = dir_;
    fs::create_directories(dir_ + "/_kvtfiles/courselist");
    fs::create_directories(dir_ + "/_kvtfiles/jukelist");
  }
  std::string Course(const std::string& name) const { return dir_ + "/_kvtfiles/courselist/" + name + ".kcl"; }
  // Takes key codes, while Type takes character codes, so one key has two numbers: Enter is 28
  // here and 13 there, Escape is 1 here and 27 there.
  void Edit(int16_t key) { ProcessKey_EditCourse(key); }
  void Type(int16_t c) { ProcessKey_EnterCourse(c); }
  void TypeText(const std::string& t) {
    for (char c : t) Type(static_cast<int16_t>(c));
  }
  // Compares the beginning only, so the message may go on after the given text.
  bool MessageIs(const std::string& text) const { return logstate.MessageText.rfind(text, 0) == 0; }
  // The course list shown, then "[MAKE NEW COURSE]" decided.
  void OpenNewCourse() {
    UpdateCourseList();
    screenstate.ScreenMode = 7;
    // Entry 0 is the one that makes a new course; saved courses follow from 1.
    library.SongIndex = 0;
    int16_t enter = 28;
    ProcessKey_SongSelect(enter);
    ASSERT_EQ(screenstate.ScreenMode, 10);
    ASSERT_TRUE(selectscreen.courseMaking);
  }
  // Enter on the add row, then the chart at index of songs picked (or the
  // pick left with Escape when index is -1).
  void AddStage(const std::vector<SongRecord>& songs, int32_t index) {
    // The add row always comes right after the last stage, so its position is the current number
    // of stages.
    selectscreen.CourseEditCursor = selectscreen.courseNumSongs;
    Edit(28);
    SetSongList(songs);
    // Sets the song list screen directly, so that the next key acts on the given songs.
    screenstate.ScreenMode = 0;
    int16_t key = 1;
    if (index >= 0) {
      library.SongIndex = index;
      key = 28;
    }
    ProcessKey_SongSelect(key);
    ASSERT_EQ(screenstate.ScreenMode, 10);
  }
  std::vector<SongRecord> Songs() const {
    return {Entry("One", 3, "A", "", "/charts/one.bms"), Entry("Two", 7, "B", "", "/charts/two.bms")};
  }
  std::string dir_;
};

TEST_F(CourseEditor, NewCourseNamedFilledSavedAndReadBack) {
  OpenNewCourse();
  EXPECT_EQ(selectscreen.CourseEditCursor, -2);

  // Enter on the name line opens the entry; the Enter character that opened
  // it arrives next and must not close it.
  Edit(28);
  EXPECT_EQ(screenstate.ScreenMode, 9);
  Type(13);
  EXPECT_EQ(screenstate.ScreenMode, 9);
  // A new course already has a name, "NEW COURSE", to which the typed text would otherwise be
  // added.
  selectscreen.courseName.clear();
  TypeText("Mix Z");
  // Character 8 removes the last one: "Mix Z" becomes "Mix ", and the 1 completes "Mix 1".
  Type(8);
  TypeText("1");
  Type(13);
  EXPECT_EQ(screenstate.ScreenMode, 10);
  EXPECT_TRUE(mainkeys.IgnoreNextConfirm);
  EXPECT_EQ(selectscreen.courseName, "Mix 1");

  // Stars on the stars line only.
  Edit(208);
  EXPECT_EQ(selectscreen.CourseEditCursor, -1);
  Edit(205);
  Edit(205);
  Edit(203);
  // Two steps up and one down give 4, as a new course starts with 3 stars.
  EXPECT_EQ(selectscreen.courseLevel, 4);

  // Picked against the order of the list, so that the stages are seen to keep the order of
  // picking.
  AddStage(Songs(), 1);
  AddStage(Songs(), 0);
  AddStage(Songs(), -1);  // left empty
  // A pick left with Escape still counts as a row until the first F10 removes it.
  ASSERT_EQ(selectscreen.courseNumSongs, 3);
  EXPECT_EQ(course.CourseSongs[0].Title, "Two");
  EXPECT_EQ(course.CourseSongs[1].Title, "One");

  // The first F10 removes the empty row and saves nothing.
  Edit(68);
  EXPECT_TRUE(MessageIs("Null items has removed. please re-press F10 key"));
  EXPECT_EQ(selectscreen.courseNumSongs, 2);
  EXPECT_EQ(screenstate.ScreenMode, 10);
  EXPECT_FALSE(fs::exists(Course("Mix 1")));

  Edit(68);
  EXPECT_EQ(screenstate.ScreenMode, 7);
  EXPECT_FALSE(selectscreen.courseMaking);
  // A successful save also empties the editor's state, so the next new course does not inherit
  // these stages.
  EXPECT_EQ(selectscreen.courseNumSongs, 0);
  ASSERT_TRUE(fs::exists(Course("Mix 1")));
  // The list has been read again. SongCount leaves out entry 0, so the only course is at index 1.
  ASSERT_EQ(library.SongCount, 1);
  EXPECT_EQ(library.SongList[1].Path, Course("Mix 1"));
  EXPECT_EQ(library.SongList[1].PlayLevel, 4);
  EXPECT_EQ(library.SongList[1].Length, 250000);

  // Reads from the file, so the checks below do not rest on what the editor left in memory.
  LoadCourseFile(Course("Mix 1"), false);
  EXPECT_EQ(course.CourseInfo.Level, 4);
  ASSERT_EQ(course.CourseInfo.NumSongs, 2);
  ASSERT_EQ(course.CourseSongs.size(), 2u);
  EXPECT_EQ(course.CourseSongs[0].Path, "/charts/two.bms");
  EXPECT_EQ(course.CourseSongs[1].Path, "/charts/one.bms");
  EXPECT_EQ(course.CourseInfo.TotalLength, 250000);
}

TEST_F(CourseEditor, ZeroStagesAndStarsAtBothEnds) {
  OpenNewCourse();
  selectscreen.CourseEditCursor = -1;
  // More presses than there are steps, so the level must stop at 255; a wrapping byte would go
  // from 3 through 303 to 47.
  for (int i = 0; i < 300; ++i) Edit(205);
  EXPECT_EQ(selectscreen.courseLevel, 255);
  // With no empty rows to remove, the first F10 saves at once, and a course without stages is
  // allowed.
  Edit(68);
  ASSERT_TRUE(fs::exists(Course("NEW COURSE")));
  LoadCourseFile(Course("NEW COURSE"), false);
  EXPECT_EQ(course.CourseInfo.Level, 255);
  EXPECT_EQ(course.CourseInfo.NumSongs, 0);
  EXPECT_EQ(course.CourseInfo.TotalLength, 0);
  EXPECT_TRUE(course.CourseSongs.empty());

  OpenNewCourse();
  selectscreen.CourseEditCursor = -1;
  for (int i = 0; i < 10; ++i) Edit(203);
  EXPECT_EQ(selectscreen.courseLevel, 0);
  // The cursor stays between the name line and the add row.
  for (int i = 0; i < 5; ++i) Edit(200);
  // The cursor is checked after this call, so the range need not be held by the key handling
  // alone.
  mEditCourse();
  EXPECT_EQ(selectscreen.CourseEditCursor, -2);
  for (int i = 0; i < 5; ++i) Edit(208);
  mEditCourse();
  // Without stages the add row is row 0, which makes the range -2..0.
  EXPECT_EQ(selectscreen.CourseEditCursor, 0);
}

TEST_F(CourseEditor, DeleteRemovesTheRowUnderTheCursorOnly) {
  OpenNewCourse();
  AddStage(Songs(), 0);
  AddStage(Songs(), 1);
  AddStage(Songs(), 0);
  selectscreen.CourseEditCursor = 3;  // the add row
  Edit(211);
  EXPECT_EQ(selectscreen.courseNumSongs, 3);
  selectscreen.CourseEditCursor = 1;
  Edit(211);
  ASSERT_EQ(selectscreen.courseNumSongs, 2);
  ASSERT_EQ(course.CourseSongs.size(), 2u);
  // The rows were One, Two, One; only the removal of the middle row leaves two equal titles.
  EXPECT_EQ(course.CourseSongs[0].Title, "One");
  EXPECT_EQ(course.CourseSongs[1].Title, "One");
  // The positions just outside a list of two rows. Both must be ignored.
  int32_t none = -1, past = 2;
  CourseRemove(none);
  CourseRemove(past);
  EXPECT_EQ(selectscreen.courseNumSongs, 2);
  // Enter on a row picks a new chart for it.
  selectscreen.CourseEditCursor = 1;
  Edit(28);
  // Remembers which row the chosen chart is to replace.
  EXPECT_EQ(selectscreen.CourseEditRow, 1);
  EXPECT_EQ(screenstate.ScreenMode, 6);
}

TEST_F(CourseEditor, RefusedOrFailedSaveKeepsTheEditorOpen) {
  struct Case {
    const char* what;
    std::string name;
    bool removeFolder;
    const char* message;
  };
  // The 300-character name passes the check for an empty name but is longer than the 255 bytes
  // that common file systems allow, so it fails only when the file is written.
  const std::vector<Case> cases = {
      {"empty name", "", false, "COURSE NAME IS EMPTY"},
      {"name too long for a file", std::string(300, 'x'), false, "COURSE NOT SAVED"},
      {"folder gone", "fine", true, "COURSE NOT SAVED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(dir_ + "/_kvtfiles/courselist");
    OpenNewCourse();
    AddStage(Songs(), 0);
    selectscreen.courseName = c.name;
    // Removed only now, because opening the new course reads this folder.
    if (c.removeFolder) fs::remove_all(dir_ + "/_kvtfiles/courselist");
    // Remembers the log's length, so that only lines written by this save are searched for
    // "Saved.".
    const size_t logBefore = ReadFile(DebugLogPath()).size();
    Edit(68);
    EXPECT_TRUE(MessageIs(c.message)) << logstate.MessageText;
    EXPECT_EQ(screenstate.ScreenMode, 10);
    EXPECT_TRUE(selectscreen.courseMaking);
    EXPECT_EQ(selectscreen.courseNumSongs, 1);
    EXPECT_EQ(ReadFile(DebugLogPath()).substr(logBefore).find("Saved."), std::string::npos);
    // The error_code form is needed for the 300-character name, for which the plain form of exists
    // would throw instead of returning false.
    std::error_code ec;
    EXPECT_FALSE(fs::exists(Course(""), ec));
    EXPECT_FALSE(fs::exists(Course(c.name), ec));
  }
}

TEST_F(CourseEditor, EveryRefusedNameCharacter) {
  OpenNewCourse();
  selectscreen.courseName = "ab";
  screenstate.ScreenMode = 9;
  for (char c : std::string("*/\\\":?<>|")) {
    SCOPED_TRACE(std::string(1, c));
    Type(static_cast<int16_t>(c));
    EXPECT_TRUE(MessageIs(std::string("sorry, can't use ") + c + " for filename."));
    EXPECT_EQ(selectscreen.courseName, "ab");
    // The same characters are refused when a whole name is checked, so a name that did not come
    // through typing is covered too.
    EXPECT_FALSE(CourseNameRefusal(std::string("a") + c).empty());
  }
  // Control characters and bytes past 127 are never typed into the name.
  for (int16_t c : {1, 9, 10, 31, 128, 200, 1000, -5}) Type(c);
  // 8, 13 and 27 are absent from the values above because the entry treats them as commands, not
  // as text.
  EXPECT_EQ(selectscreen.courseName, "ab");
  EXPECT_EQ(screenstate.ScreenMode, 9);
  EXPECT_FALSE(CourseNameRefusal("a\tb").empty());
  EXPECT_TRUE(CourseNameRefusal("ok name. 1").empty());
  Type(8);
  Type(8);
  Type(8);  // nothing left to remove
  EXPECT_EQ(selectscreen.courseName, "");
  Type(27);
  EXPECT_EQ(screenstate.ScreenMode, 10);
}

TEST_F(CourseEditor, EscapeReturnsToTheCourseListWithoutSaving) {
  for (const char* n : {"a", "b"}) {
    // Starts from an empty course, so that both files are valid but have no stages.
    course = CourseState{};
    ASSERT_TRUE(SaveCourseFile(Course(n)));
  }
  // A cursor left over from a longer list, then a new course.
  selectscreen.CourseListCursor = 40;
  OpenNewCourse();
  AddStage(Songs(), 0);
  Edit(1);
  EXPECT_EQ(screenstate.ScreenMode, 7);
  EXPECT_FALSE(selectscreen.courseMaking);
  EXPECT_EQ(library.SongCount, 2);
  // The old cursor of 40 must not carry over to a list of two courses, where it would point past
  // the end.
  EXPECT_GE(library.SongIndex, 0);
  EXPECT_LE(library.SongIndex, library.SongCount);
  EXPECT_FALSE(fs::exists(Course("NEW COURSE")));

  // An existing course opened with its key returns to its own entry.
  library.SongIndex = 2;
  int16_t edit = 57;
  ProcessKey_SongSelect(edit);
  ASSERT_EQ(screenstate.ScreenMode, 10);
  Edit(1);
  EXPECT_EQ(library.SongIndex, 2);
}

TEST_F(CourseEditor, AddingStopsAt255Stages) {
  OpenNewCourse();
  // Sets the full course directly instead of picking 255 charts. The count and the list must
  // agree, and the cursor goes on the add row.
  selectscreen.courseNumSongs = 255;
  course.CourseSongs.assign(255, Entry("x", 1, "", "", "/x.bms"));
  selectscreen.CourseEditCursor = 255;
  Edit(28);
  EXPECT_EQ(selectscreen.courseNumSongs, 255);
  EXPECT_EQ(screenstate.ScreenMode, 10);
  EXPECT_TRUE(MessageIs("A COURSE HOLDS AT MOST 255 SONGS."));
}

TEST_F(CourseEditor, HelpLineFollowsTheCursor) {
  // The arguments are the cursor, the number of stages and whether the name is being typed. With
  // two stages, cursor 1 is a stage and cursor 2 the add row.
  EXPECT_EQ(CourseEditorHelp(-2, 2, false), "Enterでコース名入力. ");
  EXPECT_EQ(CourseEditorHelp(-2, 2, true), "コース名を入力してください. Enterで決定.");
  EXPECT_EQ(CourseEditorHelp(-1, 2, false), "←→キーで☆の数を決めてください. 表示のみで難易度には影響しません.");
  EXPECT_EQ(CourseEditorHelp(1, 2, false), "Enterキーを押すと曲の変更. Delキーで曲を削除.");
  EXPECT_EQ(CourseEditorHelp(2, 2, false), "Enterキーを押すと新規に曲を追加します.");
}

// The frame on the default data folder's system font: drawn and presented
// once per pass in both editor screens.
class CourseEditorFrame : public SelectScreen {
 protected:
  void SetUp() override { Start(true); }
};

TEST_F(CourseEditorFrame, DrawsTextOnBlackAndPresents) {
  selectscreen.courseMaking = true;
  selectscreen.courseName = "MY COURSE";
  selectscreen.courseLevel = 255;
  selectscreen.courseNumSongs = 2;
  // The first title is far wider than the 640-pixel frame, so drawing has to cope with text that
  // does not fit.
  course.CourseSongs = {Entry(std::string(500, 'T'), 12, "Someone"), Entry("Short", 1, "")};
  for (int32_t mode : {9, 10}) {
    screenstate.ScreenMode = mode;
    // Taken before the frame, as the count runs on from the previous mode; exactly one more
    // present is expected.
    const int32_t before = capture_->presents;
    Frames(1);
    EXPECT_EQ(capture_->presents, before + 1);
    int32_t lit = 0;
    // Counts the pixels that are not black; the mask ignores the unused top byte.
    for (uint32_t p : capture_->frame.xrgb) lit += (p & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 500);
    // 479 * 640 + 639 is the bottom right pixel of the 640 by 480 frame, which must still be
    // black.
    EXPECT_EQ(capture_->frame.xrgb[479 * 640 + 639] & 0xFFFFFF, 0u);
  }
}

}  // namespace
}  // namespace kvt::test
