// The play screen's transitions with their sound fades, and the message line.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "engine/play_effects.h"
#include "screen/play_transitions.h"
#include "tests/screen/field_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// Drives each transition by setting its state and a start time in the past, calling the draw
// function once, then reading back volumes, pixels and state. The fixture puts two sound buffers
// into the shared chart sounds, of which one is marked as loaded by the chart, so a test can tell
// a fade of the chart's sounds from a fade of every sound. State carries over between the steps of
// a test: volumes, the saved screen and the message text stay as the last draw left them.
class Transitions : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    WaveFormat f;
    f.FormatTag = 1;
    f.Channels = 1;
    f.SamplesPerSec = 44100;
    f.BitsPerSample = 16;
    // One 16-bit channel makes 2 bytes a sample frame, and 44100 x 2 gives the 88200 bytes a
    // second below.
    f.BlockAlign = 2;
    f.AvgBytesPerSec = 88200;
    chartsounds.WavBuffer[5] = SoundBuffer::Create(f, 4410, DSBCAPS_CTRLVOLUME);
    chartsounds.WavBuffer[6] = SoundBuffer::Create(f, 4410, DSBCAPS_CTRLVOLUME);
    // Volume() dereferences these pointers unchecked; a fatal failure here keeps the test body
    // from running.
    ASSERT_TRUE(chartsounds.WavBuffer[5] && chartsounds.WavBuffer[6]);
    chart.WavLoaded.fill(0);
    chart.WavLoaded[5] = 255;  // 6 has a buffer but is not the chart's
  }
  void TearDown() override {
    chartsounds.WavBuffer[5].reset();
    chartsounds.WavBuffer[6].reset();
    FieldTest::TearDown();
  }
  // Backdates the start instead of moving the clock, so the next draw sees a transition that is
  // already ago milliseconds old.
  static void Start(uint8_t state, int32_t ago) {
    play.TransitionState = state;
    play.TransitionStart = static_cast<int32_t>(timeGetTime()) - ago;
  }
  static int32_t Volume(int id) { return chartsounds.WavBuffer[static_cast<size_t>(id)]->GetVolume(); }
};

TEST_F(Transitions, ClosingShutterFadesTheChartsSoundsAndEndsThePlay) {
  play.ChartPlaying = true;
  play.FadeEndPending = 1;
  Start(TRANS_SHUTTER_CLOSE, 100);
  DrawPlayTransition();
  // The fade runs at -50 per millisecond: 100 ms gives -5000, and 201 ms would give -10050, below
  // DirectSound's minimum of -10000.
  EXPECT_EQ(Volume(5), -5000);
  EXPECT_EQ(Volume(6), 0);
  EXPECT_EQ(play.TransitionState, TRANS_SHUTTER_CLOSE);
  EXPECT_FALSE(play.QuitPlay);
  Start(TRANS_SHUTTER_CLOSE, 201);
  DrawPlayTransition();
  EXPECT_EQ(play.TransitionState, TRANS_NONE);
  EXPECT_TRUE(play.QuitPlay);
  EXPECT_EQ(Volume(5), -5000);  // -10050 is refused
}

TEST_F(Transitions, OpeningShutterEndsWithoutFading) {
  play.ChartPlaying = true;
  Start(TRANS_SHUTTER_OPEN, 150);
  DrawPlayTransition();
  EXPECT_EQ(Volume(5), 0);
  EXPECT_EQ(play.TransitionState, TRANS_SHUTTER_OPEN);
  Start(TRANS_SHUTTER_OPEN, 250);
  DrawPlayTransition();
  EXPECT_EQ(play.TransitionState, TRANS_NONE);
  EXPECT_FALSE(play.QuitPlay);  // no end fade was pending
}

TEST_F(Transitions, FailedFadeKeepsTheVolumesForASecondThenFadesEverySound) {
  play.FadeEndPending = 1;
  // After the first second the volume drops by 5 per millisecond: at 1500 ms, 500 x -5 = -2500.
  // Buffer 6 must follow too, unlike in the closing shutter.
  for (auto [ago, volume] : {std::pair{500, 0}, {999, 0}, {1500, -2500}, {2000, -5000}}) {
    Start(TRANS_FAILED, ago);
    DrawPlayTransition();
    EXPECT_EQ(Volume(5), volume) << ago;
    EXPECT_EQ(Volume(6), volume) << ago;
  }
  EXPECT_EQ(play.TransitionState, TRANS_FAILED);
  Start(TRANS_FAILED, 2001);
  DrawPlayTransition();
  EXPECT_EQ(play.TransitionState, TRANS_NONE);
  EXPECT_TRUE(play.QuitPlay);
}

