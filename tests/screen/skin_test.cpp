// The skin reader: which table each line sets, what a load clears and what
// it carries over, and files that are missing, broken or hostile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "screen/skin.h"
#include "screen/sprites.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {

bool RectIs(const Rect& r, int l, int t, int rt, int b) {
  return r.left == l && r.top == t && r.right == rt && r.bottom == b;
}
// The casts keep braces from refusing an int, and they wrap without a word: a res of 256 would
// become 0. A case therefore passes the value it expects the reader to store, not the raw one from
// the line.
SkinRect SR(int res, int x, int y, int w = 0, int h = 0) {
  return SkinRect{static_cast<uint8_t>(res), static_cast<int16_t>(x), static_cast<int16_t>(y),
                  static_cast<int16_t>(w), static_cast<int16_t>(h)};
}

// Base for the tests that check tables alone. It starts no display and swaps the picture loader
// for a stub, so a load turns text into entries of the global skin without any picture. Those
// globals outlive a test, which is why SetUp puts them back to a known state.
class SkinReader : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = test::MakeTempDir("skin");
    // Points the program at the temporary folder, so that a test works on its own files.
    AppPath = dir;
    skin = SkinTables{};
    settings.ScratchSide[0] = settings.ScratchSide[1] = false;
    // The path of the loaded skin is global too. Cleared here, a path seen later in a test was set
    // by a load in that same test.
    settings.brd.clear();
    // A null picture stands for one that could not be loaded; the reader has to fill its tables
    // all the same.
    LoadSkinPicture = [](const std::string&) -> SurfacePtr { return nullptr; };
  }
  // The loader is a global function variable. SkinPictures below relies on the real one, so the
  // stub must not outlive this fixture.
  void TearDown() override { LoadSkinPicture = LoadSkinPictureFile; }
  std::string Write(const std::string& name, const std::string& text) {
    return test::WriteFile(dir + "/" + name, text);
  }
  // Reuses one file name, so a second call in a test replaces the text of the first. With keep 0
  // the per-skin tables are cleared before the lines are applied; any other value reads on top of
  // them.
  void Load(const std::string& text, int32_t keep = 0) { loadSkin(Write("t.brd", text), keep); }
};

// The text may hold several lines separated by newlines, and their order counts in some cases. The
// check sees the tables after the whole text has been read.
struct LineCase {
  const char* what;
  std::string text;
  std::function<bool(const SkinTables&)> check;
};

