/*
 * Tests the key map, which gives each key code a function number, in its file form and in the
 * window that edits it. The window works on a copy of its own: key presses and marker clicks
 * change that copy, OK writes it to the file and puts it in force, and Cancel drops it. The second
 * fixture adds the window to the first one, which supplies a temporary program folder, fresh
 * global state and a hook that collects message boxes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "app/key_config.h"
#include "app/key_map.h"
#include "engine/common/app_path.h"
#include "engine/common/message_box.h"
#include "engine/common/settings.h"
#include "media/input.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {

struct KeyMapFixture : ::testing::Test {
  std::string savedAppPath, dir, file;
  std::vector<std::string> boxes;
  void SetUp() override {
    savedAppPath = AppPath;
    dir = test::MakeTempDir("keymap");
    AppPath = dir;
    test::WriteFile(dir + "/_kvtfiles/.keep", "");
    // Asked for after AppPath has moved to the temporary folder, so that the tests do not touch a
    // real key file.
    file = KeyConfigFilePath();
    keymap = KeyMapState{};
    settings = Settings{};
    ResetInput();
    // Answers OK at once, so a message box cannot hold up the run, and keeps the text for the
    // tests to count.
    SetMsgBoxHook([this](const std::string& text, int, const std::string&) {
      boxes.push_back(text);
      return vbOK;
    });
  }
  void TearDown() override {
    SetMsgBoxHook(nullptr);
    AppPath = savedAppPath;
    settings = Settings{};
  }
  // Builds the bytes of a key file from pairs of key code and function; codes not named stay 0,
  // which is unbound.
  static std::string bytesOf(std::initializer_list<std::pair<int, int>> entries) {
    KeyMap m{};
    for (auto [c, f] : entries) m[static_cast<size_t>(c)] = static_cast<int16_t>(f);
    return EncodeKeyMap(m);
  }
};

TEST_F(KeyMapFixture, DefaultMapBindsTheEighteenKeysOfBothPlayers) {
  KeyMap m = DefaultKeyMap();
  const std::pair<int, int> binds[] = {{44, 11}, {31, 12}, {45, 13}, {32, 14}, {46, 15}, {33, 18},
                                       {47, 19}, {57, 16}, {42, 16}, {49, 21}, {36, 22}, {50, 23},
                                       {37, 24}, {51, 25}, {38, 26}, {52, 28}, {28, 29}, {54, 29}};
  // The count shows that no key beyond the table is bound. Functions 16 and 29 have two keys each,
  // so 18 keys serve 16 functions.
  int bound = 0;
  for (int16_t v : m) bound += v != 0;
  EXPECT_EQ(bound, 18);
  for (auto [c, f] : binds) EXPECT_EQ(m[static_cast<size_t>(c)], f) << c;
}

TEST_F(KeyMapFixture, FileRoundTripIs802LittleEndianBytesWrittenOverTheOldFile) {
  KeyMap m = DefaultKeyMap();
  m[400] = 8;
  ASSERT_TRUE(WriteKeyMapFile(file, m));
  std::string bytes = test::ReadFile(file);
  // 401 entries of two bytes. The entry for a code starts at twice the code: 44 at byte 88, 400 at
  // byte 800.
  ASSERT_EQ(bytes.size(), 802u);
  EXPECT_EQ(bytes[88], 11);  // code 44
  EXPECT_EQ(bytes[89], 0);
  EXPECT_EQ(bytes[800], 8);
  KeyMap back{};
  EXPECT_EQ(ReadKeyMapFile(file, back), KeyMapReadResult::Ok);
  EXPECT_EQ(back, m);
  // A longer old file keeps its tail: the map is written in place.
  test::WriteFile(file, std::string(900, 'x'));
  ASSERT_TRUE(WriteKeyMapFile(file, m));
  bytes = test::ReadFile(file);
  EXPECT_EQ(bytes.size(), 900u);
  EXPECT_EQ(bytes.substr(802), std::string(98, 'x'));
}

TEST_F(KeyMapFixture, BadFilesReadAsUnboundWhereTheyHoldNoFunction) {
  KeyMap m{};
  // Values outside 0..8 and 11..29 are unbound.
  std::string bytes = bytesOf({{1, 9}, {2, 10}, {3, 20}, {4, 30}, {5, -1}, {6, 29}, {7, 8}, {8, 11}});
  test::WriteFile(file, bytes);
  ASSERT_EQ(ReadKeyMapFile(file, m), KeyMapReadResult::Ok);
  EXPECT_EQ(m[1], 0);
  EXPECT_EQ(m[2], 0);
  EXPECT_EQ(m[3], 20);  // inside 11..29: kept, though no key uses it
  EXPECT_EQ(m[4], 0);
  EXPECT_EQ(m[5], 0);
  EXPECT_EQ(m[6], 29);
  EXPECT_EQ(m[7], 8);
  EXPECT_EQ(m[8], 11);
  // A short file gives the entries it holds (an odd last byte is no entry).
  test::WriteFile(file, bytes.substr(0, 15));
  // 15 bytes hold the seven entries 0 to 6 and half of entry 7, so code 6 keeps 29 and code 7
  // reads as 0.
  ASSERT_EQ(ReadKeyMapFile(file, m), KeyMapReadResult::Ok);
  EXPECT_EQ(m[6], 29);
  EXPECT_EQ(m[7], 0);
  // Empty, random, a folder, no such file.
  test::WriteFile(file, "");
  EXPECT_EQ(ReadKeyMapFile(file, m), KeyMapReadResult::Ok);
  EXPECT_EQ(m, KeyMap{});
  std::mt19937 rng(7);
  std::string junk(802, '\0');
  for (char& c : junk) c = static_cast<char>(rng());
  test::WriteFile(file, junk);
  ASSERT_EQ(ReadKeyMapFile(file, m), KeyMapReadResult::Ok);
  // Whatever the bytes were, reading leaves just values that are key functions, so later code can
  // rely on that range.
  for (int16_t v : m) EXPECT_TRUE(IsKeyFunction(v));
  // A folder at the path counts as a failed read, not as a missing file; the two results must stay
  // apart.
  EXPECT_EQ(ReadKeyMapFile(dir + "/_kvtfiles", m), KeyMapReadResult::Failed);
  EXPECT_EQ(ReadKeyMapFile(dir + "/none.dat", m), KeyMapReadResult::Missing);
}

// The window model.
struct KeyConfigFixture : KeyMapFixture {
  KeyConfigWindow w;
  int16_t press(int16_t code) {
    w.btnDown(code);
    return code;
  }
  // The list text of a function, found through the row its marker names, since rows do not follow
  // the function numbers.
  std::string row(int16_t f) { return w.Rows[static_cast<size_t>(KeyConfigWindow::MarkerOf(f)->listRow)]; }
};

TEST_F(KeyConfigFixture, LoadWithoutAFileShowsTheDefaultRowsAndSelects11) {
  w.Form_Load();
  // Rows 0 to 17 hold functions 11 to 29 without 20, and rows 18 to 25 hold functions 1 to 8.
  ASSERT_EQ(w.Rows.size(), 26u);
  EXPECT_EQ(w.Rows[0], "11\t[44]");
  EXPECT_EQ(w.Rows[5], "16\t[42][57]");
  EXPECT_EQ(w.Rows[17], "29\t[28][54]");
  EXPECT_EQ(w.Rows[18], "01ESC\t");
  EXPECT_EQ(w.Rows[25], "08★\t");
  EXPECT_EQ(w.SelectedFunction, 11);
  EXPECT_EQ(w.ListIndex, 0);
  EXPECT_TRUE(w.ShapCurrent[0].visible);
  EXPECT_FALSE(w.ShapCurrent[1].visible);
  EXPECT_EQ(w.Label1Caption, "コントローラはID1,2のみ有効です。認識数:0");
  EXPECT_EQ(KeyConfigWindow::Loaded(), &w);
  EXPECT_TRUE(boxes.empty());  // no message for a missing file
}

TEST_F(KeyConfigFixture, BindingMovesAKeyBetweenFunctionsAndTheSelectionStays) {
  w.Form_Load();
  w.SetDefault(26);
  press(45);  // X, player 1 key 3 by default
  // A key has one function at a time, so binding 45 to 26 takes it away from 13. A function can
  // have several keys, listed by rising code.
  EXPECT_EQ(row(13), "13\t");
  EXPECT_EQ(row(26), "26\t[38][45]");
  press(1);  // Esc binds like any key
  EXPECT_EQ(row(26), "26\t[1][38][45]");
  press(320);  // joystick 1 button 20
  EXPECT_EQ(w.WorkingKeyMap[320], 26);
  EXPECT_EQ(w.SelectedFunction, 26);
  // The file and the map in force are untouched until OK.
  EXPECT_EQ(keymap.KeyFunctionMap[45], 13);
}

TEST_F(KeyConfigFixture, KeysOneAndTwoWalkTheRing) {
  w.Form_Load();
  struct Step {
    int16_t from, key, to;
  };
  // Key 3 steps forward and key 2 back. The order is not numeric: 15 is followed by 18, and 19 by
  // 16. The ends join, so 8 leads on to 11.
  const Step steps[] = {{8, 3, 11}, {1, 2, 27}, {11, 2, 8}, {21, 2, 17}, {15, 3, 18}, {19, 3, 16}, {27, 3, 1}};
  for (const Step& s : steps) {
    w.SetDefault(s.from);
    press(s.key);
    EXPECT_EQ(w.SelectedFunction, s.to) << s.from << " key " << s.key;
  }
  // The ring keys are never bound.
  EXPECT_EQ(w.WorkingKeyMap[2], 0);
  EXPECT_EQ(w.WorkingKeyMap[3], 0);
  // The full ring comes back to its start after 26 steps.
  w.SetDefault(11);
  // 26 steps, one for each list row, so a function left out of the ring or visited twice would end
  // the walk elsewhere.
  for (int i = 0; i < 26; i++) press(3);
  EXPECT_EQ(w.SelectedFunction, 11);
}

TEST_F(KeyConfigFixture, MouseHitsMarkersInTheirOwnContainers) {
  w.Form_Load();
  w.Form_MouseDown(1, 0, 480 + 10, 1080 + 10);  // player 1 key 2
  EXPECT_EQ(w.SelectedFunction, 12);
  EXPECT_EQ(w.ListIndex, 1);
  // Coordinates here count from the frame's own corner, not the form's. The two marker shapes take
  // turns: selecting in one container hides the shape of the other.
  w.Frame1_MouseDown(1, 0, 600 + 5, 960 + 5);  // the star inside the frame
  EXPECT_EQ(w.SelectedFunction, 8);
  EXPECT_TRUE(w.ShapCurrent[1].visible);
  EXPECT_FALSE(w.ShapCurrent[0].visible);
  EXPECT_EQ(w.ListIndex, 25);
  // The edge counts as inside; between markers nothing changes.
  w.Form_MouseDown(1, 0, 2160 + 600, 1440 + 600);
  EXPECT_EQ(w.SelectedFunction, 16);
  w.Form_MouseDown(1, 0, 3700, 200);
  EXPECT_EQ(w.SelectedFunction, 16);
  // Player 2's lanes lie 1560 twips lower.
  w.Form_MouseDown(1, 0, 240, 3240);
  EXPECT_EQ(w.SelectedFunction, 21);
  EXPECT_EQ(w.ShapCurrent[0].rect.top, 3240);
  // A list click takes the first two characters.
  w.lstKeyList_Click(18);
  EXPECT_EQ(w.SelectedFunction, 1);
  w.lstKeyList_Click(99);
  EXPECT_EQ(w.SelectedFunction, 1);
}

TEST_F(KeyConfigFixture, ClearThenOkWrites802ZeroBytes) {
  w.Form_Load();
  w.cmdClear_Click();
  w.cmdOK_Click();
  EXPECT_EQ(test::ReadFile(file), std::string(802, '\0'));
  EXPECT_EQ(keymap.KeyFunctionMap, KeyMap{});
  EXPECT_FALSE(w.IsLoaded);
  EXPECT_EQ(KeyConfigWindow::Loaded(), nullptr);
  // The hook must go with the window, or later key presses would still be sent to a closed window.
  EXPECT_EQ(inputhooks.KeyConfigDown, nullptr);
}

TEST_F(KeyConfigFixture, CancelKeepsWhatTheLoadReadAndDefaultRestores) {
  // The file binds one key while the map in force holds the defaults, so the checks below can tell
  // which of the two Cancel leaves behind.
  test::WriteFile(file, bytesOf({{30, 11}}));
  keymap.KeyFunctionMap = DefaultKeyMap();
  w.Form_Load();
  EXPECT_EQ(row(11), "11\t[30]");
  press(31);
  w.cmdCancel_Click();
  // The map is the file's, not the one in force before the window opened.
  EXPECT_EQ(keymap.KeyFunctionMap[30], 11);
  EXPECT_EQ(keymap.KeyFunctionMap[44], 0);
  EXPECT_EQ(keymap.KeyFunctionMap[31], 0);
  KeyConfigWindow w2;
  w2.Form_Load();
  w2.cmdDefault_Click();
  EXPECT_EQ(w2.WorkingKeyMap, DefaultKeyMap());
  w2.cmdOK_Click();
  KeyMap back{};
  ReadKeyMapFile(file, back);
  EXPECT_EQ(back, DefaultKeyMap());
}

TEST_F(KeyConfigFixture, AFailedWriteShowsABoxAndKeepsTheNewMap) {
  // A folder at the file's path makes the write fail even for a user who may write anywhere.
  ASSERT_EQ(mkdir(file.c_str(), 0755), 0);  // a folder where the file goes
  w.Form_Load();
  press(30);
  w.cmdOK_Click();
  EXPECT_EQ(boxes.size(), 1u);
  // The new binding is in force for this session although it could not be stored.
  EXPECT_EQ(keymap.KeyFunctionMap[30], 11);
}

TEST_F(KeyConfigFixture, LoadClearsKeyStateSoAHeldKeyBindsAtTheNextEvent) {
  input.KeyState[44] = -1;
  w.Form_Load();
  // Were the key still marked as held after loading, its next event could pass for a repeat and
  // bind nothing.
  EXPECT_EQ(input.KeyState[44], 0);
  int16_t c = 44;
  ASSERT_NE(inputhooks.KeyConfigDown, nullptr);
  inputhooks.KeyConfigDown(c);
  EXPECT_EQ(w.WorkingKeyMap[44], 11);
}

TEST_F(KeyConfigFixture, XYCheckTakesEffectAtOnceAndSurvivesCancel) {
  w.Form_Load();
  EXPECT_FALSE(w.ChkXY);
  w.chkXY_Click(true);
  w.cmdCancel_Click();
  // The check box writes straight to the settings, outside the working copy that Cancel drops.
  EXPECT_TRUE(settings.JoyXYEnable);
}

}  // namespace
