#include "engine/common/settings.h"

#include <cfloat>
#include <cmath>
#include <type_traits>
#include <variant>

#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numfmt.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace kvt {

std::string SettingsFilePath() { return DataFolder() + "/kvt_conf.ini"; }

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

// ---------------------------------------------------------------------------
// The settings table: every key of the file once, in the order a fresh file
// is written. Reading, the defaults of a missing file and writing all walk
// it, so a key cannot be read under one default and written under another.

// The variable a key fills; its type decides how the text converts.
using VarRef = std::variant<bool*, int32_t*, uint8_t*, float*, std::string*>;

// How a value is written. A flag is "True"/"False"; the scratch sides are
// read as numbers only and written as "1"/"0".
enum class Form { Standard, Digit01 };

// A default of one of the two default columns.
struct Default {
  enum Source {
    NotRead,    // the key is only written
    Unchanged,  // the variable keeps its value
    Text,       // this text, converted as a value of the file would be
    DataFile,   // the file of that name in the data folder
    Current,    // the variable's own value as text (a missing key keeps it)
  } source;
  const char* text;
};
constexpr Default kNotRead{Default::NotRead, ""};
constexpr Default kUnchanged{Default::Unchanged, ""};
constexpr Default kCurrent{Default::Current, ""};
constexpr Default Is(const char* text) { return {Default::Text, text}; }
constexpr Default InDataFolder(const char* name) { return {Default::DataFile, name}; }

// The values a variable may hold after loading, and what happens outside.
struct Range {
  enum Action {
    Any,     // no limit beyond the type's own
    Refuse,  // a value read outside does not convert: the variable keeps its value
    Clamp,   // held to the nearer end
    Reset,   // falls back to the default of a missing file
  } action;
  double lo, hi;
};
constexpr Range kAny{Range::Any, 0, 0};
constexpr Range Refuse(double lo, double hi) { return {Range::Refuse, lo, hi}; }
constexpr Range Clamp(double lo, double hi) { return {Range::Clamp, lo, hi}; }
constexpr Range Reset(double lo, double hi) { return {Range::Reset, lo, hi}; }

// A real hi-speed below this leaves the chart standing (a 120 BPM chart
// would take over three minutes a measure); above the upper bound a chart
// runs measures within a frame and high tempos overflow the scroll tempo.
constexpr float kMinRealHiSpeed = 0.01f;  // compared as the float the variable holds
constexpr float kMaxRealHiSpeed = 100.0f;

struct SettingKey {
  const char* section;
  const char* key;
  VarRef (*var)();
  Form form;
  Default keyMissing;   // the file is there but the key is not
  Default fileMissing;  // there is no settings file
  Range range;
};

#define KVT_S(field) [] { return VarRef{&settings.field}; }
#define KVT_M(field) [] { return VarRef{&mainFormPlacement.field}; }
constexpr Form kStd = Form::Standard;