TEST_F(Transitions, StageZoomHandsOverToTheTileFall) {
  bga.StagePicture = BlockSheet(640, 480, {0x2080C0});
  bga.StageRect = Rect{0, 0, 640, 480};
  // Half way: the middle of the picture fills the screen.
  Start(TRANS_STAGE_ZOOM, 250);
  DrawPlayTransition();
  EXPECT_EQ(Px(0, 0), 0x2080C0u);
  EXPECT_EQ(play.TransitionState, TRANS_STAGE_ZOOM);
  // Without stretching it goes to the tile fall on its first frame.
  settings.DontStretch = true;
  Start(TRANS_STAGE_ZOOM, 0);
  DrawPlayTransition();
  EXPECT_EQ(play.TransitionState, TRANS_TILE_FALL);
  // Exact equality needs a clock that stands still between the draw and this read.
  EXPECT_EQ(play.TransitionStart, static_cast<int32_t>(timeGetTime()));
  EXPECT_EQ(display.SavedScreen->GetPixelRGB(320, 240), 0x2080C0u);  // the tiles fall from the picture
  settings.DontStretch = false;
  bga.StagePicture.reset();
}

TEST_F(Transitions, TilesFallFromTheSavedScreen) {
  for (int i = 0; i < 300; ++i) {
    // 20 columns by 15 rows of 32-pixel tiles cover the 640 x 480 screen.
    effects.TileRects[static_cast<size_t>(i)] = Rect{32 * (i % 20), 32 * (i / 20), 32 * (i % 20) + 32, 32 * (i / 20) + 32};
    effects.TileDrop[static_cast<size_t>(i)] = static_cast<int16_t>(i == 0 ? 480 : 960);
  }
  display.SavedScreen->BltColorFill(nullptr, display.SavedScreen->MapRGB(0x808080));
  Start(TRANS_TILE_FALL, 250);  // f = 0.5: tile 0 down by iround(480 x 0.5^2.25), the rest twice that
  DrawPlayTransition();
  const int32_t drop = static_cast<int32_t>(std::nearbyint(480 * std::pow(0.5, 2.25)));
  // The drop is about 101 rows. Tile 0 is the topmost in its column: the one below starts at row
  // 32 and has moved about 202, to row 234.
  EXPECT_EQ(RowsAt(5, 0x808080u).front(), drop);
  EXPECT_EQ(play.TransitionState, TRANS_TILE_FALL);
  ClearBack();
  Start(TRANS_TILE_FALL, 500);
  DrawPlayTransition();
  EXPECT_EQ(play.TransitionState, TRANS_NONE);
  EXPECT_EQ(BoxOf(0x808080u), Rect{});  // every tile has fallen off the screen
}

TEST_F(Transitions, MessageErodesFromTheLeftUntilItIsGone) {
  std::vector<uint32_t> glyphs;
  // Each glyph's colour repeats its character code in all three bytes, so shown() can read the
  // text back from single pixels.
  for (int c = 33; c <= 126; ++c) glyphs.push_back(0x010101u * static_cast<uint32_t>(c));
  skin.SkinSurfaces[1] = BlockSheet(8, 8, glyphs);
  skin.SysFontCharW = 8;
  for (int c = 33; c <= 126; ++c) skin.SysFontRects[static_cast<size_t>(c - 32)] = Rect{(c - 33) * 8, 0, (c - 33) * 8 + 8, 8};
  skin.MessageArea = SkinArea{100, 200, 200, 8};
  ShowMessage("ABCDEF");
  const uint32_t t0 = timeGetTime();
  auto shown = [] {
    std::string s;
    for (int k = 0; k < 6; ++k) {
      uint32_t c = Px(100 + 8 * k + 2, 202);
      // Blank cells are skipped, so the result tells which characters remain, not where they
      // stand.
      if (c) s += static_cast<char>(c & 0xFF);
    }
    return s;
  };
  // Each frame draws the text as it stands, then cuts it.
  const std::pair<uint32_t, const char*> frames[] = {
      {0, "ABCDEF"}, {1199, "ABCDEF"}, {1250, "ABCDEF"}, {1260, "BCDEF"}, {1300, "CDEF"}, {1310, "EF"}};
  // The steps depend on each other and must stay in order: the cut made after drawing at 1250
  // shows up only at 1260.
  for (auto [at, want] : frames) {
    ClockSet(t0 + at);
    ClearBack();
    DrawPlayMessage();
    EXPECT_EQ(shown(), want) << at;
  }
  ClockSet(t0 + 1320);
  DrawPlayMessage();
  EXPECT_FALSE(logstate.MessageVisible);
}

}  // namespace
