/*
 * Turns key presses on the select screens into list moves, option switches and the start of a run.
 * ProcessKey_SongSelect converts a joystick code first, then switches on the key; cursor keys
 * change library.SongIndex and leave the rest to chexec, which brings the index into range and
 * restarts the preview delay. ScreenMode tells the screens apart: 6 holds the jukebox lists, 0 the
 * songs of one list, 7 the courses. They share library.SongList, so entering a list replaces what
 * it held. A decided run does not start at once: ArmRun sets play.FadeEndPending and a timer, and
 * the song road goes on from there.
 */
#include "game/select_keys.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <string_view>
#include <vector>

#include "app/library/library_lists.h"
#include "app/library/list_files.h"
#include "app/library/list_sort.h"
#include "app/library/list_store.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/numfmt.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/course.h"
#include "engine/play_state.h"
#include "app/key_map.h"
#include "app/score_files.h"
#include "engine/replay.h"
#include "game/key_routing.h"
#include "game/main_window_keys.h"
#include "game/preview.h"
#include "game/song_road.h"
#include "media/input.h"
#include "media/display.h"
#include "media/input.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/pump.h"
#include "platform/text.h"
#include "screen/bga.h"
#include "screen/select_draw.h"
#include "screen/select_state.h"

namespace kvt {

namespace {

int32_t Now() { return static_cast<int32_t>(timeGetTime()); }

// The key map's function of a key or joystick code (0 unbound).
int32_t KeyFunctionOf(int32_t code) {
  const auto& m = keymap.KeyFunctionMap;
  return code >= 0 && static_cast<size_t>(code) < m.size() ? m[static_cast<size_t>(code)] : 0;
}

// Timer 5 plays a preview that is loaded already, and the delay timer would load the next one, so
// both have to stop. Switching the delay timer off during a load also marks that load as
// overtaken.
void StopPreview() {
  if (settings.BMSPreview) KillTimer(kMainWindow, 5);
  EnablePlayCurSongTimer(false);
}

// Only asks for the run: the key handler returns first, and timRunFESub_Timer calls FadeEndSubject
// later. The back buffer is copied because the loading screen lets tiles of that copy fall.
// FadeEndPending must be 1 when the timer fires, or FadeEndSubject returns without a run.
void ArmRun() {
  PlaySystemSound(2, false);
  if (display.SavedScreen && display.BackBuffer)
    display.SavedScreen->BltFast(0, 0, display.BackBuffer.get(), &selectscreen.FormScreenRect, DDBLTFAST_NOCOLORKEY);
  play.FadeEndPending = 1;
  timRunFESub().SetEnabled(true);
}

void NewListSettle() {
  selectscreen.ListSettle = 3.0f;
  selectscreen.ListSettleTarget = 1;
  selectscreen.ListFade = 1000.0f;
}

// Makes the flags beside the current list anew, all clear.
void FreshFlags(int32_t last) {
  const size_t n = last < 0 ? 0 : static_cast<size_t>(last) + 1;
  library.SongCleared.assign(n, false);
  library.SongHasRecord.assign(n, false);
}

// Replaces the current list by a copy of one of the library's lists.
void UseList(const std::vector<SongRecord>& src, int32_t count) {
  // SongCount is the index of the last entry, not a number of entries: an empty list has -1, a
  // list of 12 has 11. With 12 entries and a count of 20 the clamp below gives 11.
  ClearList();
  library.SongList = src;
  library.SongCount = count;
  // A count the list does not hold would let every index run past it.
  if (library.SongCount > static_cast<int32_t>(library.SongList.size()) - 1)
    library.SongCount = static_cast<int32_t>(library.SongList.size()) - 1;
  if (library.SongCount < -1) library.SongCount = -1;
  FreshFlags(library.SongCount);
}

// The flags beside a list read from a file, sized with it when they are not.
void FreshFlagsIfShort() {
  // Unlike FreshFlags, resize keeps the flags already there and adds clear ones at the end.
  const size_t n = library.SongCount < 0 ? 0 : static_cast<size_t>(library.SongCount) + 1;
  if (library.SongCleared.size() < n) library.SongCleared.resize(n, false);
  if (library.SongHasRecord.size() < n) library.SongHasRecord.resize(n, false);
}

// LaneHeld[1] belongs to key function 12, which ssKeyCvt_Joy stores at 12 - 11, so that joystick
// button counts as Shift too.
bool ShiftHeld() { return input.KeyState[42] != 0 || input.KeyState[54] != 0 || play.LaneHeld[1]; }

// Null when the index lies outside SongCount or the vector. The pointer reaches into
// library.SongList, so what is needed must be copied before the list is replaced.
const SongRecord* Current() {
  const int32_t i = library.SongIndex;
  if (i < 0 || i > library.SongCount || static_cast<size_t>(i) >= library.SongList.size()) return nullptr;
  return &library.SongList[static_cast<size_t>(i)];
}

std::string AfterLastSeparator(const std::string& path) {
  const size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

void Tab() {
  SelectState& s = selectscreen;
  const int32_t mode = screenstate.ScreenMode;
  // Songs and jukebox lists both lead to the courses, but the way back goes through JukeReady and
  // so ends on the jukebox lists in either case. Other modes ignore the key.
  if (mode == 0 || mode == 6) {
    DebugLog(">TAB Pressed - COURSE MODE", 0);
    s.ClearScanIndex = 0;
    screenstate.ScreenMode = 7;
    options.CourseMode = true;
    UseList(library.CourseList, library.CourseCount);
    DebugLog("CourseList Loaded", 0);
    NewListSettle();
    resetpe();
    play.TransitionStart = Now();
    play.TransitionState = TRANS_COURSE_WIPE_IN;
    course.CourseInfo.NumSongs = 0;
    ReleaseStagePicture();
    play.QuitPlay = true;
    PlaySystemSound(4, false);
  } else if (mode == 7) {
    JukeReady();
    options.CourseMode = false;
    s.courseMaking = false;
    play.TransitionStart = Now();
    play.TransitionState = TRANS_COURSE_WIPE_OUT;
  }
}

void OpenJukebox(bool right) {
  SelectState& s = selectscreen;
  const SongRecord* e = Current();
  if (!e) return;
  // Copied, because ClearList below works on the list that e points into.
  const std::string path = e->Path;
  s.JukeCursor = library.SongIndex;
  s.ListName = AfterLastSeparator(path);
  ClearList();
  s.ClearScanIndex = 0;
  LoadListFile(path, true);
  EnablePlayCurSongTimer(false);
  if (library.SongCount < 0 || library.SongList.empty()) {
    // An empty list is no reason to end the program: back to the lists.
    JukeReady();
    ShowMessage("THIS LIST HAS NO SONGS.");
    return;
  }
  FreshFlagsIfShort();
  // With Shift held the list is played instead of shown. The screen mode stays as it is, and
  // FadeEndSubject picks the charts itself while JukeAutoPlay is set. Key 205 passes right as true
  // and so just opens the list.
  if (!right && ShiftHeld()) {
    play.JukeAutoPlay = true;
    options.HardGauge = true;
    StopSystemSound(1);
    StopPreview();
    ArmRun();
    return;
  }
  screenstate.ScreenMode = 0;
  library.SongIndex = 0;
  NewListSettle();
  PlaySystemSound(4, false);
  resetpe();
  chexec();
  EnablePlayCurSongTimer(false);
  EnablePlayCurSongTimer(true);
}

void DecideSong() {
  SelectState& s = selectscreen;
  const SongRecord* e = Current();
  if (!e) return;
  // While a course is being made, a decision puts the song into the row being edited and goes back
  // to screen 10; nothing is played. The resize makes sure the row exists before it is written.
  if (s.courseMaking) {
    const size_t row = s.CourseEditRow;
    if (course.CourseSongs.size() <= row) course.CourseSongs.resize(row + 1);
    course.CourseSongs[row] = *e;
    PlaySystemSound(4, false);
    StopPreview();
    play.ChartPlaying = false;
    screenstate.ScreenMode = 10;
    return;
  }
  if (!FileExists(e->Path)) return;
  if (settings.ShowRec && !FileExists(SiblingFile(e->Path, "kpd"))) {
    ShowMessage("RECORD NOT EXISTS. CAN'T START PLAYING!");
    return;
  }
  StopSystemSound(1);
  StopPreview();
  if (ShiftHeld()) options.HardGauge = true;
  ArmRun();
}

void DecideCourse() {
  SelectState& s = selectscreen;
  if (library.SongCount < 0) return;
  // Entry 0 of the course list starts a new course, which is why EditCourse and the delete key act
  // only on indexes above 0.
  if (library.SongIndex == 0) {
    s.courseMaking = true;
    s.CourseEditRow = 0;
    s.courseNumSongs = 0;
    s.courseName = "NEW COURSE";
    s.courseLevel = 3;
    course.CourseSongs.clear();
    screenstate.ScreenMode = 10;
    s.CourseEditCursor = -2;
    return;
  }
  ArmRun();
}

void EditCourse() {
  SelectState& s = selectscreen;
  const SongRecord* e = Current();
  if (!e || library.SongIndex <= 0) return;
  s.courseMaking = true;
  LoadCourseFile(e->Path, false);
  s.CourseEditRow = 0;
  s.courseNumSongs = course.CourseInfo.NumSongs;
  s.courseLevel = course.CourseInfo.Level;
  s.CourseEditCursor = -2;
  s.CourseListCursor = library.SongIndex;
  screenstate.ScreenMode = 10;
}

}  // namespace


// The marks are tried in table order and the first pair that fits wins, even if another stands
// further right: "A -x- (y)" splits at the hyphen into "A" and "-x- (y)". For each pair a space
// followed by the opening mark is looked for first, from the end backwards, and no closing mark is
// needed. Failing that, a title that ends in the closing mark is cut at the nearest opening mark:
// "Song(Remix)" gives "Song" and "(Remix)".
TitleParts SplitTitle(const std::string& title) {
  // The title as characters; a byte that is no character counts as one.
  std::vector<std::string_view> u;
  std::string_view t(title);
  for (size_t i = 0; i < t.size();) {
    size_t next = NextCharOffset(t, i);
    // Forces at least one byte of progress; an offset that stands still would keep the loop going
    // for ever.
    if (next <= i || next > t.size()) next = i + 1;
    u.push_back(t.substr(i, next - i));
    i = next;
  }
  auto join = [&](size_t from, size_t to) {
    std::string s;
    for (size_t k = from; k < to && k < u.size(); ++k) s.append(u[k]);
    return s;
  };
  static const char* const kMarks[10][2] = {{"-", "-"},   {"\"", "\""}, {"<", ">"},   {"[", "]"},   {"(", ")"},
                                            {"（", "）"}, {"［", "］"}, {"＜", "＞"}, {"～", "～"}, {"－", "－"}};
  TitleParts out;
  const size_t n = u.size();
  for (const auto& m : kMarks) {
    const std::string_view open = m[0], close = m[1];
    bool done = false;
    // The first i tested is n - 2, so u[i + 1] stays inside the vector. The space at i goes into
    // neither part.
    for (size_t i = n >= 2 ? n - 1 : 0; i-- > 0;) {
      if (u[i] == " " && u[i + 1] == open) {
        out.SubTitle = join(i + 1, n);
        out.MainTitle = join(0, i);
        done = true;
        break;
      }
    }
    if (done) break;
    if (n >= 1 && u[n - 1] == close) {
      // The search starts before the closing mark, so that a pair with the same mark on both
      // sides, such as the hyphen, does not match its last mark with itself.
      for (size_t j = n - 1; j-- > 0;) {
        if (u[j] == open) {
          out.MainTitle = join(0, j);
          out.SubTitle = join(j, n);
          done = true;
          break;
        }
      }
    }
    if (done) break;
  }
  // A title such as "(Remix)" would leave no main title, so it is kept whole and gets no subtitle.
  if (out.MainTitle.empty()) {
    out.MainTitle = title;
    out.SubTitle.clear();
  }
  return out;
}

void resetpe() {}
void CourseReady() {}

int16_t ssKeyCvt_Joy(int16_t& key) {
  SelectState& s = selectscreen;
  const int32_t e = KeyFunctionOf(key);
  if (!((e >= 11 && e <= 19) || (e >= 21 && e <= 29))) return key;
  const size_t lane = static_cast<size_t>(e - 11);
  if (lane < play.LaneHeld.size()) play.LaneHeld[lane] = true;
  const int32_t k = e >= 21 ? e - 10 : e;  // player 2 acts as player 1
  // With FnShiftHeld the lane buttons work the options, most by becoming an option key that
  // ProcessKey_SongSelect then handles. Functions 12, 16 and 17 do their work right here and leave
  // key as it came, a code that matches no case there.
  if (mainkeys.FnShiftHeld) {
    switch (k) {
      case 11: key = 59; break;
      case 12:
        screenstate.ReturnScreenMode = screenstate.ScreenMode;
        screenstate.ScreenMode = 12;
        break;
      case 13: key = 60; break;
      case 14: key = 66; break;
      case 15: key = 61; break;
      case 16:
      case 17:
        options.ComboLinkedHiSpeed = false;
        settings.HiSpeed = HiSpeedStep(settings.HiSpeed, k == 17, settings.RandomSpeed);
        break;
      case 18: key = 88; break;
      case 19: key = 62; break;
      default: break;
    }
    return key;
  }
  const int32_t now = Now();
  switch (k) {
    case 16:
      key = 200;
      s.ScratchRepeat = 200;
      s.ScratchPressTime = s.ScratchRepeatTime = now;
      break;
    case 17:
      key = 208;
      s.ScratchRepeat = 208;
      s.ScratchPressTime = s.ScratchRepeatTime = now;
      break;
    case 12: key = 42; break;
    case 14: key = 203; break;
    case 18: key = 15; break;
    default: key = 28; break;
  }
  return key;
}

void chexec() {
  SelectState& s = selectscreen;
  course.CourseInfo.NumSongs = 0;
  const int32_t now = Now();
  // ListAnmPass measures the scratch repeat gap from this time, so each repeated move starts the
  // gap afresh.
  s.ScratchRepeatTime = now;
  ReleaseStagePicture();
  s.CursorMoveTime = now;
  PlaySystemSound(0, false);
  play.QuitPlay = true;
  play.ScrollBPM = 0;
  chart.TotalNotes[0] = chart.TotalNotes[1] = 0;
  // SongIndex may arrive out of range, since the cursor keys add or subtract up to 5 without a
  // check. WrapListIndex gets the last index that both SongCount and the vector allow.
  int32_t last = library.SongCount;
  if (last > static_cast<int32_t>(library.SongList.size()) - 1) last = static_cast<int32_t>(library.SongList.size()) - 1;
  library.SongIndex = WrapListIndex(library.SongIndex, last);
  const SongRecord* e = Current();
  // A move over the courses drops the songs of the course before. While a course is being made,
  // the songs chosen so far have to survive moves through the song list.
  if (options.CourseMode && !s.courseMaking) {
    course.CourseSongs.clear();
    s.courseName = e ? e->Title : std::string();
  }
  const TitleParts parts = SplitTitle(e ? e->Title : std::string());
  s.MainTitle = e ? parts.MainTitle : std::string();
  s.SubTitle = e ? parts.SubTitle : std::string();
  LoadScoreDat();
  EnablePlayCurSongTimer(false);
  EnablePlayCurSongTimer(true);
}

void JukeReady() {
  DebugLog("[Load JukeList]");
  screenstate.ScreenMode = 6;
  UseList(library.JukeList, library.JukeCount);
  library.SongIndex = selectscreen.JukeCursor;
  // A remembered cursor past a list that has since shrunk goes round.
  library.SongIndex = WrapListIndex(library.SongIndex, library.SongCount);
  selectscreen.ListSettle = 3.0f;
  selectscreen.ListSettleTarget = 1;
  resetpe();
  selectscreen.ListFade = 1000.0f;
  ReleaseStagePicture();
  play.QuitPlay = true;
  PlaySystemSound(4, false);
}

void ProcessKey_SongSelect(int16_t& key) {
  SelectState& s = selectscreen;
  // Tested before SelectLocked, so this key also works while the screen is locked.
  if (key == 1) {
    if (s.courseMaking) {
      StopPreview();
      play.ChartPlaying = false;
      screenstate.ScreenMode = 10;
    } else {
      if (routinghooks.UnloadMainWindow) routinghooks.UnloadMainWindow();
    }
    return;
  }
  if (key > 255) ssKeyCvt_Joy(key);
  if (s.SelectLocked) return;
  const int32_t mode = screenstate.ScreenMode;
  // Cases that leave this true, such as the cursor moves, end in SendCurSongData during network
  // play; the others clear it.
  bool send = true;
  auto optionSound = [] { PlaySystemSound(15, false); };
  switch (key) {
    case 68:
      options.ForcedPlayerSide = options.ForcedPlayerSide >= 3 ? 0 : options.ForcedPlayerSide + 1;
      send = false;
      break;
    case 57:
      if (mode == 7) {
        EditCourse();
        send = false;
      }
      break;
    case 59: {
      optionSound();
      // The flags are read as bits: hidden with sudden is 3 and goes on to 4, stealth alone. From
      // 4 up the next value is 0.
      const int h = (settings.Hidden ? 1 : 0) + (settings.Sudden ? 2 : 0) + (settings.Stealth ? 4 : 0);
      // none -> hidden -> sudden -> both -> stealth -> none
      const int next = h == 0 ? 1 : h == 1 ? 2 : h == 2 ? 3 : h == 3 ? 4 : 0;
      settings.Hidden = next & 1;
      settings.Sudden = (next & 2) != 0;
      settings.Stealth = (next & 4) != 0;
      break;
    }
    case 60:
      optionSound();
      if (options.ExRandomMode) {
        options.ExRandomMode = false;
        options.RandomMode = false;
      } else if (options.RandomMode) {
        options.RandomMode = false;
        options.ExRandomMode = true;
      } else {
        options.RandomMode = true;
      }
      break;
    case 79: SortByLevel(); ShowMessage("Sorted by LEVEL"); break;
    case 80: SortByGenre(); ShowMessage("Sorted by GENRE"); break;
    case 81: SortByTitle(); ShowMessage("Sorted by TITLE"); break;
    case 75: SortByArtist(); ShowMessage("Sorted by ARTIST"); break;
    case 63:
      optionSound();
      options.Mode4D = !options.Mode4D;
      ShowMessage("4DMODE: " + BoolText(options.Mode4D));
      break;
    case 64:
      // Goes round neither, ShowRec, UserRec, neither, so this key does not turn on watching and
      // recording together.
      if (settings.UserRec) {
        settings.UserRec = false;
      } else if (settings.ShowRec) {
        settings.ShowRec = false;
        settings.UserRec = true;
      } else {
        settings.ShowRec = true;
      }
      optionSound();
      break;
    case 61: optionSound(); settings.Accel = !settings.Accel; break;
    case 62:
      optionSound();
      if (options.SplitMode) {
        options.SplitMode = false;
      } else if (settings.Kelv) {
        settings.Kelv = false;
        options.SplitMode = true;
      } else {
        settings.Kelv = true;
      }
      break;
    case 88: optionSound(); options.SuddenDeath = !options.SuddenDeath; break;
    case 15:
      if (s.courseMaking) {
        send = false;
      } else {
        Tab();
      }
      break;
    case 203:
      if (mode == 0) JukeReady();
      send = false;
      break;
    // ScrollOffset takes the opposite step of the index, and ListAnmPass then shrinks it to 0 over
    // the next frames.
    case 208: library.SongIndex += 1; s.ScrollOffset -= 1; chexec(); break;
    case 200: library.SongIndex -= 1; s.ScrollOffset += 1; chexec(); break;
    case 209: library.SongIndex += 5; s.ScrollOffset -= 5; chexec(); break;
    case 201: library.SongIndex -= 5; s.ScrollOffset += 5; chexec(); break;
    case 211:
      if (mode == 7 && library.SongIndex > 0) {
        // e points into SongList, so its path is used before UseList replaces the list. A file
        // that cannot be deleted is only logged, and the list is set up again either way.
        if (const SongRecord* e = Current()) {
          std::error_code ec;
          std::filesystem::remove(e->Path, ec);
          if (ec) DebugLog("Error : can't delete course file " + e->Path + " : " + ec.message());
          UpdateCourseList();
          UseList(library.CourseList, library.CourseCount);
          library.SongIndex = WrapListIndex(library.SongIndex, library.SongCount);
        }
      }
      send = false;
      break;
    case 28:
    case 205:
      // These tests use the mode read before the switch. OpenJukebox sets ScreenMode to 0, and
      // testing that value afresh would let the same key press go on to decide the first song.
      if (mode == 6) OpenJukebox(key == 205);
      if (mode == 0 && key == 28) DecideSong();
      if (mode == 7 && key == 28) DecideCourse();
      send = false;
      break;
    default: send = false; break;
  }
  if (send && netplay.NetworkPlay && roadcalls.SendCurSongData) roadcalls.SendCurSongData(false);
}

void InstallSelectHooks() {
  // The hook hands out the addresses of the library's own fields, so a reader sees a replaced list
  // or a moved cursor through the same pointers.
  selecthooks.List = [] {
    SelectList l;
    l.SongList = &library.SongList;
    l.SongCount = &library.SongCount;
    l.SongIndex = &library.SongIndex;
    l.SongCleared = &library.SongCleared;
    l.SongHasRecord = &library.SongHasRecord;
    return l;
  };
  selecthooks.FadeEndSubject = FadeEndSubject;
  selecthooks.ScoreFilePath = FindScoreFile;
  roadcalls.JukeReady = JukeReady;
  roadcalls.resetpe = resetpe;
}

}  // namespace kvt
