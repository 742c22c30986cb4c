// The three default skins against the pictures the generator draws: every
// table the play, result and select screens read is set, every clip and
// glyph lies on its picture, and every element lies on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/helpers.h"
#include "tests/screen/screen_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// The data folder beside the test program, where the build puts the skins and their pictures.
std::string DataDir() { return std::string(KVT_BINARY_DIR) + "/_kvtfiles"; }

// One skin read for one number of play fields. The fields and the HUD players are listed apart
// because the double-play skin has two fields but only player 1's HUD.
struct Style {
  const char* file;
  uint8_t fields;
  std::vector<int> hudPlayers;  // players whose HUD is drawn
};

// GoogleTest finds this by its name and argument type when it prints a parameter. The count goes
// through int because a uint8_t would be streamed as a character.
void PrintTo(const Style& s, std::ostream* os) { *os << s.file << " with " << int{s.fields} << " fields"; }

// Loads a skin and collects every fault in a list instead of stopping at the first, so one run
// names them all. The helpers add to that list, and the test fails at its end if anything is in
// it.
class DefaultSkins : public ScreenTest, public ::testing::WithParamInterface<Style> {
 protected:
  std::vector<std::string> problems;
  void Problem(const std::string& what) { problems.push_back(what); }

  // Right and bottom are exclusive, so they may equal the picture's size. An empty rectangle or a
  // missing picture counts as outside.
  static bool Inside(const Rect& r, const Surface* s) {
    return s && r.left >= 0 && r.top >= 0 && r.right <= s->Width() && r.bottom <= s->Height() && r.left < r.right &&
           r.top < r.bottom;
  }
  // Looks up a clip and records a problem if it was not defined, which Mode 0 tells. The mask
  // keeps the index within 0 to 255, while the message shows the id as given. Callers must expect
  // null.
  const ClipSprite* Clip(int id, const std::string& who) {
    const ClipSprite& c = skin.ClipSprites[static_cast<size_t>(id & 0xFF)];
    if (c.Mode == 0) {
      Problem(who + ": clip " + std::to_string(id) + " not defined");
      return nullptr;
    }
    return &c;
  }
  // A sprite at its position, wholly on the screen.
  void Sprite(const SkinRect& r, const std::string& who, int dy = 0) {
    const ClipSprite* c = Clip(r.Res, who);
    // The missing clip is already recorded, and without it there is no size to check.
    if (!c) return;
    if (r.X < 0 || r.Y + dy < 0 || r.X + c->Width > 640 || r.Y + dy + c->Height > 480)
      Problem(who + " off the screen");
  }
  void Number(const SkinRect& r, int minDigits, const std::string& who) {
    const NumberFont& f = skin.NumberFonts[r.Res];
    if (f.Width <= 0 || !skin.SkinSurfaces[f.Surface]) Problem(who + ": no font " + std::to_string(r.Res));
    if (r.W < minDigits) Problem(who + ": " + std::to_string(r.W) + " digits");
    // The larger of the two widths is checked: a field of 3 digits that needs 6 is reported as too
    // short and then measured as 6 cells. The last cell's spacing counts as well.
    int cells = std::max<int>(r.W, minDigits);
    if (r.X < 0 || r.Y < 0 || r.X + cells * (f.Width + f.Spacing) > 640 || r.Y + f.Height > 480)
      Problem(who + " off the screen");
  }
};