// Each case is one small skin; the check names the table entries it sets.
const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> cases = {
      {"clip side by side", "#CLIP01 2,10,20,30,40,0,5,3,100",
       [](const SkinTables& s) {
         const ClipSprite& c = s.ClipSprites[1];
         // Frames step by width plus gap: 30 + 5 = 35, so the left edges are 10, 45 and 80.
         // ClipCount is the index of the last list entry, so one clip gives 0 and an empty list
         // -1.
         return c.Surface == 2 && c.Width == 30 && c.Height == 40 && c.FrameCount == 3 &&
                c.Frames.size() == 3 && RectIs(c.Frames[0], 10, 20, 40, 60) &&
                RectIs(c.Frames[1], 45, 20, 75, 60) && RectIs(c.Frames[2], 80, 20, 110, 60) &&
                c.Mode == 1 && c.Interval == 100 && RectIs(c.Current, 10, 20, 40, 60) &&
                s.ClipCount == 0 && s.ClipList[0] == 1;
       }},
      {"clip stacked, negative timing is chart units", "#CLIP0a 0,0,0,8,10,2,1,2,-48",
       [](const SkinTables& s) {
         // The id is hexadecimal, so 0a is entry 10. The sixth field is 2 here and 0 in the case
         // above, which makes the frames step downwards by height plus gap: 10 + 1 = 11. The sign
         // of the timing picks the mode, and the interval is stored without it.
         const ClipSprite& c = s.ClipSprites[10];
         return c.FrameCount == 2 && RectIs(c.Frames[0], 0, 0, 8, 10) &&
                RectIs(c.Frames[1], 0, 11, 8, 21) && c.Mode == 2 && c.Interval == 48;
       }},
      {"clip with frame count 0 has one frame; keyword in lower case", "#clip03 0,4,4,8,8,0,0,0,0",
       [](const SkinTables& s) {
         return s.ClipSprites[3].FrameCount == 1 && s.ClipSprites[3].Frames.size() == 1 &&
                s.ClipSprites[3].Mode == 1;
       }},
      {"clip with a negative frame count is skipped", "#CLIP04 0,0,0,8,8,0,0,-3,0",
       [](const SkinTables& s) { return s.ClipSprites[4].Mode == 0 && s.ClipCount == -1; }},
      {"clip defined twice is listed twice, the second wins",
       "#CLIP05 0,0,0,8,8,0,0,1,0\n#CLIP05 0,0,0,16,8,0,0,1,0",
       [](const SkinTables& s) {
         // Each line appends to the list without looking for the id, while the entry itself is
         // overwritten. Code that walks ClipList must cope with meeting the same clip twice.
         return s.ClipCount == 1 && s.ClipList[0] == 5 && s.ClipList[1] == 5 &&
                s.ClipSprites[5].Width == 16;
       }},
      {"tab as blank, trailing comment", "#CLIP06\t0,0,0,8,8,0,0,4,0 // four frames",
       [](const SkinTables& s) { return s.ClipSprites[6].FrameCount == 4; }},
      {"number font", "#NUM05 3,0,100,9,18,1,2",
       [](const SkinTables& s) {
         const NumberFont& f = s.NumberFonts[5];
         // One line cuts 14 glyphs in a row, stepping by width plus gap: 9 + 1 = 10, so glyph 13
         // starts at 130. The last field is the spacing used when drawing and does not move the
         // source cells. Entries 14 and 15 stay zero.
         return f.Surface == 3 && f.Width == 9 && f.Height == 18 && f.Spacing == 2 &&
                RectIs(f.Glyphs[0], 0, 100, 9, 118) && RectIs(f.Glyphs[13], 130, 100, 139, 118) &&
                RectIs(f.Glyphs[14], 0, 0, 0, 0) && RectIs(f.Glyphs[15], 0, 0, 0, 0);
       }},
      {"note sprite takes the height of its clip", "#CLIP1A 0,0,0,20,6,0,0,1,0\n#NOTE11 1A,1B,0,100,300,0,0",
       [](const SkinTables& s) {
         // The index is the channel minus 10, and the clip ids are hexadecimal (1A is 26). YOffset
         // is the negated clip height as known when the note line is read, so the clip has to
         // stand above it; the next case shows the reverse order.
         const NoteSprite& n = s.NoteSprites[1];
         return n.Clip == 26 && n.LightClip == 27 && n.NormalX == 100 && n.RightX == 300 &&
                n.X == 100 && n.YOffset == -6;
       }},
      {"note sprite above its clip line gets no offset", "#NOTE12 1A,0,0,50,60\n#CLIP1A 0,0,0,20,6,0,0,1,0",
       [](const SkinTables& s) { return s.NoteSprites[2].Clip == 26 && s.NoteSprites[2].YOffset == 0; }},
      {"note channels outside 10..60 are skipped", "#NOTE09 1,2,0,5,5\n#NOTE61 1,2,0,5,5\n#NOTE60 1,2,0,5,5",
       [](const SkinTables& s) { return s.NoteSprites[0].Clip == 0 && s.NoteSprites[50].Clip == 1; }},
      {"judge line y, and 480 without it", "#YPOSITION 400",
       [](const SkinTables& s) { return s.JudgeLineY == 400; }},
      {"tempo field: all decimal", "#BPMPOS 10,20,30,3",
       [](const SkinTables& s) { return s.BpmPos == SR(10, 20, 30, 3, 0); }},
      {"title area and the characters that fit", "#SONGTITLE 10,20,200,16\n#SYSFONT 0,0,8,16",
       [](const SkinTables& s) {
         // Area width over cell width: 200 / 8 = 25. The font line comes after the title line
         // here, so the result must not depend on the cell size being known when the title line is
         // read.
         return s.TitleArea == SkinArea{10, 20, 200, 16} && s.TitleScrollChars == 25;
       }},
      {"play time names are exact", "#PLAYPOS 1,2,3,4\n#PLAY_FULLPOS 2,5,6\n#playpos 9,9,9\n#PLAYXPOS 7,7,7",
       [](const SkinTables& s) { return s.PlayTimePos == SR(1, 2, 3, 4) && s.PlayLengthPos == SR(2, 5, 6); }},
      {"key panels", "#KEY1P 5,10,20\n#KEY1P_R 6,11,21\n#KEY2P 7,12,22\n#KEY2P_R 8,13,23\n#key1p 9,9,9",
       [](const SkinTables& s) {
         // The order is player 1, player 1 with _R, player 2, player 2 with _R. The lower-case
         // line at the end would replace entry 0 if these names ignored case, as the clip keyword
         // does.
         return s.KeyRects[0] == SR(5, 10, 20) && s.KeyRects[1] == SR(6, 11, 21) &&
                s.KeyRects[2] == SR(7, 12, 22) && s.KeyRects[3] == SR(8, 13, 23);
       }},
      {"timing lights for both sides", "#BLINK_11 5,10,20,30,40\n#BLINK_29 6,1,2,3,4\n#BLINK_30 7,1,1,1,1",
       [](const SkinTables& s) {
         // One line serves both sides: Res is shared, the first pair of numbers goes to side 0 and
         // the second to side 1. The index is the number in the name minus 11, so 29 lands in 18.
         return s.BlinkRects[0][0] == SR(5, 10, 20) && s.BlinkRects[1][0] == SR(5, 30, 40) &&
                s.BlinkRects[0][18] == SR(6, 1, 2) && s.BlinkRects[1][18] == SR(6, 3, 4);
       }},
      {"message area", "#MSGAREA 1,2,3,4", [](const SkinTables& s) { return s.MessageArea == SkinArea{1, 2, 3, 4}; }},
      {"progress, stage and frame rate fields take hex Res", "#COUNTPOS A,1,2,3\n#STAGEPOS 1F,4,5,1\n#FPSPOS 2,6,7",
       [](const SkinTables& s) {
         return s.ProgressPos == SR(10, 1, 2, 3) && s.StagePos == SR(31, 4, 5, 1) && s.FpsPos == SR(2, 6, 7);
       }},
      {"BGA areas by play-field count", "#BGA_1P 10,20,256,256\n#BGA_2P 192,100,256,192\n#BGA_3P 1,1,1,1",
       [](const SkinTables& s) {
         return s.BgaAreas[0] == SkinArea{10, 20, 256, 256} && s.BgaAreas[1] == SkinArea{192, 100, 256, 192};
       }},
      {"class sprites count up from the first clip; past 255 is 0", "#CLASS_1P FC,100,200\n#CLASS_2P 40,1,2",
       [](const SkinTables& s) {
         // Entry n takes Res + n at the same position. FC is 252, so entry 3 reaches 255 and entry
         // 4 would be 256, which is stored as 0. For the second player 40 + 6 gives hexadecimal
         // 46.
         return s.ClassRects[0][0] == SR(252, 100, 200) && s.ClassRects[0][3] == SR(255, 100, 200) &&
                s.ClassRects[0][4] == SR(0, 100, 200) && s.ClassRects[1][6] == SR(0x46, 1, 2);
       }},
      {"progress bars 1..4 only", "#LENGTH1 3,10,20\n#LENGTH4 4,1,1,1\n#LENGTH5 5,5,5",
       [](const SkinTables& s) {
         return s.LenDefined[0] && s.LenRects[0] == SR(3, 10, 20) && s.LenDefined[3] &&
                s.LenRects[3] == SR(4, 1, 1, 1) && !s.LenDefined[1] && !s.LenDefined[2];
       }},
      {"layers in line order", "#LAYER03 1F,100,200,1\n#LAYER01 2,5,6\n#LAYER-1 3,1,1",
       [](const SkinTables& s) {
         // The tables are indexed by the layer number, while LayerIds keeps the order of the
         // lines: 3 first, then 1. The negative number adds nothing to the list, so LayerCount,
         // again a last index, stays at 1.
         return s.LayerClip[3] == 31 && s.LayerX[3] == 100 && s.LayerY[3] == 200 && s.LayerDoubleOnly[3] &&
                s.LayerClip[1] == 2 && !s.LayerDoubleOnly[1] && s.LayerCount == 1 && s.LayerIds[0] == 3 &&
                s.LayerIds[1] == 1;
       }},
      {"judgement counters", "#SC_PERFECT_1P 2,100,200,4\n#SC_POOR_2P 3,1,2,4\n#SC_MISS_1P 9,9,9",
       [](const SkinTables& s) {
         // The second index is the grade, from 0 for POOR to 4 for PERFECT. MISS is no counter
         // name, so entry 0 of the first player stays empty, although the judgement sprites below
         // do accept MISS as grade 0.
         return s.JudgeCountPos[0][4] == SR(2, 100, 200, 4) && s.JudgeCountPos[1][0] == SR(3, 1, 2, 4) &&
                s.JudgeCountPos[0][0] == SkinRect{};
       }},
      {"lane frame pieces and the kinds list", "#LINE_1P_N03 5,1,2\n#LINE_2P_R15 6,3,4\n#LINE_1P_N16 7,1,1\n"
                                                "#LINE_1P_N00 8,0,0\n#LINE_2P_N03 9,0,0",
       [](const SkinTables& s) {
         // The indexes are player, N or R, and kind. LineKinds comes out in rising order although
         // N03 stands before N00 in the text, and N16 is not listed. LineCount is a last index as
         // well, so 1 means two kinds and 0 means one.
         return s.LineRects[0][0][3] == SR(5, 1, 2) && s.LineRects[1][1][15] == SR(6, 3, 4) &&
                s.LineCount[0] == 1 && s.LineKinds[0][0] == 0 && s.LineKinds[0][1] == 3 &&
                s.LineCount[1] == 0 && s.LineKinds[1][0] == 3;  // side-1 pieces are not listed
       }},
      {"judge line and judgement sprites", "#JUDGEPOS_1P 7,10,400\n#JUDGEPOS_1P_R 7,20,400\n"
                                            "#JUDGE_GREAT_2P 8,1,2\n#JUDGE_MISS_1P 9,3,4",
       [](const SkinTables& s) {
         return s.JudgePosRects[0][0] == SR(7, 10, 400) && s.JudgePosRects[0][1] == SR(7, 20, 400) &&
                s.JudgeSpriteRects[1][3] == SR(8, 1, 2) && s.JudgeSpriteRects[0][0] == SR(9, 3, 4);
       }},
      {"bombs", "#BOMB_PERFECT 9,1,2\n#BOMB_GOOD 7,3,4\n#BOMB_BAD 1,1,1",
       [](const SkinTables& s) {
         return s.BombRects[2] == SR(9, 1, 2) && s.BombRects[0] == SR(7, 3, 4) && s.BombRects[1] == SkinRect{};
       }},
      {"score, judge points, max combo", "#SCORE_1P 4,100,10,6\n#J-PTS_2P 4,1,2,5\n#MAXCOMBO_1P 4,3,4,4\n#SCORE_3P 1,1,1",
       [](const SkinTables& s) {
         return s.ScorePos[0] == SR(4, 100, 10, 6) && s.JPtsPos[1] == SR(4, 1, 2, 5) &&
                s.MaxComboPos[0] == SR(4, 3, 4, 4) && s.ScorePos[1] == SkinRect{};
       }},
      {"combo font in range only", "#COMBOFONT 7\n#COMBOFONT 300",
       [](const SkinTables& s) { return s.ComboFont == 7; }},
      {"status clips, hex, within 0..255", "#ST_NOMISS 1A\n#ST_COMBOGRAPHBG 3\n#ST_OTHER 5\n#ST_PRESSURE 100",
       [](const SkinTables& s) {
         // 1A is 26. The last value is hexadecimal 100, that is 256, so it is out of range and the
         // entry keeps its 0.
         return s.NoMissClip == 26 && s.ComboGraphBgClip == 3 && s.PressureClip == 0;
       }},
      {"gauge level sprites", "#FAN20_1P 3,1,2\n#FAN50_1P 4,4,4\n#FAN0_2P 5,5,5\n#FAN99_1P 6,6,6",
       [](const SkinTables& s) {
         // The level in the name maps to a slot: 0 to 0, 20 to 1 and 99 to 3. A level of 50 has no
         // slot, and slot 2 stays empty.
         return s.FanRects[0][1] == SR(3, 1, 2) && s.FanRects[1][0] == SR(5, 5, 5) &&
                s.FanRects[0][3] == SR(6, 6, 6) && s.FanRects[0][2] == SkinRect{};
       }},
      {"gauge lines are upper-cased whole", "#exgaugepos_1p 3,1,2,1\n#EXGAUGEPOSBG_2P 4,5,6\n#gaugestep 2.5\n"
                                            "#GAUGEPOS_1P 3,10,20,1\n#GAUGEPOSBG_1P 5,7,8\n#GAUGE_1P 4,9,9,3",
       [](const SkinTables& s) {
         // The exact comparison is sound because 2.5 has an exact binary form; a step such as 0.1
         // would need care.
         return s.ExGaugeBarRects[0] == SR(3, 1, 2, 1) && s.ExGaugeBgRects[1] == SR(4, 5, 6) &&
                s.GaugeStep == 2.5f && s.GaugeBarRects[0] == SR(3, 10, 20, 1) &&
                s.GaugeBgRects[0] == SR(5, 7, 8) && s.GaugeNumberPos[0] == SR(4, 9, 9, 3);
       }},
      {"option icons for both players", "#OP_HIDDEN 3,10,20,30,40\n#op_preesure 4,1,2,3,4\n#OP_FOO 5,5,5,5,5",
       [](const SkinTables& s) {
         // As with the timing lights, one line holds a shared Res and a position for each player.
         // The odd spelling in the second line is the one the reader matches, so it must stay as
         // it is.
         return s.OptionIcons[0][1] == SR(3, 10, 20) && s.OptionIcons[1][1] == SR(3, 30, 40) &&
                s.OptionIcons[0][17] == SR(4, 1, 2) && s.OptionIcons[1][17] == SR(4, 3, 4);
       }},
      {"system font cells", "#SYSFONT 0,0,8,16",
       [](const SkinTables& s) {
         // The table starts at code 32, and the sheet has 32 codes to a row. The column is code %
         // 32 - 1 and the row code / 32 - 1: code 63 gives column 30, so x is 240, and code 65
         // starts the second row. Code 64 gives column -1, hence the rectangle left of the sheet.
         return s.SysFontCharW == 8 && s.SysFontCharH == 16 && RectIs(s.SysFontRects[1], 0, 0, 8, 16) &&
                RectIs(s.SysFontRects[63 - 32], 240, 0, 248, 16) && RectIs(s.SysFontRects[65 - 32], 0, 16, 8, 32) &&
                RectIs(s.SysFontRects[64 - 32], -8, 16, 0, 32);
       }},
      {"system font cells beyond a byte are skipped", "#SYSFONT 0,0,8,16\n#SYSFONT 0,0,300,16",
       [](const SkinTables& s) { return s.SysFontCharW == 8; }},
      {"#TITLE and #SKINSTYLE are not skin lines to the reader", "#TITLE X\n#SKINSTYLE 1P\n#YPOSITION 300",
       [](const SkinTables& s) { return s.JudgeLineY == 300; }},
  };
  return cases;
}

