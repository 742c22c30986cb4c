#include "engine/common/settings.h"

#include <cfloat>
#include <cmath>

#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/numfmt.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace kvt {

std::string SettingsFilePath() { return AppPath + "/_kvtfiles/kvt_conf.ini"; }

namespace {
std::string iniValue(std::string v) {
  size_t nul = v.find('\0');
  if (nul != std::string::npos) v.resize(nul);
  return DecodeExternalText(v);
}
}  // namespace

std::string GetIniString(const std::string& file, const std::string& section, const std::string& key,
                         const std::string& def) {
  return iniValue(GetPrivateProfileString(section, key, def, file, 128));
}

namespace {

constexpr int32_t kDefaultNumObjs = 65535;

std::string defaultScreenSkin() { return AppPath + "/_kvtfiles/kvt_scr.brd"; }
std::string defaultSkin() { return AppPath + "/_kvtfiles/default.brd"; }
std::string defaultDpSkin() { return AppPath + "/_kvtfiles/default_dp.brd"; }

bool equalsIgnoreCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// Conversions: each gives false for text that does not convert, and the
// variable then keeps its value.
bool toBool(const std::string& s, bool& out) {
  if (equalsIgnoreCase(s, "True")) return out = true, true;
  if (equalsIgnoreCase(s, "False")) return out = false, true;
  double v;
  if (!ParseStrictNumber(s, v)) return false;
  out = v != 0;
  return true;
}
bool toWhole(const std::string& s, double lo, double hi, double& out) {
  double v;
  if (!ParseStrictNumber(s, v)) return false;
  v = std::nearbyint(v);  // halves to even
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}
bool toInt32(const std::string& s, int32_t& out) {
  double v;
  if (!toWhole(s, -2147483648.0, 2147483647.0, v)) return false;
  out = static_cast<int32_t>(v);
  return true;
}
bool toByte(const std::string& s, uint8_t& out) {
  double v;
  if (!toWhole(s, 0, 255, v)) return false;
  out = static_cast<uint8_t>(v);
  return true;
}
bool toSingle(const std::string& s, float& out) {
  double v;
  if (!ParseStrictNumber(s, v, true) || std::fabs(v) > FLT_MAX) return false;
  out = static_cast<float>(v);
  return true;
}

// Reads the file once and then looks every key up as GetIniString would.
struct Reader {
  IniDocument doc;
  std::string get(const char* section, const char* key, const std::string& def) const {
    return iniValue(GetProfileString(doc, section, key, def, 128));
  }
  void flag(const char* section, const char* key, const char* def, bool& var) const {
    bool v;
    if (toBool(get(section, key, def), v)) var = v;
  }
  void number(const char* section, const char* key, const std::string& def, int32_t& var) const {
    int32_t v;
    if (toInt32(get(section, key, def), v)) var = v;
  }
  void byte(const char* section, const char* key, const char* def, uint8_t& var) const {
    uint8_t v;
    if (toByte(get(section, key, def), v)) var = v;
  }
  void single(const char* section, const char* key, const char* def, float& var) const {
    float v;
    if (toSingle(get(section, key, def), v)) var = v;
  }
  // The scratch sides are numbers only: "True" leaves them as they are.
  void scratch(const char* key, const char* def, bool& var) const {
    double v;
    if (ParseStrictNumber(get("SETTING", key, def), v)) var = v != 0;
  }
};

void readFile(const std::string& file) {
  Settings& s = settings;
  Reader r;
  r.doc.Load(file);
  r.number("Setting", "Sleep", "", s.SleepTime);
  r.flag("Setting", "NoBGA", "", s.NoBGA);
  r.flag("Setting", "NoWAV", "", s.NoWAV);
  r.flag("Setting", "ShowObj", "", s.ShowObj);
  r.flag("Setting", "ShowBGA", "", s.ShowBGA);
  r.flag("Setting", "PlaySound", "", s.PlaySound);
  r.flag("Setting", "PlayKeySound", "", s.PlayKeySound);
  r.flag("Setting", "UserPlay", "", s.UserPlay);
  r.flag("Setting", "UserRec", "", s.UserRec);
  r.flag("Setting", "ShowRec", "", s.ShowRec);
  r.flag("Setting", "PlayRec", "", s.PlayRec);
  r.flag("Setting", "DEMOMode", "", s.DEMOMode);
  r.flag("Setting", "ShowVLine", "", s.ShowVLine);
  r.flag("Setting", "ShowGlid", "", s.ShowGlid);
  // A file without these keys plays at normal speed rather than at a
  // random hi-speed and a stopped clock.
  r.single("Setting", "HiSpeed", "1", s.HiSpeed);
  r.single("Setting", "RealHiSpeed", "1", s.RealHiSpeed);
  r.flag("Setting", "PolMode", "", s.PolMode);
  r.flag("Setting", "ShowGauge", "", s.ShowGauge);
  r.flag("NoteSetting", "Hidden", "", s.Hidden);
  r.flag("NoteSetting", "Sudden", "", s.Sudden);
  r.flag("NoteSetting", "Stealth", "", s.Stealth);
  r.flag("NoteSetting", "Reverse", "", s.Reverse);
  r.flag("NoteSetting", "Accel", "", s.Accel);
  r.flag("NoteSetting", "Kelv", "", s.Kelv);
  r.flag("Setting", "DontStretch", "0", s.DontStretch);
  s.MyName = r.get("NetSetting", "MyName", "Default");
  r.byte("Setting", "ScreenColors", "1", s.ScreenColors);
  r.number("Setting", "WAVLoadmode", "0", s.WAVLoadmode);
  r.number("Setting", "BMPLoadmode", "0", s.BMPLoadmode);
  r.number("Setting", "BMPRelease", "0", s.BMPRelease);
  r.byte("Setting", "BMSPreview", "1", s.BMSPreview);
  r.number("Setting", "CourseLoadMode", "1", s.CourseLoadMode);
  r.flag("Setting", "NOVSync", "0", s.NOVSync);
  s.FontName = r.get("Setting", "Font", "ＭＳ Ｐゴシック");
  s.brd = r.get("Setting", "brd", defaultScreenSkin());
  r.byte("Setting", "DRAWLIMIT", "1", s.DRAWLIMIT);
  r.byte("Setting", "ENDLESSMODE", "1", s.ENDLESSMODE);
  r.flag("Setting", "NOSMOOTHSCROLL", "0", s.NOSMOOTHSCROLL);
  r.flag("Setting", "DirectBlt", "0", s.DirectBlt);
  r.flag("Setting", "JoyXYEnable", "0", s.JoyXYEnable);
  r.flag("Setting", "WaitVBlank", "True", s.WaitVBlank);
  r.flag("Setting", "RealtimeStretch", "False", s.RealtimeStretch);
  r.flag("Setting", "CourseEffect", "True", s.CourseEffect);
  r.flag("Setting", "ShowClearedOnList", "True", s.ShowClearedOnList);
  // A timer interval takes 0..65535 ms; anything else leaves it alone.
  double delay;
  if (toWhole(r.get("Setting", "PreviewDelay", std::to_string(s.PreviewDelay)), 0, 65535, delay))
    s.PreviewDelay = static_cast<int32_t>(delay);
  s.SkinMapFile[0] = r.get("SKIN", "1P", defaultSkin());
  s.SkinMapFile[1] = r.get("SKIN", "2P", defaultSkin());
  s.SkinMapFile[2] = r.get("SKIN", "DP", defaultDpSkin());
  r.number("Core", "numObjs", std::to_string(kDefaultNumObjs), s.NumObjs);
  r.flag("Core", "Windowed", "False", s.Windowed);
  r.flag("Core", "Halfsize", "False", s.Halfsize);
  r.scratch("SCRATCH1P", "0", s.ScratchSide[0]);
  r.scratch("SCRATCH2P", "1", s.ScratchSide[1]);
  r.flag("Core", "Debug", "False", s.DebugMode);
}

void noFileDefaults() {
  Settings& s = settings;
  s.SleepTime = 0;
  s.HiSpeed = 1.0f;
  s.RealHiSpeed = 1.0f;
  s.UserPlay = true;
  s.DebugMode = false;
  s.ShowBGA = true;
  s.ShowObj = true;
  s.PlaySound = true;
  s.PlayKeySound = false;
  s.ShowGauge = true;
  s.ScreenColors = 1;
  s.BMPRelease = 0;
  s.BMSPreview = 1;
  s.CourseLoadMode = 0;
  s.ENDLESSMODE = 1;
  s.NOSMOOTHSCROLL = false;
  s.DRAWLIMIT = 1;
  s.MyName = "Default";
  s.brd = defaultScreenSkin();
  s.CourseEffect = true;
  s.ShowClearedOnList = true;
  s.NumObjs = kDefaultNumObjs;
  s.SkinMapFile[0] = defaultSkin();
  s.SkinMapFile[1] = defaultSkin();
  s.SkinMapFile[2] = defaultDpSkin();
}

}  // namespace