TEST_P(DefaultSkins, EveryTableIsSet) {
  const Style& st = GetParam();
  // The skins name their pictures relative to the program's folder, so this must be set before
  // loading.
  AppPath = KVT_BINARY_DIR;
  // Also needed before loading, because the BGA surface is made for the area that belongs to this
  // number of fields.
  chart.PlayFields = st.fields;
  std::string path = DataDir() + "/" + st.file;
  ASSERT_TRUE(FileExists(path)) << path << " (the data folder is assembled by the build)";
  loadSkin(path);
  ASSERT_EQ(settings.brd, path);

  // Pictures, clips and fonts lie on their pictures.
  if (!skin.SkinBackSurface) Problem("no background picture");
  // ClipCount is the index of the last entry, not a count, hence the <=. LineCount and LayerCount
  // work the same way, with -1 for an empty list.
  for (int i = 0; i <= skin.ClipCount; ++i) {
    int id = skin.ClipList[static_cast<size_t>(i)];
    const ClipSprite& c = skin.ClipSprites[static_cast<size_t>(id)];
    const Surface* s = skin.SkinSurfaces[c.Surface].get();
    if (!s) Problem("clip " + std::to_string(id) + ": picture " + std::to_string(c.Surface) + " missing");
    for (const Rect& f : c.Frames)
      if (!Inside(f, s)) Problem("clip " + std::to_string(id) + " has a frame off its picture");
  }
  // Gathers each font used by a number field below; a set, so that the glyph check at the end
  // visits a shared font once.
  std::set<int> fonts = {skin.ComboFont};
  auto font = [&](const SkinRect& r) { fonts.insert(r.Res); };
  if (skin.SysFontCharW == 0 || skin.SysFontCharH == 0 || !skin.SkinSurfaces[1]) Problem("no system font");
  // The visible ASCII characters. The table starts at the blank, so ! (33) is entry 1.
  for (int c = 33; c <= 126; ++c)
    if (!Inside(skin.SysFontRects[static_cast<size_t>(c - 32)], skin.SkinSurfaces[1].get()))
      Problem("system font glyph " + std::to_string(c) + " off its picture");

  // The play field of every field in use.
  static const int lanes[] = {11, 12, 13, 14, 15, 16, 18, 19};
  for (int p = 0; p < st.fields; ++p) {
    std::string P = "player " + std::to_string(p + 1);
    if (skin.LineCount[p] < 0) Problem(P + ": no lane frame");
    for (int j = 0; j <= skin.LineCount[p]; ++j)
      for (int s = 0; s < 2; ++s) Sprite(skin.LineRects[p][s][skin.LineKinds[p][j]], P + " lane frame");
    for (int s = 0; s < 2; ++s) {
      Sprite(skin.KeyRects[2 * p + s], P + " key panel");
      Sprite(skin.JudgePosRects[p][s], P + " judge line");
    }
    // Entry 0 of each player's ten is the bar line, channel 10 or 20.
    const NoteSprite& bar = skin.NoteSprites[static_cast<size_t>(10 * p)];
    Clip(bar.Clip, P + " bar line");
    for (int lane : lanes) {
      // Player 2's channels are player 1's plus 10, and the note table starts at channel 10: lane
      // 11 of player 2 is channel 21, entry 11.
      int ch = lane + 10 * p;
      const NoteSprite& n = skin.NoteSprites[static_cast<size_t>(ch - 10)];
      std::string L = "channel " + std::to_string(ch);
      const ClipSprite* c = Clip(n.Clip, L + " note");
      const ClipSprite* beam = Clip(n.LightClip, L + " beam");
      // An offset of minus the height puts the note's lower edge, not its top, at the row it is
      // added to.
      if (c && n.YOffset != -c->Height) Problem(L + ": offset is not the note height");
      // Each lane has two x positions, one for either scratch side, and both must fit.
      for (int16_t x : {n.NormalX, n.RightX}) {
        if (c && (x < 0 || x + c->Width > 640)) Problem(L + " note off the screen");
        if (beam && x + beam->Width > 640) Problem(L + " beam off the screen");
        // A beam as high as the judge line's y reaches exactly from the top of the screen to that
        // line.
        if (beam && beam->Height != skin.JudgeLineY) Problem(L + ": beam does not end on the judge line");
      }
      // This table starts at channel 11, one later than the note table.
      for (int s = 0; s < 2; ++s) Sprite(skin.BlinkRects[s][ch - 11], L + " timing light");
    }
    // The lanes of each side sit edge to edge: no gap, no overlap.
    for (int s = 0; s < 2; ++s) {
      std::vector<std::pair<int, int>> spans;
      for (int lane : lanes) {
        const NoteSprite& n = skin.NoteSprites[static_cast<size_t>(lane + 10 * p - 10)];
        spans.emplace_back(s ? n.RightX : n.NormalX, skin.ClipSprites[n.Clip].Width);
      }
      // Sorted by x, because the channel order is not the order on the screen. A lane at x 20 that
      // is 10 wide must then be followed by one at x 30.
      std::sort(spans.begin(), spans.end());
      for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first != spans[i - 1].first + spans[i - 1].second)
          Problem(P + ": lanes not edge to edge at x " + std::to_string(spans[i].first));
    }
    // The scratch lane is on the side its x says.
    const NoteSprite& scr = skin.NoteSprites[static_cast<size_t>(6 + 10 * p)];
    const NoteSprite& key1 = skin.NoteSprites[static_cast<size_t>(1 + 10 * p)];
    // Channel 16 is the scratch and channel 11 the first key: the scratch lies left of it in the
    // normal layout and right of it in the other.
    if (!(scr.NormalX < key1.NormalX && scr.RightX > key1.RightX)) Problem(P + ": scratch sides swapped");
  }

  // The HUD of every player drawn, and what the result screen reads of
  // player 1.
  for (int p : st.hudPlayers) {
    std::string P = "player " + std::to_string(p + 1);
    for (int g = 0; g < 5; ++g) {
      Sprite(skin.JudgeSpriteRects[p][g], P + " judgement " + std::to_string(g));
      Number(skin.JudgeCountPos[p][g], 4, P + " counter");
      font(skin.JudgeCountPos[p][g]);
    }
    Number(skin.ScorePos[p], 6, P + " score");
    Number(skin.JPtsPos[p], 5, P + " judge points");
    Number(skin.MaxComboPos[p], 4, P + " max combo");
    Number(skin.GaugeNumberPos[p], 3, P + " gauge value");
    for (const SkinRect* r : {&skin.ScorePos[p], &skin.JPtsPos[p], &skin.MaxComboPos[p], &skin.GaugeNumberPos[p]})
      font(*r);
    for (int k = 0; k < 4; ++k) Sprite(skin.FanRects[p][k], P + " gauge level");
    for (const SkinRect* r : {&skin.GaugeBgRects[p], &skin.GaugeBarRects[p], &skin.ExGaugeBgRects[p],
                              &skin.ExGaugeBarRects[p]})
      Sprite(*r, P + " gauge");
    // The bar and its background must be equally wide to cover the same stretch of the gauge.
    if (skin.ClipSprites[skin.GaugeBarRects[p].Res].Width != skin.ClipSprites[skin.GaugeBgRects[p].Res].Width)
      Problem(P + ": gauge bar and background differ");
    // Tested three pixels above the skin's position, so a y of 2 already counts as off the screen.
    for (int c = 0; c < 7; ++c) Sprite(skin.ClassRects[p][c], P + " class", -3);
    // Icons are checked from 1; entry 0 is left out.
    for (int n = 1; n <= 17; ++n) Sprite(skin.OptionIcons[p][n], P + " option icon " + std::to_string(n));
  }
  if (!(skin.GaugeStep > 0)) Problem("no gauge step");
  // Only the clips' existence is checked here, as these ids carry no position.
  for (int id : {skin.NoMissClip, skin.MaxComboClip, skin.PressureClip, skin.ComboGraphClip, skin.ComboGraphBgClip})
    Clip(id, "status sprite");
  for (int k = 0; k < 3; ++k) Clip(skin.BombRects[static_cast<size_t>(k)].Res, "hit effect");
  if (skin.ClipSprites[skin.BombRects[2].Res].FrameCount < 2) Problem("the PERFECT hit effect does not move");

  // Shared fields, the title, the message line, the BGA.
  Number(skin.BpmPos, 3, "tempo");
  // A minimum of 0 accepts a field without digits, but its font and position must still be valid.
  Number(skin.PlayTimePos, 0, "play time");
  Number(skin.PlayLengthPos, 0, "play length");
  Number(skin.FpsPos, 0, "frame rate");
  Number(skin.StagePos, 1, "stage");
  Number(skin.ProgressPos, 2, "progress");
  for (const SkinRect* r : {&skin.BpmPos, &skin.PlayTimePos, &skin.PlayLengthPos, &skin.FpsPos, &skin.StagePos,
                            &skin.ProgressPos})
    font(*r);
  if (skin.TitleScrollChars < 10) Problem("title area too small");
  if (skin.TitleArea.x < 0 || skin.TitleArea.x + skin.TitleArea.w > 640) Problem("title off the screen");
  if (skin.MessageArea.w <= 0) Problem("no message area");
  // Both areas are checked, whichever one the current number of fields uses.
  for (int i = 0; i < 2; ++i) {
    const SkinArea& a = skin.BgaAreas[i];
    if (a.w <= 0 || a.h <= 0 || a.x < 0 || a.y < 0 || a.x + a.w > 640 || a.y + a.h > 480) Problem("BGA area off");
  }
  if (!display.BgaSurface || display.BgaSurface->Width() != skin.BgaAreas[st.fields - 1].w)
    Problem("BGA surface not made for the area");
  // Any of the four bars may be absent, but one at least must be defined.
  bool anyBar = false;
  for (int i = 0; i < 4; ++i)
    if (skin.LenDefined[static_cast<size_t>(i)]) {
      anyBar = true;
      Sprite(skin.LenRects[static_cast<size_t>(i)], "progress bar");
    }
  if (!anyBar) Problem("no progress bar");
  for (int i = 0; i <= skin.LayerCount; ++i) {
    int k = skin.LayerIds[static_cast<size_t>(i)];
    Clip(skin.LayerClip[static_cast<size_t>(k)], "layer " + std::to_string(k));
  }
  if (skin.JudgeLineY >= 480 || skin.JudgeLineY <= 0) Problem("no judge line y");
  // Comes last because the checks above fill the set.
  for (int f : fonts) {
    const NumberFont& n = skin.NumberFonts[static_cast<size_t>(f)];
    for (int g = 0; g < 14; ++g)
      if (!Inside(n.Glyphs[static_cast<size_t>(g)], skin.SkinSurfaces[n.Surface].get()))
        Problem("font " + std::to_string(f) + " glyph off its picture");
  }

  std::ostringstream all;
  for (const std::string& s : problems) all << "\n  " << s;
  EXPECT_TRUE(problems.empty()) << st.file << ":" << all.str();
}

