// The option variables of the settings file, named after their keys.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

struct Settings {
  bool NoBGA = false, NoWAV = false, ShowObj = false, ShowBGA = false, PlaySound = false,
       PlayKeySound = false, UserPlay = false, UserRec = false, ShowRec = false, PlayRec = false,
       DEMOMode = false, ShowVLine = false, ShowGlid = false, PolMode = false, ShowGauge = false,
       Hidden = false, Sudden = false, Stealth = false, Reverse = false, Accel = false, Kelv = false,
       DontStretch = false, NOVSync = false, NOSMOOTHSCROLL = false, DirectBlt = false,
       WaitVBlank = false, JoyXYEnable = false, RealtimeStretch = false, CourseEffect = false,
       ShowClearedOnList = false, Windowed = false, Halfsize = false, DebugMode = false;
  bool ScratchSide[2] = {false, false};
  int32_t SleepTime = 0, WAVLoadmode = 0, BMPLoadmode = 0, BMPRelease = 0, CourseLoadMode = 0,
          NumObjs = 65535;
  uint8_t ScreenColors = 0, BMSPreview = 0, DRAWLIMIT = 0, ENDLESSMODE = 0;
  // Normal speed, as the settings table gives for a missing file or key,
  // so that a value that does not convert keeps normal speed as well.
  float HiSpeed = 1.0f, RealHiSpeed = 1.0f;
  std::string MyName, FontName, brd;
  // The network battle: the address a join connects to and the port a
  // session listens on and is joined at.
  std::string NetJoinAddress = "127.0.0.1";
  int32_t NetPort = 47624;
  std::string SkinMapFile[3];
  int32_t SkinMapIndex[3] = {0, 0, 0};  // skin list entries of the play styles
  int32_t SkinIndex = 0;                // skin list entry in use
  int32_t PreviewDelay = 500;  // interval of the preview-delay timer
  bool RandomSpeed = false;    // derived: HiSpeed 0 means random hi-speed
};

extern Settings settings;

// Select-screen options the chart reader honours while reading.
struct ReadOptions {
  int32_t ForcedPlayerSide = 0;  // 0 as written, 1 forced 1P, 2 forced 2P, 3 forced DP
  bool RandomMode = false;
  bool ExRandomMode = false;
  bool Mode4D = false;
  bool HardGauge = false;
  bool CourseMode = false;
  bool PreviewLoad = false;
  bool LoadAbort = false;
  bool SuddenDeath = false;
  bool ComboLinkedHiSpeed = false;
  // Split field: odd lanes fall to a judge line at half height, even lanes
  // and the scratch rise to it.
  bool SplitMode = false;
};

extern ReadOptions options;

// The main window's normal-state position and size (twips) and its window
// state (0 normal, 1 minimised, 2 maximised), as the main window hands them
// over at exit; written to the settings file, never read back.
struct MainFormPlacement {
  float Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t WindowState = 0;
};
extern MainFormPlacement mainFormPlacement;

// AppPath/_kvtfiles/kvt_conf.ini
std::string SettingsFilePath();
// A value of the settings file, decoded to UTF-8 (values written by the
// old program are CP932); up to 127 bytes of it, cut at its first NUL; the
// default when the file, section or key is missing.
std::string GetIniString(const std::string& file, const std::string& section, const std::string& key,
                         const std::string& def);
// Reads every option from the settings file (fixed defaults without one).
void LoadSettings();
// Writes every option to the settings file, keeping whatever else it holds.
void SaveSettings();

}  // namespace kvt
