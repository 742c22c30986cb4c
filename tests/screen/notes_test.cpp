// The note pass: where each note lands on screen under the scroll options,
// what the visibility options hide, and which notes are armed.
#include <gtest/gtest.h>

#include <optional>

#include "screen/notes.h"
#include "tests/screen/field_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

class Notes : public FieldTest {
 protected:
  // Draws one note of channel ch at distance d before the line; the top row
  // of its block, or nothing when it is not drawn.
  std::optional<int32_t> TopOf(int32_t ch, double d, float scroll = 1.0f) {
    // The object sits at 1000, so a play position of 1000 - d puts it d units before the line. The
    // pass starts from NextObjIndex, hence the reset to 0.
    SetObjects({Obj(1000, ch, 1, scroll)});
    play.PlayPosition = 1000 - d;
    play.NextObjIndex = 0;
    ClearBack();
    DrawNotes();
    Rect r = BoxOf(NoteColour(ch));
    // BoxOf gives an empty Rect for a colour that is not there; a drawn block has a right edge
    // above 0.
    if (r.right == 0) return std::nullopt;
    // A block cut off at the screen edge fails here, so a returned top stands for a whole note.
    EXPECT_EQ(r.bottom - r.top, kNoteH) << "ch " << ch << " d " << d;
    return r.top;
  }
};

// With J = 480, a note lies at J - d x hi-speed x scroll factor and its block takes the 4 rows
// above: d 100 at factor 1.5 gives 330 and top 326. Kelv and Accel then bend that height: kelv
// moves 120 to 240 and accel 240 to 120, so both together bring 120 back to 120. In the split
// field odd lanes come down to 240, while even lanes and the scratch come up to it with their top
// at 240 + d.
TEST_F(Notes, ScreenPositionsUnderTheScrollOptions) {
  struct Case {
    const char* what;
    float hiSpeed;
    bool kelv, accel, split;
    int32_t ch;
    double d;
    float scroll;
    std::optional<int32_t> top;  // top row of the note block
  } cases[] = {
      {"hi-speed 1", 1, false, false, false, 11, 100, 1, 480 - 100 - 4},
      {"hi-speed 2", 2, false, false, false, 11, 100, 1, 480 - 200 - 4},
      {"hi-speed 0.5", 0.5f, false, false, false, 11, 100, 1, 480 - 50 - 4},
      {"hi-speed 4", 4, false, false, false, 16, 30, 1, 480 - 120 - 4},
      {"on the line", 1, false, false, false, 11, 0, 1, 476},
      {"fractional distance rounds to even", 1, false, false, false, 11, 100.5, 1, 380 - 4},
      {"wholly on screen at the top", 1, false, false, false, 11, 476, 1, 0},
      {"partly above the top: left out", 1, false, false, false, 11, 478, 1, std::nullopt},
      {"above the field", 1, false, false, false, 11, 481, 1, std::nullopt},
      {"kelv at J/4 draws at J/2", 1, true, false, false, 11, 360, 1, 240 - 4},
      {"kelv on the line stays", 1, true, false, false, 11, 0, 1, 476},
      {"accel at J/2 draws at J/4", 1, false, true, false, 11, 240, 1, 120 - 4},
      {"kelv then accel", 1, true, true, false, 11, 360, 1, 120 - 4},
      {"4D scale factor", 1, false, false, false, 11, 100, 1.5f, 480 - 150 - 4},
      {"split: odd lane falls to J/2", 1, false, false, true, 11, 100, 1, 240 - 100 - 4},
      {"split: even lane rises to J/2", 1, false, false, true, 12, 100, 1, 240 + 100},
      {"split: scratch rises without scale", 1, false, false, true, 16, 100, 1.5f, 340},
      {"split: kelv uses the full J", 1, true, false, true, 11, 120, 1, 240 - 4},
      {"split: odd lane above its field", 1, false, false, true, 11, 241, 1, std::nullopt},
      {"player 2 lane", 1, false, false, false, 29, 100, 1, 376},
  };
  // Each case sets all four options, so nothing carries over from the case before.
  for (const Case& c : cases) {
    settings.HiSpeed = c.hiSpeed;
    settings.Kelv = c.kelv;
    settings.Accel = c.accel;
    options.SplitMode = c.split;
    EXPECT_EQ(TopOf(c.ch, c.d, c.scroll), c.top) << c.what;
  }
}

// The limits apply to the distance after hi-speed: Hidden hides below 120 and Sudden from 125, so
// both together leave 120 to 124. At hi-speed 4 a distance of 31.5 counts as 126 and is hidden,
// while 30 counts as 120 and is shown.
TEST_F(Notes, HiddenSuddenAndStealthBands) {
  struct Case {
    bool hidden, sudden, stealth;
    float hiSpeed;
    double d;
    bool shown;
  } cases[] = {
      {true, false, false, 1, 119, false}, {true, false, false, 1, 120, true},   {true, false, false, 1, 300, true},
      {true, false, false, 2, 59, false},  {true, false, false, 2, 61, true},    {false, true, false, 1, 124, true},
      {false, true, false, 1, 125, false}, {false, true, false, 4, 31.5, false}, {false, true, false, 4, 30, true},
      {true, true, false, 1, 119, false},  {true, true, false, 1, 120, true},    {true, true, false, 1, 124, true},
      {true, true, false, 1, 125, false},  {false, false, true, 1, 200, false},  {false, false, false, 1, 200, true},
  };
  for (const Case& c : cases) {
    settings.Hidden = c.hidden;
    settings.Sudden = c.sudden;
    settings.Stealth = c.stealth;
    settings.HiSpeed = c.hiSpeed;
    EXPECT_EQ(TopOf(13, c.d).has_value(), c.shown)
        << "hidden " << c.hidden << " sudden " << c.sudden << " stealth " << c.stealth << " hs " << c.hiSpeed
        << " d " << c.d;
  }
}

