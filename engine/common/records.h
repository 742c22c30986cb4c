// The records and enumerations every subsystem shares.
#pragma once
#include <cstdint>
#include <string>

#include "engine/common/channels.h"

namespace kvt {

// Judgement grades; every table of judge counts lists PERFECT first.
enum Judgement : int32_t { JUDGE_POOR = 0, JUDGE_BAD = 1, JUDGE_GOOD = 2, JUDGE_GREAT = 3, JUDGE_PERFECT = 4 };

// One chart object. Not stored in any file, so it may carry the exact tempo.
struct ObjRec {
  int32_t Measure = 0;
  int32_t Position = 0;
  int32_t PosInMeasure = 0;
  int32_t Channel = 0;
  int32_t Value = 0;
  bool Judged = false;
  float ScrollFactor = 1.0f;
  // Tempo a channel-03/08 object (or a course stage's reset) sets, exactly.
  float Tempo = 0.0f;
};

// The header record of one chart; its file form is shared by the list,
// course and replay files.
struct SongRecord {
  std::string Title, Artist, Genre;
  float BPM = 0.0f;
  int32_t Player = 0;
  int32_t PlayLevel = 0;
  std::string MidiFile;
  int32_t Rank = 0;
  int32_t VolWav = 0;
  int32_t Total = 0;
  int32_t Length = 0;
  std::string StageFile;
  int32_t WavCount = 0;
  int32_t BmpCount = 0;
  std::string Path;
};

// The header of a course (in course files: stars, song count, reserved,
// total length).
struct CourseHeader {
  uint8_t Level = 0;     // the course's stars
  uint8_t NumSongs = 0;  // the number of its songs
  int32_t Reserved = 0;
  int32_t TotalLength = 0;
};

struct RankEntry {
  bool Cleared = false;
  std::string PlayerName = "        ";  // 8 single-byte characters, blank padded
  float Score = 0, JudgePoints = 0, HiSpeed = 0, RealHiSpeed = 0;
  int16_t MaxCombo = 0;
  uint8_t ClassIndex = 0;
  uint8_t HideFlags = 0, RandomFlags = 0, PlayFlags = 0;
  int16_t Reserved = 0;  // the two reserved option bytes, written as 0
  int16_t JudgeCounts[5] = {0, 0, 0, 0, 0};  // PERFECT first
};

struct PlayRecordEvent {
  int32_t Position = 0;
  int32_t Code = 0;
  float Value = 0;
  int32_t Extra = 0;
  int16_t Reserved = 0;
};

// Codes of PlayRecordEvent besides the lane channels.
constexpr int32_t REC_QUIT = 1024;
constexpr int32_t REC_HISPEED = 1025;
constexpr int32_t REC_REALHISPEED = 1026;

// One player of a network battle (memory only; messages carry its fields
// one by one).
struct NetPlayer {
  std::string Name;
  int32_t DPID = 0;  // the player's session id
  std::string Genre, Title, Artist;  // of the player's chart
  uint8_t PlayLevel = 0;
  int32_t Length = 0;  // ms
  bool Decided = false, Ready = false, Ended = false;
  float Gauge = 0, JudgePoints = 0, Score = 0;
  int16_t NoteCount = 0;
  int16_t JudgeCounts[5] = {0, 0, 0, 0, 0};  // PERFECT first
};

// One skin file of the skin list.
struct SkinEntry {
  std::string Path;
  std::string Title;
  // 0 any play style, 1 one player, 2 two players, 3 both sides.
  bool Styles[4] = {false, false, false, false};
};

// The screens of the main window: the values of ScreenMode.
enum ScreenModeId : int32_t {
  ModeSongSelect = 0,    // song list
  ModeNetDecided = 1,    // network: own chart decided, waiting for the others
  ModeNetReady = 2,      // network: all decided, loading and waiting for the start
  ModePlay = 3,          // loading screen and play
  ModePlayEnd = 4,       // play ended (network: waiting for the others)
  ModeResult = 5,        // result screen
  ModeJukeSelect = 6,    // list of jukebox lists
  ModeCourseSelect = 7,  // course list
  ModeCoursePick = 8,    // course editor starts picking a chart (held only for an instant)
  ModeCourseName = 9,    // course editor: typing the course name
  ModeCourseEdit = 10,   // course editor
  ModeNameEntry = 11,    // ranking name entry
  ModeLaneOption = 12,   // lane-option screen (auto-play per lane)
};

// The values of TransitionState (a byte).
constexpr uint8_t TRANS_NONE = 0;
constexpr uint8_t TRANS_SHUTTER_CLOSE = 1;  // also the end fade of a play; 200 ms
constexpr uint8_t TRANS_SHUTTER_OPEN = 2;   // 200 ms
constexpr uint8_t TRANS_FAILED = 3;         // fade-out of a failed play; 2000 ms
constexpr uint8_t TRANS_COURSE_WIPE_IN = 21;
constexpr uint8_t TRANS_COURSE_WIPE_OUT = 22;
constexpr uint8_t TRANS_TILE_FALL = 200;    // tile fall of the saved screen
constexpr uint8_t TRANS_STAGE_ZOOM = 201;   // course stage picture zoom before a tile fall

// Key codes 0..400: keyboard scan codes (set 1, extended keys 0x80 and up)
// 0..255, then 40 codes per joystick.
constexpr int32_t KEY_CODE_MAX = 400;
constexpr int32_t KEY_CODE_COUNT = 401;
constexpr int16_t DIK_ESCAPE = 0x01, DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_4 = 0x05, DIK_5 = 0x06,
                  DIK_6 = 0x07, DIK_7 = 0x08, DIK_8 = 0x09, DIK_9 = 0x0A, DIK_0 = 0x0B, DIK_MINUS = 0x0C,
                  DIK_EQUALS = 0x0D, DIK_BACK = 0x0E, DIK_TAB = 0x0F, DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12,
                  DIK_R = 0x13, DIK_T = 0x14, DIK_Y = 0x15, DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18,
                  DIK_P = 0x19, DIK_LBRACKET = 0x1A, DIK_RBRACKET = 0x1B, DIK_RETURN = 0x1C,
                  DIK_LCONTROL = 0x1D, DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20, DIK_F = 0x21, DIK_G = 0x22,
                  DIK_H = 0x23, DIK_J = 0x24, DIK_K = 0x25, DIK_L = 0x26, DIK_SEMICOLON = 0x27,
                  DIK_APOSTROPHE = 0x28, DIK_GRAVE = 0x29, DIK_LSHIFT = 0x2A, DIK_BACKSLASH = 0x2B,
                  DIK_Z = 0x2C, DIK_X = 0x2D, DIK_C = 0x2E, DIK_V = 0x2F, DIK_B = 0x30, DIK_N = 0x31,
                  DIK_M = 0x32, DIK_COMMA = 0x33, DIK_PERIOD = 0x34, DIK_SLASH = 0x35, DIK_RSHIFT = 0x36,
                  DIK_MULTIPLY = 0x37, DIK_LMENU = 0x38, DIK_SPACE = 0x39, DIK_CAPITAL = 0x3A,
                  DIK_F1 = 0x3B, DIK_F2 = 0x3C, DIK_F3 = 0x3D, DIK_F4 = 0x3E, DIK_F5 = 0x3F, DIK_F6 = 0x40,
                  DIK_F7 = 0x41, DIK_F8 = 0x42, DIK_F9 = 0x43, DIK_F10 = 0x44, DIK_NUMLOCK = 0x45,
                  DIK_SCROLL = 0x46, DIK_NUMPAD7 = 0x47, DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49,
                  DIK_SUBTRACT = 0x4A, DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C, DIK_NUMPAD6 = 0x4D,
                  DIK_ADD = 0x4E, DIK_NUMPAD1 = 0x4F, DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51,
                  DIK_NUMPAD0 = 0x52, DIK_DECIMAL = 0x53, DIK_OEM_102 = 0x56, DIK_F11 = 0x57, DIK_F12 = 0x58,
                  DIK_F13 = 0x64, DIK_F14 = 0x65, DIK_F15 = 0x66, DIK_KANA = 0x70, DIK_ABNT_C1 = 0x73,
                  DIK_CONVERT = 0x79, DIK_NOCONVERT = 0x7B, DIK_YEN = 0x7D, DIK_ABNT_C2 = 0x7E,
                  DIK_NUMPADEQUALS = 0x8D, DIK_CIRCUMFLEX = 0x90, DIK_AT = 0x91, DIK_COLON = 0x92,
                  DIK_UNDERLINE = 0x93, DIK_KANJI = 0x94, DIK_NUMPADENTER = 0x9C, DIK_RCONTROL = 0x9D,
                  DIK_NUMPADCOMMA = 0xB3, DIK_DIVIDE = 0xB5, DIK_SYSRQ = 0xB7, DIK_RMENU = 0xB8,
                  DIK_PAUSE = 0xC5, DIK_HOME = 0xC7, DIK_UP = 0xC8, DIK_PRIOR = 0xC9, DIK_LEFT = 0xCB,
                  DIK_RIGHT = 0xCD, DIK_END = 0xCF, DIK_DOWN = 0xD0, DIK_NEXT = 0xD1, DIK_INSERT = 0xD2,
                  DIK_DELETE = 0xD3, DIK_LWIN = 0xDB, DIK_RWIN = 0xDC, DIK_APPS = 0xDD;

// Joystick j's code k is 256 + 40 j + k: k 0..3 the stick directions (only
// with JoyXYEnable), k 4 + b button b (0..31).
constexpr int32_t JOY_CODE_BASE = 256;
constexpr int32_t JOY_CODES_PER_STICK = 40;
constexpr int32_t JOY_LEFT = 0, JOY_RIGHT = 1, JOY_UP = 2, JOY_DOWN = 3, JOY_BUTTON0 = 4;
constexpr int32_t JoyCode(int32_t joystick, int32_t k) { return JOY_CODE_BASE + JOY_CODES_PER_STICK * joystick + k; }

// The values of KeyFunctionMap: 0 unbound, the menu functions 1..8, and the
// lane channels 11..19 (player 1; 16 and 17 the scratch turned left and
// right) and 21..29 (player 2). 9, 10 and 20 are not used.
enum KeyFunction : int16_t {
  KeyFnNone = 0,
  KeyFnEsc = 1,
  KeyFnTab = 2,
  KeyFnEnter = 3,
  KeyFnUp = 4,
  KeyFnDown = 5,
  KeyFnLeft = 6,
  KeyFnRight = 7,
  KeyFnShift = 8,  // the function shift
};
constexpr bool IsMenuFunction(int32_t v) { return v >= KeyFnEsc && v <= KeyFnShift; }
constexpr bool IsLaneFunction(int32_t v) { return IsP1NoteChannel(v) || IsP2NoteChannel(v); }

}  // namespace kvt