TEST_F(SkinReader, EachLineSetsItsTable) {
  for (const LineCase& c : LineCases()) {
    // A load carries some tables over, such as the score positions, so without this reset one case
    // could pass or fail on what an earlier case left behind.
    skin = SkinTables{};
    Load(c.text);
    EXPECT_TRUE(c.check(skin)) << c.what << "\n" << c.text;
  }
}

// Calls the parser directly, without a file. Res is hexadecimal and the other fields decimal. A
// field that is empty, unreadable or too large becomes 0 by itself and the rest still count, so
// 1e2 reads as 100 while 2x gives 0.
TEST_F(SkinReader, PositionFields) {
  struct {
    const char* line;
    SkinRect want;
  } cases[] = {
      {"#X 1A,10,-20,3.5,4.5", SR(26, 10, -20, 4, 4)},  // halves to even
      {"#X  ff , 7 ,8", SR(255, 7, 8)},
      {"#X ZZ,abc,,40000,-32768", SR(0, 0, 0, 0, -32768)},  // 40000 does not fit
      {"#X 100,1,2", SR(0, 1, 2)},                          // Res above 255
      {"#X", SkinRect{}},
      {"#X 5,1e2,2x", SR(5, 100, 0)},
  };
  for (auto& c : cases) EXPECT_EQ(ParseSkinRect(c.line), c.want) << c.line;
}