const SettingKey kSettingKeys[] = {
    // The main window's normal placement, handed over at exit; never read.
    {"MainForm", "Left", KVT_M(Left), kStd, kNotRead, kNotRead, kAny},
    {"MainForm", "Top", KVT_M(Top), kStd, kNotRead, kNotRead, kAny},
    {"MainForm", "Width", KVT_M(Width), kStd, kNotRead, kNotRead, kAny},
    {"MainForm", "Height", KVT_M(Height), kStd, kNotRead, kNotRead, kAny},
    {"MainForm", "WindowState", KVT_M(WindowState), kStd, kNotRead, kNotRead, kAny},
    // The frame sleep keys keep it in 0..15; a larger value would sleep
    // for days each frame, a negative one for ever.
    {"Setting", "Sleep", KVT_S(SleepTime), kStd, kUnchanged, Is("0"), Clamp(0, 15)},
    {"Setting", "NoBGA", KVT_S(NoBGA), kStd, kUnchanged, kUnchanged, kAny},
    {"Setting", "NoWAV", KVT_S(NoWAV), kStd, kUnchanged, kUnchanged, kAny},
    {"Setting", "ShowObj", KVT_S(ShowObj), kStd, kUnchanged, Is("True"), kAny},
    {"Setting", "ShowBGA", KVT_S(ShowBGA), kStd, kUnchanged, Is("True"), kAny},
    {"Setting", "PlaySound", KVT_S(PlaySound), kStd, kUnchanged, Is("True"), kAny},
    {"Setting", "PlayKeySound", KVT_S(PlayKeySound), kStd, kUnchanged, Is("False"), kAny},
    {"Setting", "UserPlay", KVT_S(UserPlay), kStd, kUnchanged, Is("True"), kAny},
    {"Setting", "UserRec", KVT_S(UserRec), kStd, kUnchanged, kUnchanged, kAny},
    {"Setting", "ShowRec", KVT_S(ShowRec), kStd, kUnchanged, kUnchanged, kAny},
    {"Setting", "PlayRec", KVT_S(PlayRec), kStd, kUnchanged, kUnchanged, kAny},
    {"Setting", "DEMOMode", KVT_S(DEMOMode), kStd, kUnchanged, kUnchanged, kAny},
    {"Setting", "ShowVLine", KVT_S(ShowVLine), kStd, kUnchanged, kUnchanged, kAny},
    {"Setting", "ShowGlid", KVT_S(ShowGlid), kStd, kUnchanged, kUnchanged, kAny},
    // A file without the speeds plays at normal speed rather than at a
    // random hi-speed and a stopped clock. A hi-speed of exactly 0 is the
    // random hi-speed; below that it falls back.
    {"Setting", "HiSpeed", KVT_S(HiSpeed), kStd, Is("1"), Is("1"), Reset(0, FLT_MAX)},
    {"Setting", "RealHiSpeed", KVT_S(RealHiSpeed), kStd, Is("1"), Is("1"),
     Reset(kMinRealHiSpeed, kMaxRealHiSpeed)},
    {"Setting", "PolMode", KVT_S(PolMode), kStd, kUnchanged, kUnchanged, kAny},
    {"NetSetting", "MyName", KVT_S(MyName), kStd, Is("Default"), Is("Default"), kAny},
    // Where a join connects and the TCP port of the session; a port outside
    // 1..65535 falls back to the default.
    {"NetSetting", "kvtJoinAddress", KVT_S(NetJoinAddress), kStd, Is("127.0.0.1"), Is("127.0.0.1"), kAny},
    {"NetSetting", "kvtPort", KVT_S(NetPort), kStd, Is("47624"), Is("47624"), Reset(1, 65535)},
    {"Setting", "ShowGauge", KVT_S(ShowGauge), kStd, kUnchanged, Is("True"), kAny},
    {"NoteSetting", "Hidden", KVT_S(Hidden), kStd, kUnchanged, kUnchanged, kAny},
    {"NoteSetting", "Sudden", KVT_S(Sudden), kStd, kUnchanged, kUnchanged, kAny},
    {"NoteSetting", "Stealth", KVT_S(Stealth), kStd, kUnchanged, kUnchanged, kAny},
    {"NoteSetting", "Reverse", KVT_S(Reverse), kStd, kUnchanged, kUnchanged, kAny},
    {"NoteSetting", "Accel", KVT_S(Accel), kStd, kUnchanged, kUnchanged, kAny},
    {"NoteSetting", "Kelv", KVT_S(Kelv), kStd, kUnchanged, kUnchanged, kAny},
    {"Setting", "DontStretch", KVT_S(DontStretch), kStd, Is("0"), kUnchanged, kAny},
    {"Setting", "ScreenColors", KVT_S(ScreenColors), kStd, Is("1"), Is("1"), kAny},
    {"Setting", "WAVLoadmode", KVT_S(WAVLoadmode), kStd, Is("0"), kUnchanged, kAny},
    {"Setting", "BMPLoadmode", KVT_S(BMPLoadmode), kStd, Is("0"), kUnchanged, kAny},
    {"Setting", "BMPRelease", KVT_S(BMPRelease), kStd, Is("0"), Is("0"), kAny},
    {"Setting", "BMSPreview", KVT_S(BMSPreview), kStd, Is("1"), Is("1"), kAny},
    {"Setting", "CourseLoadMode", KVT_S(CourseLoadMode), kStd, Is("1"), Is("0"), kAny},
    {"Setting", "NOVSync", KVT_S(NOVSync), kStd, Is("0"), kUnchanged, kAny},
    {"Setting", "Font", KVT_S(FontName), kStd, Is("ＭＳ Ｐゴシック"), kUnchanged, kAny},
    {"Setting", "brd", KVT_S(brd), kStd, InDataFolder("kvt_scr.brd"), InDataFolder("kvt_scr.brd"), kAny},
    {"Setting", "DrawLimit", KVT_S(DRAWLIMIT), kStd, Is("1"), Is("1"), kAny},
    {"Setting", "ENDLESSMODE", KVT_S(ENDLESSMODE), kStd, Is("1"), Is("1"), kAny},
    {"Setting", "NOSMOOTHSCROLL", KVT_S(NOSMOOTHSCROLL), kStd, Is("0"), Is("False"), kAny},
    {"Setting", "DirectBlt", KVT_S(DirectBlt), kStd, Is("0"), kUnchanged, kAny},
    {"Setting", "WaitVBlank", KVT_S(WaitVBlank), kStd, Is("True"), kUnchanged, kAny},
    {"Setting", "JoyXYEnable", KVT_S(JoyXYEnable), kStd, Is("0"), kUnchanged, kAny},
    {"Setting", "RealtimeStretch", KVT_S(RealtimeStretch), kStd, Is("False"), kUnchanged, kAny},
    {"Setting", "CourseEffect", KVT_S(CourseEffect), kStd, Is("True"), Is("True"), kAny},
    {"Setting", "ShowClearedOnList", KVT_S(ShowClearedOnList), kStd, Is("True"), Is("True"), kAny},
    // A timer interval takes 0..65535 ms; anything else leaves it alone.
    {"Setting", "PreviewDelay", KVT_S(PreviewDelay), kStd, kCurrent, kUnchanged, Refuse(0, 65535)},
    {"Setting", "SCRATCH1P", KVT_S(ScratchSide[0]), Form::Digit01, Is("0"), kUnchanged, kAny},
    {"Setting", "SCRATCH2P", KVT_S(ScratchSide[1]), Form::Digit01, Is("1"), kUnchanged, kAny},
    {"Skin", "1P", KVT_S(SkinMapFile[0]), kStd, InDataFolder("default.brd"), InDataFolder("default.brd"), kAny},
    {"Skin", "2P", KVT_S(SkinMapFile[1]), kStd, InDataFolder("default.brd"), InDataFolder("default.brd"), kAny},
    {"Skin", "DP", KVT_S(SkinMapFile[2]), kStd, InDataFolder("default_dp.brd"), InDataFolder("default_dp.brd"),
     kAny},
    // The capacity of the chart's object list; none at all would leave no
    // room for a chart.
    {"Core", "numObjs", KVT_S(NumObjs), kStd, Is("65535"), Is("65535"), Reset(1, 2147483647.0)},
    {"Core", "Windowed", KVT_S(Windowed), kStd, Is("False"), kUnchanged, kAny},
    {"Core", "Halfsize", KVT_S(Halfsize), kStd, Is("False"), kUnchanged, kAny},
    {"Core", "Debug", KVT_S(DebugMode), kStd, Is("False"), Is("False"), kAny},
};
#undef KVT_S
#undef KVT_M

