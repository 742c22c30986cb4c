// The skin tables read from a skin file (*.brd): pictures, animated clips,
// digit fonts and the position of every element of the play screen.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/channels.h"
#include "platform/surface.h"

namespace kvt {

// The position of one element. Res is a clip id for pictures and a
// number-font id for numbers; for numbers W is the digit count.
struct SkinRect {
  uint8_t Res = 0;
  int16_t X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const SkinRect&) const = default;
};
// A skin position the skin never gave is all zeros and draws nothing.
inline bool SkinRectDefined(const SkinRect& r) { return r.Res != 0 || r.X != 0 || r.Y != 0 || r.W != 0 || r.H != 0; }

// An animated sprite cut from one skin surface.
struct ClipSprite {
  uint8_t Surface = 0;
  int16_t FrameCount = 0;
  std::vector<Rect> Frames;  // 0..FrameCount-1
  uint8_t Mode = 0;          // 0 not defined, 1 timed in ms, 2 timed in chart units
  float Interval = 0;        // ms or chart units per frame, never negative
  Rect Current{};            // the frame to draw now
  int32_t Width = 0, Height = 0;
};

// A bitmap digit font: glyphs "/", "0".."9", "-", ".", ":" at 0..13.
struct NumberFont {
  uint8_t Surface = 0;
  std::array<Rect, 16> Glyphs{};
  int32_t Width = 0, Height = 0;
  uint8_t Spacing = 0;
};

// NoteSprites holds channels 10..60 at channel - 10: a lane's sprite at
// its channel, the bar line of player p (0, 1) at 10 x p, which are the
// channels 10 and 20 no note uses.
constexpr int32_t NOTE_SPRITE_FIRST_CHANNEL = 10;
constexpr int32_t NOTE_SPRITE_LAST_CHANNEL = 60;
constexpr int32_t NoteSpriteIndex(int32_t ch) { return ch - NOTE_SPRITE_FIRST_CHANNEL; }
constexpr int32_t BarLineSpriteIndex(int32_t player) { return NoteSpriteIndex(NOTE_SPRITE_FIRST_CHANNEL * (player + 1)); }

// The note sprite of one channel (index NoteSpriteIndex).
struct NoteSprite {
  uint8_t Clip = 0;
  int16_t X = 0;        // in use, from NormalX or RightX
  int16_t YOffset = 0;  // minus the note clip's height
  int16_t NormalX = 0;  // scratch lane on the left
  int16_t RightX = 0;   // scratch lane on the right
  uint8_t LightClip = 0;
};

// {x, y, w, h} of an area of the screen.
struct SkinArea {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const SkinArea&) const = default;
};

// The BGA area in use.
using BgaAreaRec = SkinArea;

// Grades index the judgement tables: 4 PERFECT, 3 GREAT, 2 GOOD, 1 BAD, 0 POOR.
constexpr int SKIN_OPTIONS = 41;

struct SkinTables {
  std::array<SurfacePtr, 256> SkinSurfaces;  // surface 1 is the system-font sheet
  SurfacePtr SkinBackSurface;

  std::array<ClipSprite, 256> ClipSprites;
  int16_t ClipCount = -1;  // index of the last entry of ClipList
  std::array<uint8_t, 256> ClipList{};

  std::array<NumberFont, 256> NumberFonts;
  std::array<NoteSprite, NOTE_SPRITE_LAST_CHANNEL - NOTE_SPRITE_FIRST_CHANNEL + 1> NoteSprites;  // by NoteSpriteIndex

  int16_t LayerCount = -1;
  std::array<uint8_t, 256> LayerIds{};
  std::array<uint8_t, 256> LayerClip{};
  std::array<int32_t, 256> LayerX{}, LayerY{};
  std::array<bool, 256> LayerDoubleOnly{};

  // 0 player 1, 1 player 1 right scratch, 2 player 2, 3 player 2 right scratch.
  std::array<SkinRect, 4> KeyRects{};
  SkinRect BpmPos, PlayTimePos, PlayLengthPos, ProgressPos, StagePos, FpsPos;
  SkinRect JudgeCountPos[2][5]{};
  SkinRect ScorePos[2]{}, JPtsPos[2]{}, MaxComboPos[2]{}, GaugeNumberPos[2]{};
  SkinRect GaugeBarRects[2]{}, GaugeBgRects[2]{}, ExGaugeBarRects[2]{}, ExGaugeBgRects[2]{};
  float GaugeStep = 0;
  int32_t NoMissClip = 0, MaxComboClip = 0, PressureClip = 0, ComboGraphClip = 0,
          ComboGraphBgClip = 0;
  SkinRect FanRects[2][4]{};         // gauge levels 0, 20, 80, 99
  SkinRect LineRects[2][2][16]{};    // (player, side, kind)
  int16_t LineCount[2] = {-1, -1};   // index of the last entry of LineKinds
  uint8_t LineKinds[2][256]{};
  SkinRect JudgeSpriteRects[2][5]{};  // (player, grade)
  SkinRect JudgePosRects[2][2]{};     // (player, side)
  SkinRect OptionIcons[2][SKIN_OPTIONS]{};
  SkinArea BgaAreas[2]{};  // one and two play fields
  uint8_t ComboFont = 0;
  std::array<SkinRect, 4> LenRects{};
  std::array<bool, 4> LenDefined{};
  SkinArea MessageArea, TitleArea;
  SkinRect BlinkRects[2][NUM_LANES]{};  // (side, channel - FIRST_NOTE_CHANNEL)
  SkinRect ClassRects[2][7]{};   // SS, S, A, B, C, D, E
  std::array<SkinRect, 3> BombRects{};  // GOOD, GREAT, PERFECT
  std::array<Rect, 97> SysFontRects{};  // character code c at c - 32
  uint8_t SysFontCharW = 0, SysFontCharH = 0;
  int16_t JudgeLineY = 480;

  Rect ScreenRect{0, 0, 640, 480};
  // The BGA area in use (BgaAreas of the play-field count after a load);
  // zero until the start-up sets the default area.
  BgaAreaRec BgaArea;
  // How many system-font characters fit into the title area.
  int32_t TitleScrollChars = 0;
};
extern SkinTables skin;

// Reads the skin file at path into the skin tables. keep 0 clears the
// per-skin tables first; any other value reads over them as they are. A
// missing or unreadable file, or one without a single skin line, leaves
// the tables of the skin before and is logged.
void loadSkin(const std::string& path, int32_t keep = 0);

// The position fields of a skin line: Res (hex), X, Y, W, H after the first
// blank; each one absent, not a number or out of range is 0.
SkinRect ParseSkinRect(const std::string& line);

// Sets every note sprite's X from the players' scratch sides.
void ApplyScratchSide();

// Loads one skin picture (black colour key). Tests and the fuzz target swap
// it for one that reads no files.
using SkinPictureLoader = SurfacePtr (*)(const std::string& path);
extern SkinPictureLoader LoadSkinPicture;
SurfacePtr LoadSkinPictureFile(const std::string& path);

}  // namespace kvt