TEST_F(SkinReader, ScratchSideSelectsNoteX) {
  // Flags one side alone, to show that the two are independent: channel 21 takes its right-hand x
  // of 500, while channel 11 keeps the normal 100.
  settings.ScratchSide[1] = true;
  Load("#NOTE11 1,0,0,100,300\n#NOTE21 1,0,0,400,500");
  EXPECT_EQ(skin.NoteSprites[1].X, 100);
  EXPECT_EQ(skin.NoteSprites[11].X, 500);
  settings.ScratchSide[0] = true;
  // Picks X again from the two positions stored with each note sprite, so changing the setting
  // needs no new load.
  ApplyScratchSide();
  EXPECT_EQ(skin.NoteSprites[1].X, 300);
  settings.ScratchSide[0] = settings.ScratchSide[1] = false;
}

TEST_F(SkinReader, ALoadClearsPerSkinTablesAndCarriesTheRest) {
  // Fills one entry in each table under test. The next load names none of them, so whatever is
  // found afterwards was either cleared or carried over by the load itself.
  Load("#CLIP01 0,0,0,8,8,0,0,1,0\n#NOTE11 1,0,0,5,5\n#SCORE_1P 4,100,10,6\n#NUM04 0,0,0,9,18,0,0\n"
       "#YPOSITION 400\n#LAYER01 1,1,1\n#OP_HIDDEN 1,1,1,1,1\n#SYSFONT 0,0,8,16\n#LINE_1P_N00 1,0,0\n"
       "#BGA_1P 1,2,3,4\n#COMBOFONT 4\n#GAUGESTEP 2");
  Load("#SONGTITLE 0,0,80,10");
  // Cleared by every load.
  EXPECT_EQ(skin.ClipSprites[1].Mode, 0);
  EXPECT_EQ(skin.ClipCount, -1);
  EXPECT_EQ(skin.NoteSprites[1].Clip, 0);
  EXPECT_EQ(skin.LayerCount, -1);
  EXPECT_EQ(skin.OptionIcons[0][1], SkinRect{});
  EXPECT_EQ(skin.SysFontRects[1].right, 0);
  EXPECT_EQ(skin.LineCount[0], -1);
  EXPECT_EQ(skin.JudgeLineY, 480);
  // Kept until a line sets them.
  EXPECT_EQ(skin.ScorePos[0], SR(4, 100, 10, 6));
  EXPECT_EQ(skin.NumberFonts[4].Width, 9);
  EXPECT_EQ(skin.BgaAreas[0], (SkinArea{1, 2, 3, 4}));
  EXPECT_EQ(skin.ComboFont, 4);
  EXPECT_EQ(skin.GaugeStep, 2.0f);
  EXPECT_EQ(skin.SysFontCharW, 8);
  EXPECT_EQ(skin.TitleScrollChars, 10);  // 80 / the kept cell width

  // keep != 0 reads over the tables as they are.
  Load("#CLIP02 0,0,0,8,8,0,0,1,0");
  // The list goes on where it stood: clip 2 holds index 0 and clip 3 is appended at index 1.
  Load("#CLIP03 0,0,0,8,8,0,0,1,0", 1);
  EXPECT_EQ(skin.ClipSprites[2].Mode, 1);
  EXPECT_EQ(skin.ClipCount, 1);
  EXPECT_EQ(skin.ClipList[1], 3);
  EXPECT_EQ(settings.brd, dir + "/t.brd");
}