// ---------------------------------------------------------------------------
// Conversions: each gives false for text that does not convert, and the
// variable then keeps its value.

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

bool toWhole(const std::string& s, double lo, double hi, double& out) {
  double v;
  if (!ParseStrictNumber(s, v)) return false;
  v = std::nearbyint(v);  // halves to even
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

bool inRange(double v, const Range& r) { return r.action == Range::Any || (v >= r.lo && v <= r.hi); }

// Converts text into the row's variable; false (and the variable as it was)
// when it does not convert.
bool convert(const SettingKey& row, const std::string& s) {
  const Range& range = row.range;
  auto refused = [&](double v) { return range.action == Range::Refuse && !inRange(v, range); };
  return std::visit(
      [&](auto* var) -> bool {
        using T = std::remove_pointer_t<decltype(var)>;
        if constexpr (std::is_same_v<T, bool>) {
          double v;
          if (row.form == Form::Standard) {
            if (equalsIgnoreCase(s, "True")) return *var = true, true;
            if (equalsIgnoreCase(s, "False")) return *var = false, true;
          }
          if (!ParseStrictNumber(s, v)) return false;
          *var = v != 0;
          return true;
        } else if constexpr (std::is_same_v<T, int32_t>) {
          double v;
          if (!toWhole(s, -2147483648.0, 2147483647.0, v) || refused(v)) return false;
          *var = static_cast<int32_t>(v);
          return true;
        } else if constexpr (std::is_same_v<T, uint8_t>) {
          double v;
          if (!toWhole(s, 0, 255, v) || refused(v)) return false;
          *var = static_cast<uint8_t>(v);
          return true;
        } else if constexpr (std::is_same_v<T, float>) {
          double v;
          if (!ParseStrictNumber(s, v, true) || std::fabs(v) > FLT_MAX || refused(v)) return false;
          *var = static_cast<float>(v);
          return true;
        } else {
          *var = s;
          return true;
        }
      },
      row.var());
}

// The variable's value as the file holds it.
std::string valueText(const SettingKey& row) {
  return std::visit(
      [&](auto* var) -> std::string {
        using T = std::remove_pointer_t<decltype(var)>;
        if constexpr (std::is_same_v<T, bool>) {
          return row.form == Form::Digit01 ? (*var ? "1" : "0") : BoolText(*var);
        } else if constexpr (std::is_same_v<T, float>) {
          return FloatText(*var);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return *var;
        } else {
          return std::to_string(static_cast<int64_t>(*var));
        }
      },
      row.var());
}

std::string defaultText(const SettingKey& row, const Default& d) {
  switch (d.source) {
    case Default::Text: return d.text;
    case Default::DataFile: return DataFolder() + "/" + d.text;
    case Default::Current: return valueText(row);
    case Default::NotRead:
    case Default::Unchanged: break;
  }
  return std::string();
}

bool isRead(const SettingKey& row) { return row.keyMissing.source != Default::NotRead; }

void readFile(const std::string& file) {
  IniDocument doc;
  doc.Load(file);
  for (const SettingKey& row : kSettingKeys) {
    if (!isRead(row)) continue;
    // As GetIniString reads it: cut to 127 bytes, up to a NUL, decoded. A
    // missing key gives the default text; an unchanged variable is left as
    // it is (an empty default converts to nothing for a number, but would
    // empty a text).
    std::string value;
    if (doc.Get(row.section, row.key, value)) {
      value = iniValue(GetProfileString(doc, row.section, row.key, "", 128));
    } else if (row.keyMissing.source == Default::Unchanged) {
      continue;
    } else {
      value = defaultText(row, row.keyMissing);
    }
    convert(row, value);
  }
}

void noFileDefaults() {
  for (const SettingKey& row : kSettingKeys) {
    const Default& d = row.fileMissing;
    if (d.source == Default::Text || d.source == Default::DataFile) convert(row, defaultText(row, d));
  }
}

// Values a hand-edited file could hold that would stop the play.
void applyRanges() {
  for (const SettingKey& row : kSettingKeys) {
    const Range& r = row.range;
    if (r.action != Range::Clamp && r.action != Range::Reset) continue;
    std::visit(
        [&](auto* var) {
          using T = std::remove_pointer_t<decltype(var)>;
          if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            const double v = static_cast<double>(*var);
            if (inRange(v, r)) return;
            if (r.action == Range::Clamp)
              *var = static_cast<T>(v < r.lo ? r.lo : r.hi);
            else
              convert(row, defaultText(row, row.fileMissing));
          }
        },
        row.var());
  }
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
  applyRanges();
  if (settings.HiSpeed == 0.0f) settings.RandomSpeed = true;
}

void SaveSettings() {
  const std::string file = SettingsFilePath();
  IniDocument doc;
  // A settings file that is there but cannot be read is not written over.
  if (!doc.LoadForUpdate(file)) {
    DebugLog("Err: settings not saved, " + file + " cannot be read");
    return;
  }
  for (const SettingKey& row : kSettingKeys) doc.Set(row.section, row.key, valueText(row));
  // A failed save leaves the old file as it was.
  if (!doc.Save(file)) DebugLog("Err: settings not saved to " + file);
}

}  // namespace kvt