TEST_F(Notes, BarLinesIgnoreVisibilityAndAreDrawnTwiceInTheSplitField) {
  chart.PlayFields = 2;
  settings.Stealth = true;
  // The note shares the bar line's position, so its absence is due to Stealth and not to its
  // place.
  SetObjects({Obj(1000, CH_BARLINE), Obj(1000, 11)});
  play.PlayPosition = 900;
  DrawNotes();
  EXPECT_EQ(BoxOf(NoteColour(10)), (Rect{0, 376, 10, 380}));    // player 1's bar line
  EXPECT_EQ(BoxOf(NoteColour(20)), (Rect{200, 376, 210, 380}));  // player 2's
  EXPECT_EQ(BoxOf(NoteColour(11)), Rect{});                      // the note is hidden

  ClearBack();
  chart.PlayFields = 1;
  options.SplitMode = true;
  DrawNotes();
  // Rows are listed one by one because a box would span both copies: 240 - 100 - 4 = 136 for the
  // falling one, 240 + 100 = 340 for the rising one.
  EXPECT_EQ(RowsAt(0, NoteColour(10)), (std::vector<int32_t>{136, 137, 138, 139, 340, 341, 342, 343}));
  EXPECT_EQ(BoxOf(NoteColour(20)), Rect{});  // one field: no player 2 bar line
}

// With scroll factors, order by position is not order by height: 400 x 1.5 = 600 is off the screen
// while the later 410 is still on it. Stopping at the first note above the top would lose the
// second.
TEST_F(Notes, AFourDNoteAboveTheTopIsHiddenButThePassGoesOn) {
  SetObjects({Obj(1000, 11, 1, 1.5f), Obj(1010, 12)});
  play.PlayPosition = 600;  // d 400 and 410
  DrawNotes();
  EXPECT_EQ(BoxOf(NoteColour(11)), Rect{});  // 480 - 600: above the screen
  EXPECT_EQ(BoxOf(NoteColour(12)).top, 480 - 410 - 4);
}

TEST_F(Notes, AnObjectBehindTheLineDoesNotHideTheNotesAfterIt) {
  // What a seek leaves at NextObjIndex: the object before its target.
  SetObjects({Obj(990, 11), Obj(1100, 12)});
  play.PlayPosition = 1000;
  play.NextObjIndex = 0;
  DrawNotes();
  EXPECT_EQ(BoxOf(NoteColour(11)), Rect{});
  EXPECT_EQ(BoxOf(NoteColour(12)).top, 376);
}

// ApplyScratchSide sets X from the chosen side, and the pass draws at X. Side 0 moves sprite 6,
// which channel 16 uses, and leaves sprite 16 where it was.
TEST_F(Notes, ScratchSideMovesTheSprites) {
  settings.ScratchSide[0] = true;
  ApplyScratchSide();
  EXPECT_EQ(skin.NoteSprites[6].X, skin.NoteSprites[6].RightX);
  EXPECT_EQ(skin.NoteSprites[16].X, skin.NoteSprites[16].NormalX);
  SetObjects({Obj(1000, 16)});
  play.PlayPosition = 900;
  DrawNotes();
  EXPECT_EQ(BoxOf(NoteColour(16)).left, skin.NoteSprites[6].RightX);
}

// LaneNextNote holds the index of the object a lane waits for, or -1 for none.
TEST_F(Notes, ArmingTakesTheFirstUnjudgedNoteWithinReach) {
  settings.UserPlay = true;
  std::vector<ObjRec> objs = {Obj(1000, 11), Obj(1020, 11), Obj(1050, 13), Obj(1095, 14), Obj(1097, 15),
                              Obj(1010, 17), Obj(1000, 1)};
  // Done before the sort, while index 2 is still the note on channel 13.
  objs[2].Judged = true;
  // Two objects share position 1000 and std::sort does not promise to keep their order, so the
  // indices are looked up with at() below.
  std::sort(objs.begin(), objs.end(), [](const ObjRec& a, const ObjRec& b) { return a.Position < b.Position; });
  SetObjects(objs);
  play.PlayPosition = 1000;
  DrawNotes();
  auto armed = [](int ch) { return play.LaneNextNote[static_cast<size_t>(ch - 11)]; };
  auto at = [](int32_t pos, int32_t ch) {
    for (int32_t i = 0; i < chart.ObjCount; ++i)
      if (chart.ObjList[static_cast<size_t>(i)].Position == pos && chart.ObjList[static_cast<size_t>(i)].Channel == ch)
        return i;
    // Not -1, which would match a lane with nothing armed.
    return -2;
  };
  EXPECT_EQ(armed(11), at(1000, 11));  // the first of the lane; the second waits
  EXPECT_EQ(armed(13), -1);            // judged already
  EXPECT_EQ(armed(14), at(1095, 14));  // 95 units: within reach
  EXPECT_EQ(armed(15), -1);            // 97 units: not yet
  EXPECT_EQ(armed(17), -1);            // no lane of play

  // A lane that holds a note keeps it; without UserPlay nothing is armed.
  play.LaneNextNote[0] = 99;
  DrawNotes();
  // 99 is no index in this list of seven, so finding it again shows that the pass left the lane
  // alone.
  EXPECT_EQ(armed(11), 99);
  for (auto& l : play.LaneNextNote) l = -1;
  settings.UserPlay = false;
  DrawNotes();
  for (int32_t l : play.LaneNextNote) EXPECT_EQ(l, -1);
}

}  // namespace