TEST_F(SkinReader, IntegerFieldsKeepTheirValueOnBadInput) {
  Load("#BPMPOS 1,2,3,4,5");
  // The empty field, the letter and the number that does not fit leave 2, 3 and 4 from the earlier
  // load, while 7 and 6 are taken. ParseSkinRect differs here: it turns such fields into 0.
  Load("#BPMPOS 7,,x,9999999,6");
  EXPECT_EQ(skin.BpmPos, SR(7, 2, 3, 4, 6));
  // A line that ends early behaves the same way: the second one changes x to 5 and leaves the rest
  // to the first.
  Load("#MSGAREA 1,2,3,4\n#MSGAREA 5,zz");
  EXPECT_EQ(skin.MessageArea, (SkinArea{5, 2, 3, 4}));
  Load("#CLIP01 1,0,0,8,8,0,0,1,0\n#NUM01 3,0,0,9,18,0,1\n#NUM01 x,0,0,,,0,999");
  EXPECT_EQ(skin.NumberFonts[1].Surface, 3);
  EXPECT_EQ(skin.NumberFonts[1].Width, 9);
  EXPECT_EQ(skin.NumberFonts[1].Spacing, 1);
}

TEST_F(SkinReader, MissingOrBrokenFileKeepsTheSkinBefore) {
  // A good skin comes first, so that each case below has something to lose.
  Load("#CLIP01 0,0,0,8,8,0,0,1,0\n#YPOSITION 300");
  std::string good = settings.brd;
  struct {
    const char* what;
    std::function<std::string()> make;
  } cases[] = {
      {"missing", [&] { return dir + "/nothere.brd"; }},
      {"a folder", [&] { return dir; }},
      {"empty", [&] { return Write("empty.brd", ""); }},
      {"random bytes", [&] {
         std::string b;
         // A fixed formula gives the same noise in each run. The largest product, 4095 * 7919, is
         // about 32 million and stays well inside an int.
         for (int i = 0; i < 4096; ++i) b.push_back(static_cast<char>((i * 7919 + 13) % 251));
         return Write("noise.brd", b);
       }},
      {"only comments and titles", [&] { return Write("c.brd", "// nothing\n#TITLE x\nhello\n"); }},
  };
  for (auto& c : cases) {
    // Passes keep as 0, which normally clears the tables. The old skin can survive this only if
    // the reader finds out that the file is unusable before it clears anything.
    loadSkin(c.make(), 0);
    EXPECT_EQ(skin.ClipSprites[1].Mode, 1) << c.what;
    EXPECT_EQ(skin.JudgeLineY, 300) << c.what;
    EXPECT_EQ(settings.brd, good) << c.what;
  }
  // The log is read once after all cases, so this shows that the message was written at least
  // once, not which case wrote it.
  std::string log = test::ReadFile(DebugLogPath());
  EXPECT_NE(log.find("SKIN NOT EXIST!"), std::string::npos);
}