void LoadSettings() {
  const std::string file = SettingsFilePath();
  settings.NumObjs = kDefaultNumObjs;
  if (FileExists(file)) {
    readFile(file);
  } else {
    noFileDefaults();
  }
  // Values that would stop the chart clock, divide by zero or leave no room
  // for a chart fall back to their defaults; a negative frame sleep would
  // sleep for ever. A hi-speed of exactly 0 is the random hi-speed.
  if (settings.HiSpeed < 0) settings.HiSpeed = 1.0f;
  if (!(settings.RealHiSpeed > 0)) settings.RealHiSpeed = 1.0f;
  if (settings.NumObjs <= 0) settings.NumObjs = kDefaultNumObjs;
  if (settings.SleepTime < 0) settings.SleepTime = 0;
  if (settings.HiSpeed == 0.0f) settings.RandomSpeed = true;
}

void SaveSettings() {
  const std::string file = SettingsFilePath();
  IniDocument doc;
  // A settings file that is there but cannot be read is not written over.
  if (!doc.Load(file) && FileExists(file)) return;
  const Settings& s = settings;
  auto put = [&](const char* section, const char* key, const std::string& value) { doc.Set(section, key, value); };
  auto flag = [&](const char* section, const char* key, bool v) { put(section, key, BoolText(v)); };
  auto num = [&](const char* section, const char* key, int32_t v) { put(section, key, std::to_string(v)); };

  const MainFormPlacement& m = mainFormPlacement;
  put("MainForm", "Left", FloatText(m.Left));
  put("MainForm", "Top", FloatText(m.Top));
  put("MainForm", "Width", FloatText(m.Width));
  put("MainForm", "Height", FloatText(m.Height));
  num("MainForm", "WindowState", m.WindowState);

  num("Setting", "Sleep", s.SleepTime);
  flag("Setting", "NoBGA", s.NoBGA);
  flag("Setting", "NoWAV", s.NoWAV);
  flag("Setting", "ShowObj", s.ShowObj);
  flag("Setting", "ShowBGA", s.ShowBGA);
  flag("Setting", "PlaySound", s.PlaySound);
  flag("Setting", "PlayKeySound", s.PlayKeySound);
  flag("Setting", "UserPlay", s.UserPlay);
  flag("Setting", "UserRec", s.UserRec);
  flag("Setting", "ShowRec", s.ShowRec);
  flag("Setting", "PlayRec", s.PlayRec);
  flag("Setting", "DEMOMode", s.DEMOMode);
  flag("Setting", "ShowVLine", s.ShowVLine);
  flag("Setting", "ShowGlid", s.ShowGlid);
  put("Setting", "HiSpeed", FloatText(s.HiSpeed));
  put("Setting", "RealHiSpeed", FloatText(s.RealHiSpeed));
  flag("Setting", "PolMode", s.PolMode);
  put("NetSetting", "MyName", s.MyName);
  flag("Setting", "ShowGauge", s.ShowGauge);
  flag("NoteSetting", "Hidden", s.Hidden);
  flag("NoteSetting", "Sudden", s.Sudden);
  flag("NoteSetting", "Stealth", s.Stealth);
  flag("NoteSetting", "Reverse", s.Reverse);
  flag("NoteSetting", "Accel", s.Accel);
  flag("NoteSetting", "Kelv", s.Kelv);
  flag("Setting", "DontStretch", s.DontStretch);
  num("Setting", "ScreenColors", s.ScreenColors);
  num("Setting", "WAVLoadmode", s.WAVLoadmode);
  num("Setting", "BMPLoadmode", s.BMPLoadmode);
  num("Setting", "BMPRelease", s.BMPRelease);
  num("Setting", "BMSPreview", s.BMSPreview);
  num("Setting", "CourseLoadMode", s.CourseLoadMode);
  flag("Setting", "NOVSync", s.NOVSync);
  put("Setting", "Font", s.FontName);
  put("Setting", "brd", s.brd);
  num("Setting", "DrawLimit", s.DRAWLIMIT);
  num("Setting", "ENDLESSMODE", s.ENDLESSMODE);
  flag("Setting", "NOSMOOTHSCROLL", s.NOSMOOTHSCROLL);
  flag("Setting", "DirectBlt", s.DirectBlt);
  flag("Setting", "WaitVBlank", s.WaitVBlank);
  flag("Setting", "JoyXYEnable", s.JoyXYEnable);
  flag("Setting", "RealtimeStretch", s.RealtimeStretch);
  flag("Setting", "CourseEffect", s.CourseEffect);
  flag("Setting", "ShowClearedOnList", s.ShowClearedOnList);
  num("Setting", "PreviewDelay", s.PreviewDelay);
  put("Setting", "SCRATCH1P", s.ScratchSide[0] ? "1" : "0");
  put("Setting", "SCRATCH2P", s.ScratchSide[1] ? "1" : "0");
  put("Skin", "1P", s.SkinMapFile[0]);
  put("Skin", "2P", s.SkinMapFile[1]);
  put("Skin", "DP", s.SkinMapFile[2]);
  num("Core", "numObjs", s.NumObjs);
  flag("Core", "Windowed", s.Windowed);
  flag("Core", "Halfsize", s.Halfsize);
  flag("Core", "Debug", s.DebugMode);
  doc.Save(file);
}

}  // namespace kvt