INSTANTIATE_TEST_SUITE_P(Styles, DefaultSkins,
                         ::testing::Values(Style{"default.brd", 1, {0}}, Style{"default.brd", 2, {0, 1}},
                                           Style{"default_dp.brd", 2, {0}}, Style{"kvt_scr.brd", 1, {0}},
                                           Style{"kvt_scr.brd", 2, {0, 1}}),
                         [](const ::testing::TestParamInfo<Style>& i) {
                           std::string n = i.param.file;
                           // Test names may not contain a dot, so the extension goes. The field
                           // count keeps the two runs of one file apart: default_1fields and
                           // default_2fields.
                           n = n.substr(0, n.find('.'));
                           return n + "_" + std::to_string(i.param.fields) + "fields";
                         });

// Each style's skin read after another keeps nothing of it that shows:
// reading the double-play skin after the standard one, the layers and the
// second BGA area are the double-play skin's own.
TEST_F(ScreenTest, SwitchingDefaultSkinsReplacesLayersAndBgaArea) {
  AppPath = KVT_BINARY_DIR;
  // The same for both loads, so that any difference comes from the skins.
  chart.PlayFields = 2;
  loadSkin(DataDir() + "/default.brd");
  // Three layers, as 2 is the last index. Without them the -1 below would not show that the second
  // load cleared anything.
  ASSERT_EQ(skin.LayerCount, 2);
  loadSkin(DataDir() + "/default_dp.brd");
  EXPECT_EQ(skin.LayerCount, -1);
  EXPECT_EQ(skin.BgaArea.x, 430);
  // The surface must be made anew for the new area, not kept from the first skin.
  EXPECT_EQ(display.BgaSurface->Width(), 204);
}

}  // namespace