// Hostile lines: every cut of every line, far-off numbers, zero-sized and
// huge clips, bad indexes. The reader must stay inside its tables.
TEST_F(SkinReader, HostileLinesNeverLeaveTheTables) {
  std::vector<std::string> lines = {
      "#CLIPFF 255,2000000000,2000000000,2147483647,2147483647,0,1e300,30000,1e300",
      "#CLIP00 0,-2000000000,0,-5,-5,2,-1e300,5,-0",
      "#CLIP01 0,0,0,0,0,0,0,1,0",
      "#CLIP02 0,0,0,8,8,0,0,99999,0",
      "#CLIP03 0,0,0,8,8,0,0,nan,inf",
      "#NUMFF 999,1e10,-1e10,-2147483648,2147483647,1e308,255",
      "#NOTE60 FFFFFFFFFFFF,100,0,1e9,-1e9",
      "#NOTE1x 1,1,1,1,1",
      "#LAYER99 FFF,1e12,-1e12,1",
      "#LAYERxx 1,1,1,1",
      "#SYSFONT 1e300,-1e300,255,255",
      "#SYSFONT 0,0,-1,-1",
      "#LINE_1P_N99 1,1,1",
      "#LINE_9P_N01 1,1,1",
      "#LINE_1P_ 1,1,1",
      "#LINE_ 1,1,1",
      "#JUDGE_ 1,1,1",
      "#JUDGEPOS 1,1,1",
      "#BGA_ 1,1,1,1",
      "#BGA_0P 1,1,1,1",
      "#CLASS_2P FFFFFFFFFFFFFFFF,1,1",
      "#FAN_1P 1,1,1",
      "#FAN99 1,1,1",
      "#BLINK_-5 1,1,1,1,1",
      "#BLINK_1e9 1,1,1,1,1",
      "#LENGTH0 1,1,1",
      "#GAUGESTEP -1e400",
      "#YPOSITION 99999999",
      "#OP_ 1,1,1,1,1",
      "#ST_ 1",
      "#SC__ 1,1,1",
      "#KEY1P_R",
      "#COMBOFONT -1",
  };
  std::string all;
  for (const std::string& l : lines) {
    all += l + "\n";
    // Runs from an empty cut to the full line. The valid line at the end matters: a file without
    // any skin line is refused, and the cut would then not go through a normal load.
    for (size_t n = 0; n <= l.size(); ++n) Load(l.substr(0, n) + "\n#YPOSITION 480");
  }
  // All the lines in one file, so that they can also act on each other. This load clears the clip
  // tables first, so the checks below see its clips and not those of the cuts.
  Load(all);
  // Includes ClipCount itself, as it is a last index; an empty list, at -1, skips the loop.
  for (int i = 0; i <= skin.ClipCount; ++i) {
    const ClipSprite& c = skin.ClipSprites[skin.ClipList[static_cast<size_t>(i)]];
    // Code that picks a frame by FrameCount would read past the end of Frames if the two differed.
    EXPECT_EQ(static_cast<size_t>(c.FrameCount), c.Frames.size());
    // This also catches a NaN, because every ordered comparison with one is false; one of the
    // lines gives nan as its frame count and inf as its timing.
    EXPECT_GE(c.Interval, 0.0f);
  }
  EXPECT_LE(skin.ClipCount, 255);
  EXPECT_EQ(skin.ClipSprites[2].FrameCount, 0);  // 99999 frames do not fit
}

