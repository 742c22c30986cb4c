// The select screens' state: the main window's fields that the select loop,
// the select keys and the select frame share, the sprite tables of the
// select-screen pictures, and the way down to the song list the screens show
// (the list itself lives in the song library, a layer above this one).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/records.h"
#include "platform/surface.h"
#include "screen/skin.h"

namespace kvt {

struct SelectState {
  // List rows the drawn list is shifted from its resting place; eased to 0.
  float ScrollOffset = 0.0f;
  // Settle value of a freshly entered list and its target; the clear-mark
  // scanner waits until it has settled.
  float ListSettle = 0.0f;
  uint8_t ListSettleTarget = 0;
  // Fade-in clock of the list rows in ms (1000 at a list change).
  float ListFade = 0.0f;
  int32_t LastListFrameTime = 0;
  int32_t ClearScanIndex = 0;
  // Time of the last cursor move or run end; the panels slide in from it.
  int32_t CursorMoveTime = 0;

  // The scratch auto-repeat: the code it sends (200 Up, 208 Down, 0 none).
  int16_t ScratchRepeat = 0;
  int32_t ScratchPressTime = 0;
  int32_t ScratchRepeatTime = 0;

  // Ranking of the chart under the cursor.

  // The title split of the entry under the cursor, and the header's name.
  std::string MainTitle, SubTitle;
  std::string ListName;
  int32_t JukeCursor = 0;

  // Course editor fields the select screens show and set.
  std::string courseName;
  bool courseMaking = false;
  uint8_t courseLevel = 0;
  uint8_t courseNumSongs = 0;
  uint8_t CourseEditRow = 0;
  int32_t CourseEditCursor = 0;
  int32_t CourseListCursor = 0;

  // Set while this player's chart is decided in a network game.
  bool SelectLocked = false;
  // The select music's volume in hundredths of a decibel (0 full).
  int32_t SelectSoundVolume = 0;

  Rect BannerRect{0, 0, 192, 144};
  Rect BannerScreenRect{304, 78, 496, 222};
  Rect FormScreenRect{0, 0, 640, 480};
};
extern SelectState selectscreen;

// Sprites of the select-screen sheet and the noise picture.
struct SelectSprites {
  Rect SSLevelMarkRect{0, 0, 20, 20};
  std::array<Rect, 4> SSRankIconRects{};
  std::array<Rect, 4> SSBeatLampRects{};
  std::array<Rect, 6> SSPlayerIconRects{};
  // [column][state]: state 0 on, 1 off.
  std::array<std::array<Rect, 2>, 10> SSOptionIconRects{};
  std::array<Rect, 10> SSLabelRects{};
  Rect SSKnobRect{0, 140, 12, 152};
  std::array<Rect, 10> SSNoiseRects{};
  NumberFont SSNumberFont;
};
extern SelectSprites selectsprites;

// Sets every sprite table; the noise windows are drawn from rnd, as at
// start-up.
void SetSelectRects();

// The song list the select screens show, as pointers into its owner. Every
// pointer may be null (then the list counts as empty).
struct SelectList {
  std::vector<SongRecord>* SongList = nullptr;
  int32_t* SongCount = nullptr;
  int32_t* SongIndex = nullptr;
  std::vector<bool>* SongCleared = nullptr;
  std::vector<bool>* SongHasRecord = nullptr;

  // The last index that is really there (-1 empty): SongCount, cut to what
  // the vectors hold, so that no index taken from it can run past them.
  int32_t Last() const;
  // The entry at i, or nullptr when i is outside the list.
  const SongRecord* At(int32_t i) const;
  bool Cleared(int32_t i) const;
  bool HasRecord(int32_t i) const;
  int32_t Index() const { return SongIndex ? *SongIndex : 0; }
};

// What the select screens ask of the layers above them. Until those put
// their calls in, the list is empty and the calls do nothing.
struct SelectHooks {
  SelectList (*List)() = [] { return SelectList{}; };
  // Hands over to the song road once a wipe or shutter has ended.
  void (*FadeEndSubject)() = [] {};
  // The score file of a chart (beside it, or its copy for read-only folders).
  std::string (*ScoreFilePath)(const std::string& chartPath) = nullptr;
};
extern SelectHooks selecthooks;

// The chart's path up to its last "." (the dot kept) followed by ext.
std::string SiblingFile(const std::string& chartPath, const std::string& ext);

void ResetSelectState();

}  // namespace kvt
