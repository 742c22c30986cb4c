/*
 * Checks how the engine's options pass between the global settings variable and an INI file in the
 * program folder. The fixture points AppPath at a temporary folder, so LoadSettings and
 * SaveSettings, which take no path, work on a file there. Tests write text to that file, load it
 * and inspect the fields, or save and inspect the bytes; Dump turns a Settings value into text so
 * that two states can be compared whole. settings, AppPath and the write hook are global, so a
 * test resets settings before a load whose result must depend on the file alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "platform/file_io.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {
// A program folder of its own, with fresh option variables as at start-up.
struct SettingsFixture : ::testing::Test {
  // The AppPath to put back, the temporary folder that replaces it, and the settings file inside
  // that folder. The last is only a path at first: SetUp creates no settings file, so a test
  // starts in the missing-file state until it writes one.
  std::string savedAppPath, dir, file;
  void SetUp() override {
    savedAppPath = AppPath;
    dir = test::MakeTempDir("settings");
    AppPath = dir;
    file = dir + "/_kvtfiles/kvt_conf.ini";
    // Makes sure the folder exists while kvt_conf.ini does not, so that a first save has a place
    // to write to.
    test::WriteFile(dir + "/_kvtfiles/.keep", "");
    settings = Settings{};
    mainFormPlacement = MainFormPlacement{};
  }
  void TearDown() override {
    AppPath = savedAppPath;
    settings = Settings{};
  }
  // Replaces the whole text of the file, then loads it over whatever settings holds at the moment.
  // A value that does not convert can leave the earlier one standing, so assign Settings{} first
  // where the start matters.
  void LoadFrom(const std::string& text) {
    test::WriteFile(file, text);
    LoadSettings();
  }
};

// Every stored option, for comparing two sets of settings as a whole.
std::string Dump(const Settings& s) {
  // One name=value line per option, so a failed comparison shows which option differs. RandomSpeed
  // is not included; tests look at it directly.
  std::string out;
  auto b = [&](const char* n, bool v) { out += std::string(n) + "=" + (v ? "1" : "0") + "\n"; };
  auto i = [&](const char* n, long long v) { out += std::string(n) + "=" + std::to_string(v) + "\n"; };
  auto t = [&](const char* n, const std::string& v) { out += std::string(n) + "=" + v + "\n"; };
  b("NoBGA", s.NoBGA), b("NoWAV", s.NoWAV), b("ShowObj", s.ShowObj), b("ShowBGA", s.ShowBGA);
  b("PlaySound", s.PlaySound), b("PlayKeySound", s.PlayKeySound), b("UserPlay", s.UserPlay);
  b("UserRec", s.UserRec), b("ShowRec", s.ShowRec), b("PlayRec", s.PlayRec), b("DEMOMode", s.DEMOMode);
  b("ShowVLine", s.ShowVLine), b("ShowGlid", s.ShowGlid), b("PolMode", s.PolMode), b("ShowGauge", s.ShowGauge);
  b("Hidden", s.Hidden), b("Sudden", s.Sudden), b("Stealth", s.Stealth), b("Reverse", s.Reverse);
  b("Accel", s.Accel), b("Kelv", s.Kelv), b("DontStretch", s.DontStretch), b("NOVSync", s.NOVSync);
  b("NOSMOOTHSCROLL", s.NOSMOOTHSCROLL), b("DirectBlt", s.DirectBlt), b("WaitVBlank", s.WaitVBlank);
  b("JoyXYEnable", s.JoyXYEnable), b("RealtimeStretch", s.RealtimeStretch), b("CourseEffect", s.CourseEffect);
  b("ShowClearedOnList", s.ShowClearedOnList), b("Windowed", s.Windowed), b("Halfsize", s.Halfsize);
  b("DebugMode", s.DebugMode), b("Scratch0", s.ScratchSide[0]), b("Scratch1", s.ScratchSide[1]);
  i("SleepTime", s.SleepTime), i("WAVLoadmode", s.WAVLoadmode), i("BMPLoadmode", s.BMPLoadmode);
  i("BMPRelease", s.BMPRelease), i("CourseLoadMode", s.CourseLoadMode), i("NumObjs", s.NumObjs);
  i("ScreenColors", s.ScreenColors), i("BMSPreview", s.BMSPreview), i("DRAWLIMIT", s.DRAWLIMIT);
  i("ENDLESSMODE", s.ENDLESSMODE), i("PreviewDelay", s.PreviewDelay);
  // std::to_string prints a float with six decimals: 0.35f becomes 0.350000, and a smaller
  // difference does not show.
  t("HiSpeed", std::to_string(s.HiSpeed)), t("RealHiSpeed", std::to_string(s.RealHiSpeed));
  t("MyName", s.MyName), t("FontName", s.FontName), t("brd", s.brd);
  t("Skin0", s.SkinMapFile[0]), t("Skin1", s.SkinMapFile[1]), t("Skin2", s.SkinMapFile[2]);
  return out;
}
}  // namespace

TEST_F(SettingsFixture, NoFileGivesTheFixedDefaultsAndTheFirstSaveWritesACompleteFile) {
  // A missing file and a file that lacks the keys give different values: CourseLoadMode is 0 here
  // but 1 there, and ScratchSide[1] is false here but true there. The first entry of
  // EdgeCasesOfAnExistingFile holds the other half.
  LoadSettings();
  EXPECT_EQ(settings.HiSpeed, 1.0f);
  EXPECT_EQ(settings.RealHiSpeed, 1.0f);
  EXPECT_FALSE(settings.RandomSpeed);
  EXPECT_TRUE(settings.ShowBGA);
  EXPECT_TRUE(settings.PlaySound);
  EXPECT_EQ(settings.NumObjs, 65535);
  EXPECT_EQ(settings.MyName, "Default");
  EXPECT_FALSE(settings.ScratchSide[0]);
  EXPECT_FALSE(settings.ScratchSide[1]);
  EXPECT_EQ(settings.CourseLoadMode, 0);
  EXPECT_EQ(settings.brd, dir + "/_kvtfiles/kvt_scr.brd");
  EXPECT_EQ(settings.SkinMapFile[2], dir + "/_kvtfiles/default_dp.brd");

  // The values appear in the file as Left, Top, Width, Height and WindowState. They also show the
  // number format: 7200.5 keeps its fraction, while 9600 is written without a decimal point.
  mainFormPlacement = {120, 240, 9600, 7200.5f, 2};
  SaveSettings();
  const std::string k = dir + "/_kvtfiles/";
  // Compared byte for byte, so this fixes the order of sections and keys, the CRLF line ends and
  // the form of the values. Flags are written as True or False, except SCRATCH1P and SCRATCH2P,
  // which are 1 or 0. A change to what a save writes has to be made here at the same place.
  const std::string expected =
      "[MainForm]\r\nLeft=120\r\nTop=240\r\nWidth=9600\r\nHeight=7200.5\r\nWindowState=2\r\n"
      "[Setting]\r\nSleep=0\r\nNoBGA=False\r\nNoWAV=False\r\nShowObj=True\r\nShowBGA=True\r\n"
      "PlaySound=True\r\nPlayKeySound=False\r\nUserPlay=True\r\nUserRec=False\r\nShowRec=False\r\n"
      "PlayRec=False\r\nDEMOMode=False\r\nShowVLine=False\r\nShowGlid=False\r\nHiSpeed=1\r\n"
      "RealHiSpeed=1\r\nPolMode=False\r\nShowGauge=True\r\nDontStretch=False\r\nScreenColors=1\r\n"
      "WAVLoadmode=0\r\nBMPLoadmode=0\r\nBMPRelease=0\r\nBMSPreview=1\r\nCourseLoadMode=0\r\n"
      "NOVSync=False\r\nFont=\r\nbrd=" + k + "kvt_scr.brd\r\nDrawLimit=1\r\nENDLESSMODE=1\r\n"
      "NOSMOOTHSCROLL=False\r\nDirectBlt=False\r\nWaitVBlank=False\r\nJoyXYEnable=False\r\n"
      "RealtimeStretch=False\r\nCourseEffect=True\r\nShowClearedOnList=True\r\nPreviewDelay=500\r\n"
      "SCRATCH1P=0\r\nSCRATCH2P=0\r\n"
      "[NetSetting]\r\nMyName=Default\r\nkvtJoinAddress=127.0.0.1\r\nkvtPort=47624\r\n"
      "[NoteSetting]\r\nHidden=False\r\nSudden=False\r\nStealth=False\r\nReverse=False\r\nAccel=False\r\n"
      "Kelv=False\r\n"
      "[Skin]\r\n1P=" + k + "default.brd\r\n2P=" + k + "default.brd\r\nDP=" + k + "default_dp.brd\r\n"
      "[Core]\r\nnumObjs=65535\r\nWindowed=False\r\nHalfsize=False\r\nDebug=False\r\n";
  EXPECT_EQ(test::ReadFile(file), expected);
}

TEST_F(SettingsFixture, EveryKeyRoundTrips) {
  Settings& s = settings;
  // Pointers into the global object. They stay valid through the loop because settings =
  // Settings{} assigns to that object and does not replace it.
  bool* flags[] = {&s.NoBGA, &s.NoWAV, &s.ShowObj, &s.ShowBGA, &s.PlaySound, &s.PlayKeySound, &s.UserPlay,
                   &s.UserRec, &s.ShowRec, &s.PlayRec, &s.DEMOMode, &s.ShowVLine, &s.ShowGlid, &s.PolMode,
                   &s.ShowGauge, &s.Hidden, &s.Sudden, &s.Stealth, &s.Reverse, &s.Accel, &s.Kelv,
                   &s.DontStretch, &s.NOVSync, &s.NOSMOOTHSCROLL, &s.DirectBlt, &s.WaitVBlank, &s.JoyXYEnable,
                   &s.RealtimeStretch, &s.CourseEffect, &s.ShowClearedOnList, &s.Windowed, &s.Halfsize,
                   &s.DebugMode, &s.ScratchSide[0], &s.ScratchSide[1]};
  // Two passes with opposite flags, so that every key is seen to be read.
  for (int pass = 0; pass < 2; pass++) {
    settings = Settings{};
    int n = 0;
    // Alternates the flags and inverts them in the second pass: NoBGA at index 0 is true, then
    // false, and NoWAV at index 1 is false, then true. A flag that always came back with one fixed
    // value would fail in one of the passes.
    for (bool* f : flags) *f = (n++ + pass) % 2 == 0;
    // The numbers must stay inside the ranges that loading accepts, or the corrected value would
    // differ from the dump. The sleeps 7 and 8 lie within 0..15, and the 0.35 below lies within
    // 0.01..100.
    s.SleepTime = 7 + pass;
    s.WAVLoadmode = 1;
    s.BMPLoadmode = 1 - pass;
    s.BMPRelease = 1;
    s.CourseLoadMode = 2;
    // Larger than the default of 65535, which is therefore not an upper limit.
    s.NumObjs = 100000 + pass;
    s.ScreenColors = static_cast<uint8_t>(3 - pass);
    s.BMSPreview = static_cast<uint8_t>(pass);
    s.DRAWLIMIT = 3;
    s.ENDLESSMODE = 0;
    s.HiSpeed = 2.75f + static_cast<float>(pass);
    s.RealHiSpeed = 0.35f;
    // The second pass uses a name outside ASCII, which has to survive the save and the load
    // unchanged.
    s.MyName = pass ? "プレイヤー" : "Player One";
    s.FontName = "IPAGothic";
    s.brd = "/skins/テスト scr.brd";
    s.SkinMapFile[0] = "/skins/a.brd";
    s.SkinMapFile[1] = "/skins/b.brd";
    s.SkinMapFile[2] = "/skins/c.brd";
    s.PreviewDelay = 750;
    const std::string before = Dump(settings);
    SaveSettings();
    // Wipes the variables, so that values matching the dump must have come from the file.
    settings = Settings{};
    LoadSettings();
    EXPECT_EQ(Dump(settings), before) << "pass " << pass;
    // The random hi-speed belongs to a HiSpeed of 0; 2.75 and 3.75 must leave it off.
    EXPECT_FALSE(settings.RandomSpeed);
  }
}

TEST_F(SettingsFixture, HandEditedFileKeepsItsOtherLinesAfterASave) {
  const std::string handMade =
      "; written by hand\r\n"
      "[Setting]\r\n"
      "hispeed = 2.5\r\n"
      "MyOwnKey=keep me\r\n"
      "\r\n"
      "[Plugins]\r\n"
      "path=/opt/x\r\n"
      "; trailing comment\r\n";
  LoadFrom(handMade);
  EXPECT_EQ(settings.HiSpeed, 2.5f);
  SaveSettings();
  std::string after = test::ReadFile(file);
  // rfind at position 0 tests for a prefix. The key is found despite its lower case and the spaces
  // around the equals sign, and its line is rewritten where it stood, with the comment before it
  // and the unknown key after it.
  EXPECT_EQ(after.rfind("; written by hand\r\n[Setting]\r\nHiSpeed=2.5\r\nMyOwnKey=keep me\r\n", 0), 0u) << after;
  // The keys that the save adds must not come between the blank line and the [Plugins] section.
  EXPECT_NE(after.find("\r\n\r\n[Plugins]\r\npath=/opt/x\r\n; trailing comment\r\n"), std::string::npos) << after;
  // No second line with the old spelling remains. RealHiSpeed does not match, because find is
  // case-sensitive.
  EXPECT_EQ(after.find("hispeed"), std::string::npos);
  // Written once more, the file does not change.
  SaveSettings();
  EXPECT_EQ(test::ReadFile(file), after);
}

TEST_F(SettingsFixture, EdgeCasesOfAnExistingFile) {
  // One file text with its expected result. preset runs on fresh settings before the load, for
  // cases where a value must be seen to change or to stay; nullptr makes it an empty function,
  // which the loop skips.
  struct Case {
    const char* what;
    std::string text;
    std::function<void()> preset;
    std::function<void()> check;
  };
  // 1 + 200 + 4 = 205 bytes, well past the limit of 127, so the cut also removes the extension.
  const std::string longPath = "/" + std::string(200, 's') + ".brd";
  const Case cases[] = {
      {"sections without CourseLoadMode or SCRATCH2P", "[Setting]\r\n[Core]\r\n", nullptr,
       [] {
         EXPECT_EQ(settings.CourseLoadMode, 1);
         EXPECT_TRUE(settings.ScratchSide[1]);
         EXPECT_FALSE(settings.ScratchSide[0]);
         EXPECT_EQ(settings.HiSpeed, 1.0f);
         EXPECT_EQ(settings.RealHiSpeed, 1.0f);
         EXPECT_FALSE(settings.RandomSpeed);
         EXPECT_EQ(settings.MyName, "Default");
         // These two also depend on whether a file exists: without one, the first save writes an
         // empty Font and WaitVBlank=False.
         EXPECT_EQ(settings.FontName, "ＭＳ Ｐゴシック");
         EXPECT_TRUE(settings.WaitVBlank);
         EXPECT_EQ(settings.DRAWLIMIT, 1);
       }},
      {"hi-speed 0 is the random hi-speed", "[Setting]\r\nHiSpeed=0\r\n", nullptr,
       [] {
         // Zero is kept as a value with its own meaning, unlike a negative hi-speed, which is
         // replaced by 1.
         EXPECT_EQ(settings.HiSpeed, 0.0f);
         EXPECT_TRUE(settings.RandomSpeed);
       }},
      {"speeds that would stop the game", "[Setting]\r\nHiSpeed=-2\r\nRealHiSpeed=0\r\n[Core]\r\nnumObjs=0\r\n",
       nullptr,
       [] {
         EXPECT_EQ(settings.HiSpeed, 1.0f);
         EXPECT_EQ(settings.RealHiSpeed, 1.0f);
         EXPECT_EQ(settings.NumObjs, 65535);
         EXPECT_FALSE(settings.RandomSpeed);
       }},
      {"negative values", "[Setting]\r\nRealHiSpeed=-1.5\r\nSleep=-3\r\n[Core]\r\nnumObjs=-7\r\n", nullptr,
       [] {
         EXPECT_EQ(settings.RealHiSpeed, 1.0f);
         EXPECT_EQ(settings.SleepTime, 0);
         EXPECT_EQ(settings.NumObjs, 65535);
       }},
      {"unconvertible speeds keep the normal speed of the start", "[Setting]\r\nHiSpeed=fast\r\nRealHiSpeed=fast\r\n",
       nullptr,
       [] {
         // Text that does not convert must not turn into 0, since that would switch on the random
         // hi-speed.
         EXPECT_EQ(settings.HiSpeed, 1.0f);
         EXPECT_FALSE(settings.RandomSpeed);
         EXPECT_EQ(settings.RealHiSpeed, 1.0f);
       }},
      {"unconvertible real hi-speed after one out of range falls back", "[Setting]\r\nRealHiSpeed=fast\r\n",
       [] { settings.RealHiSpeed = 0; }, [] { EXPECT_EQ(settings.RealHiSpeed, 1.0f); }},
      {"DrawLimit found as DRAWLIMIT; skin section in any case",
       "[Setting]\r\nDrawLimit=3\r\n[skin]\r\n1p=/a.brd\r\n[SKIN]\r\nDP=/ignored.brd\r\n", nullptr,
       [&] {
         // Section names match in any case, and a repeated section is not merged with the first:
         // DP appears only in the second one, so SkinMapFile[2] gets its default.
         EXPECT_EQ(settings.DRAWLIMIT, 3);
         EXPECT_EQ(settings.SkinMapFile[0], "/a.brd");
         EXPECT_EQ(settings.SkinMapFile[2], dir + "/_kvtfiles/default_dp.brd");
       }},
      {"numObjs abc and ScreenColors 300 do not convert", "[Setting]\r\nScreenColors=300\r\n[Core]\r\nnumObjs=abc\r\n",
       [] { settings.ScreenColors = 3; },
       [] {
         // The two failures end differently. numObjs goes to its default of 65535, while
         // ScreenColors, where 300 does not fit into a byte, keeps the 3 from the preset.
         EXPECT_EQ(settings.NumObjs, 65535);
         EXPECT_EQ(settings.ScreenColors, 3);
       }},
      {"numbers round halves to even", "[Setting]\r\nSleep=2.5\r\nScreenColors=3.5\r\n[Core]\r\nnumObjs=1000.5\r\n",
       nullptr,
       [] {
         // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 1000.5 gives 1000.
         EXPECT_EQ(settings.SleepTime, 2);
         EXPECT_EQ(settings.ScreenColors, 4);
         EXPECT_EQ(settings.NumObjs, 1000);
       }},
      {"a long skin path is cut to 127 bytes", "[SKIN]\r\n2P=" + longPath + "\r\n", nullptr,
       [&] { EXPECT_EQ(settings.SkinMapFile[1], longPath.substr(0, 127)); }},
      {"boolean forms", "[Setting]\r\nNoBGA=true\r\nNoWAV=1\r\nShowObj=-1\r\nShowBGA=FALSE\r\nPlaySound=0\r\nUserRec=yes\r\n",
       [] {
         // Start values opposite to what FALSE and 0 mean, so that a key left unread would be
         // noticed.
         settings.ShowBGA = settings.PlaySound = true;
         settings.UserRec = false;
       },
       [] {
         EXPECT_TRUE(settings.NoBGA);
         EXPECT_TRUE(settings.NoWAV);
         EXPECT_TRUE(settings.ShowObj);
         EXPECT_FALSE(settings.ShowBGA);
         EXPECT_FALSE(settings.PlaySound);
         EXPECT_FALSE(settings.UserRec);  // "yes" does not convert
       }},
      {"scratch keys are numbers", "[SETTING]\r\nSCRATCH1P=2\r\nSCRATCH2P=True\r\n", nullptr,
       [] {
         // The 2 counts as true. The second key shows that unconvertible is not the same as
         // missing: it keeps the false of the start, whereas a file without the key gives true.
         EXPECT_TRUE(settings.ScratchSide[0]);
         EXPECT_FALSE(settings.ScratchSide[1]);  // "True" is no number: unchanged
       }},
      {"speeds written in exponent form read back", "[Setting]\r\nHiSpeed=1.5E+07\r\nRealHiSpeed=2.5E-01\r\n", nullptr,
       [] {
         // 15000000 is accepted, so the upper bound of 100 on the real hi-speed does not apply to
         // HiSpeed.
         EXPECT_EQ(settings.HiSpeed, 1.5e7f);
         EXPECT_EQ(settings.RealHiSpeed, 0.25f);
       }},
      {"preview delay outside a timer's range", "[Setting]\r\nPreviewDelay=70000\r\n", nullptr,
       [] { EXPECT_EQ(settings.PreviewDelay, 500); }},
      {"a name the old program wrote in CP932", "[NetSetting]\r\nMyName=\x83\x65\x83\x58\x83\x67\r\n", nullptr,
       [] { EXPECT_EQ(settings.MyName, "テスト"); }},
      {"an empty string value is taken as it stands", "[NetSetting]\r\nMyName=\r\n", nullptr,
       [] { EXPECT_EQ(settings.MyName, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset must come before the preset and the preset before the load, or a value from the
    // previous case could decide the result.
    settings = Settings{};
    if (c.preset) c.preset();
    LoadFrom(c.text);
    c.check();
  }
}

TEST_F(SettingsFixture, ScratchSideIsWrittenBackAsOneOrZero) {
  LoadFrom("[Setting]\r\nSCRATCH1P=2\r\nSCRATCH2P=0\r\n");
  SaveSettings();
  std::string after = test::ReadFile(file);
  // The option is held as a bool, so the 2 that was read cannot come back; only its truth is
  // saved.
  EXPECT_NE(after.find("SCRATCH1P=1\r\n"), std::string::npos);
  EXPECT_NE(after.find("SCRATCH2P=0\r\n"), std::string::npos);
}

TEST_F(SettingsFixture, GarbageFilesNeverCrash) {
  // The fixed seed gives the same files in each run, so a reported round number can be repeated.
  std::mt19937 gen(3);
  for (int round = 0; round < 200; round++) {
    std::string bytes(gen() % 3000, '\0');
    // Brackets, line ends, digits and letters of real names make near-valid lines likely. About
    // two bytes in three come from here and the rest are arbitrary; a length of 0 is possible too.
    const char alphabet[] = "[]=\r\n \t;\"'SettingCoreHiSpeednumObjs0123456789.-";
    for (char& ch : bytes)
      ch = gen() % 3 ? alphabet[gen() % (sizeof alphabet - 1)] : static_cast<char>(gen());
    settings = Settings{};
    LoadFrom(bytes);
    // These bounds must hold for whatever the file contains. A NaN would fail them as well, since
    // its comparisons are false.
    EXPECT_GE(settings.RealHiSpeed, 0.01f);
    EXPECT_LE(settings.RealHiSpeed, 100.0f);
    EXPECT_GE(settings.HiSpeed, 0.0f);
    EXPECT_GT(settings.NumObjs, 0);
    EXPECT_GE(settings.SleepTime, 0);
    EXPECT_LE(settings.SleepTime, 15);
    // The save works on the garbage file itself, so its output must read back to the same options
    // even with broken lines around them.
    SaveSettings();
    const std::string saved = Dump(settings);
    settings = Settings{};
    LoadSettings();
    ASSERT_EQ(Dump(settings), saved) << round;
  }
}

TEST_F(SettingsFixture, GetIniStringCutsDecodesAndDefaults) {
  // The explicit length is needed because the literal contains a zero byte, at which a plain
  // conversion would stop. It counts 11 bytes for the section line, 12 for Font, 9 for Name and 5
  // for "Long=", 37 in all.
  test::WriteFile(file, std::string("[Setting]\r\nFont=ab\0cd\r\nName=\x83\x65\r\nLong=", 37) + std::string(300, 'x') +
                            "\r\n");
  // The value ends at the zero byte, so "cd" is dropped; section and key are found in another
  // case.
  EXPECT_EQ(GetIniString(file, "SETTING", "font", "d"), "ab");
  EXPECT_EQ(GetIniString(file, "Setting", "Name", "d"), "テ");
  EXPECT_EQ(GetIniString(file, "Setting", "Long", "d"), std::string(127, 'x'));
  // A missing key and a missing file both yield the caller's default.
  EXPECT_EQ(GetIniString(file, "Setting", "None", "d"), "d");
  EXPECT_EQ(GetIniString(dir + "/nothing.ini", "Setting", "Font", "d"), "d");
}

// A hand-edited file must not be able to stop the play: the frame sleep is
// held to the 0..15 ms its keys keep it in, and a real hi-speed outside
// 0.01..100 (a chart standing still, or a tempo past the float range) is
// read as 1.
TEST_F(SettingsFixture, SleepAndRealHiSpeedThatWouldStopThePlay) {
  struct Case {
    const char* sleep;
    int32_t sleepTime;
    const char* realHiSpeed;
    float real;
  };
  const Case cases[] = {
      {"0", 0, "1", 1.0f},
      {"15", 15, "0.01", 0.01f},
      {"16", 15, "100", 100.0f},
      {"2147483647", 15, "0.0099", 1.0f},
      {"-1", 0, "100.5", 1.0f},
      {"-2147483648", 0, "1E-30", 1.0f},
      {"7", 7, "3.4E+38", 1.0f},
      {"9.5", 10, "0.25", 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Sleep=") + c.sleep + " RealHiSpeed=" + c.realHiSpeed);
    settings = Settings{};
    LoadFrom(std::string("[Setting]\r\nSleep=") + c.sleep + "\r\nRealHiSpeed=" + c.realHiSpeed + "\r\n");
    EXPECT_EQ(settings.SleepTime, c.sleepTime);
    // An exact comparison, with both bounds included. 0.01f is slightly below the double 0.01, so
    // a check of the float against a double bound would wrongly turn the second row into 1.
    EXPECT_EQ(settings.RealHiSpeed, c.real);
  }
  // Held values are what the next save writes.
  LoadFrom("[Setting]\r\nSleep=99\r\nRealHiSpeed=1000\r\n");
  SaveSettings();
  const std::string after = test::ReadFile(file);
  EXPECT_NE(after.find("Sleep=15\r\n"), std::string::npos) << after;
  // The line end is part of the search, as "RealHiSpeed=1" alone would also match an unchanged
  // 1000.
  EXPECT_NE(after.find("RealHiSpeed=1\r\n"), std::string::npos) << after;
}

namespace {
// A hook that returns false makes the write give up after the new text is prepared but before it
// takes the place of the old file.
bool interruptBeforeRename(const std::string&) { return false; }
// The names in a folder other than the ones given.
std::vector<std::string> otherFiles(const std::string& dir, const std::vector<std::string>& known) {
  // Looks at the folder itself, not at subfolders. The order is whatever the directory yields,
  // which does not matter when the result is compared with an empty list.
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
  }
  return out;
}
}  // namespace

TEST_F(SettingsFixture, ASaveInterruptedBeforeTheRenameLeavesTheOldFileWhole) {
  const std::string old = "; mine\r\n[Setting]\r\nHiSpeed=2.5\r\nSleep=3\r\n[Plugins]\r\npath=/opt/x\r\n";
  LoadFrom(old);
  // Differs from the 2.5 in the file, so a save that went through would change the text.
  settings.HiSpeed = 4;
  SetAtomicWriteHookForTest(interruptBeforeRename);
  SaveSettings();
  // The hook is global and would also stop the second save below, so it is removed before the
  // checks.
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(test::ReadFile(file), old);
  // The abandoned save must also clean up after itself and leave no temporary file beside the old
  // one.
  EXPECT_EQ(otherFiles(dir + "/_kvtfiles", {"kvt_conf.ini", ".keep"}), std::vector<std::string>{});
  // The test learns of the failure from the debug log, where the line names the file.
  EXPECT_NE(test::ReadFile(DebugLogPath()).find("Err: settings not saved to " + file), std::string::npos);
  // Not interrupted, the same save goes through.
  SaveSettings();
  EXPECT_NE(test::ReadFile(file).find("HiSpeed=4\r\n"), std::string::npos);
}

TEST_F(SettingsFixture, ASettingsPathThatIsNoRegularFileReadsAsMissingAndIsNotReplaced) {
  // Opening a FIFO for reading normally waits for a writer. None comes here, so a plain open would
  // hang the test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  LoadSettings();  // must not block on the FIFO
  EXPECT_EQ(settings.HiSpeed, 1.0f);
  EXPECT_TRUE(settings.ShowBGA);
  // An existing file without this key would give 1, so the 0 tells the two states apart.
  EXPECT_EQ(settings.CourseLoadMode, 0);  // the defaults of a missing file
  SaveSettings();
  struct stat st {};
  // lstat examines the path itself. A save that renamed its new file over the path would have left
  // a regular file here.
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ::unlink(file.c_str());

  // The same rule for a folder at the path: what it contains must still be there after a load and
  // a save.
  std::filesystem::create_directories(file + "/inside");
  LoadSettings();
  SaveSettings();
  EXPECT_TRUE(std::filesystem::is_directory(file + "/inside"));
}