TEST_F(SkinReader, MoreThan256ClipLinesStopListing) {
  std::string text;
  // Repeats a single id on purpose: what fills up is the list of 256 entries, not the table of
  // clips. The last index therefore stops at 255, and the layer list below has the same limit.
  for (int i = 0; i < 300; ++i) text += "#CLIP01 0,0,0,8,8,0,0,1,0\n";
  Load(text);
  EXPECT_EQ(skin.ClipCount, 255);
  text.clear();
  for (int i = 0; i < 300; ++i) text += "#LAYER01 1,1,1\n";
  Load(text);
  EXPECT_EQ(skin.LayerCount, 255);
}

}  // namespace

namespace {

// A 24-bit bitmap file of w x h pixels from 0xRRGGBB values.
std::string Bmp24(int w, int h, const std::vector<uint32_t>& px) {
  // Bitmap rows are padded to a multiple of four bytes: 8 pixels take 24 bytes as they are, 5
  // pixels take 15 and are padded to 16.
  int row = (w * 3 + 3) & ~3;
  // The 54 bytes are the 14-byte file header and the 40-byte info header. Starting from zeros
  // covers the row padding and the header fields that are not set below.
  std::string b(54 + static_cast<size_t>(row) * h, '\0');
  // Writes the low byte first, as the format requires, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1, b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = px[static_cast<size_t>(y) * w + x];
      // With a positive height the rows are stored from the bottom up. For h = 4 and 24-byte rows,
      // the top row y = 0 goes to 54 + 3 * 24 = 126.
      size_t at = 54 + static_cast<size_t>(h - 1 - y) * row + x * 3;
      // The bytes of a pixel go blue, green, red, the reverse of how 0xRRGGBB reads.
      b[at] = static_cast<char>(c & 0xFF), b[at + 1] = static_cast<char>((c >> 8) & 0xFF),
      b[at + 2] = static_cast<char>(c >> 16);
    }
  return b;
}

// Runs on the headless display of ScreenTest with the real picture loader, so loads create real
// surfaces and can be checked by their pixels.
class SkinPictures : public test::ScreenTest {
 protected:
  std::string dir;
  void SetUp() override {
    // Has to run first: it makes sure of the back buffer that KeyedBlit draws on and resets the
    // skin.
    ScreenTest::SetUp();
    dir = test::MakeTempDir("skinpic");
    AppPath = dir;
    // Left half magenta, right half black, 8 x 4.
    std::vector<uint32_t> px;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) px.push_back(x < 4 ? 0xFF00FF : 0x000000);
    test::WriteFile(dir + "/_kvtfiles/Pic.bmp", Bmp24(8, 4, px));
  }
  void Load(const std::string& text) { loadSkin(test::WriteFile(dir + "/t.brd", text)); }
  // What a keyed blit of the whole picture leaves on a grey back buffer.
  std::pair<uint32_t, uint32_t> KeyedBlit(const SurfacePtr& pic) {
    // Grey is neither of the two picture colours, so a pixel left out by the colour key shows up
    // as 0x808080.
    display.BackBuffer->BltColorFill(nullptr, display.BackBuffer->MapRGB(0x808080));
    display.BackBuffer->BltFast(0, 0, pic, nullptr, DDBLTFAST_SRCCOLORKEY);
    // One sample from each half of the picture: x = 1 lies in the magenta part and x = 6 in the
    // black part.
    return {test::Px(1, 1), test::Px(6, 1)};
  }
};

TEST_F(SkinPictures, ColourKeysMissingPicturesAndNameCase) {
  Load("#FILE01 pic.bmp\n#FILE02 Pic.bmp, FF00FF // magenta is clear\n#FILE03 nothere.bmp\n#FILE04\n"
       "#BACKBMP   PIC.BMP\n#FILE05 " + dir + "/_kvtfiles/Pic.bmp");
  ASSERT_TRUE(skin.SkinSurfaces[1]);  // the name is matched without regard to case
  EXPECT_EQ(KeyedBlit(skin.SkinSurfaces[1]), std::make_pair(0xFF00FFu, 0x808080u));  // key 0: black clear
  ASSERT_TRUE(skin.SkinSurfaces[2]);
  EXPECT_EQ(KeyedBlit(skin.SkinSurfaces[2]), std::make_pair(0x808080u, 0x000000u));  // key FF00FF
  // Neither a missing file nor a line without a name stops the load; the slot stays empty and the
  // lines after it are still applied.
  EXPECT_FALSE(skin.SkinSurfaces[3]);
  EXPECT_FALSE(skin.SkinSurfaces[4]);
  EXPECT_TRUE(skin.SkinBackSurface);
  EXPECT_TRUE(skin.SkinSurfaces[5]);  // a full path is used as it is
  // Clips on a missing picture draw nothing and break nothing.
  Load("#FILE03 nothere.bmp\n#CLIP01 3,0,0,8,4,0,0,2,10\n#NUM01 3,0,0,8,4,0,0");
  // As a last index, 0 makes AnimateClips visit exactly one clip, the one whose picture is
  // missing. The two calls have no expectation of their own; returning normally is the test.
  skin.ClipCount = 0;
  AnimateClips();
  DrawNumber(skin.NumberFonts[1], 0, 0, "12", 2);
}

TEST_F(SkinPictures, BgaSurfaceIsKeptForTheSameSize) {
  chart.PlayFields = 1;
  Load("#BGA_1P 100,50,256,256\n#BGA_2P 10,10,128,96");
  ASSERT_TRUE(display.BgaSurface);
  // Holding this reference keeps the old surface alive, so a newly made one cannot turn up at the
  // same address and confuse the comparisons below.
  SurfacePtr first = display.BgaSurface;
  // The mark tells a kept surface from one that was cleared or made again, which a check of the
  // size alone would miss.
  first->SetPixel(5, 5, first->MapRGB(0x123456));
  Load("#BGA_1P 300,60,256,256");
  EXPECT_EQ(display.BgaSurface, first);  // same size: kept with its picture
  EXPECT_EQ(skin.BgaArea, (SkinArea{300, 60, 256, 256}));
  EXPECT_EQ(display.BgaSurface->GetPixelRGB(5, 5), 0x123456u);
  chart.PlayFields = 2;
  // The file needs some valid skin line for the load to go through; this one does not touch the
  // areas. The field count of 2 then selects the 128 x 96 area.
  Load("#YPOSITION 480");  // the areas carry over; two fields take the second
  EXPECT_NE(display.BgaSurface, first);
  EXPECT_EQ(display.BgaSurface->Width(), 128);
  EXPECT_EQ(display.BgaSurface->GetPixelRGB(5, 5), 0u);  // made anew, black
  // The rectangle is measured on the surface itself, from 0 to its width; a place on the screen
  // would end at 10 + 128 = 138.
  EXPECT_EQ(display.BgaRect.right, 128);
  // An area that cannot be a surface leaves none, and is logged.
  Load("#BGA_2P 0,0,0,0");
  EXPECT_FALSE(display.BgaSurface);
  EXPECT_NE(test::ReadFile(DebugLogPath()).find("Error : can't create BGA surface : "), std::string::npos);
  chart.PlayFields = 1;
}

}  // namespace
