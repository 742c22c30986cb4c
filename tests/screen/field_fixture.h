// A play field made of coloured blocks: every lane's note, light and the
// bar lines have their own colour, so what the play screen draws can be
// found on the back buffer by colour.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/chart.h"
#include "engine/play_state.h"
#include "media/present.h"
#include "screen/bga.h"
#include "screen/hud.h"
#include "screen/play_screen.h"
#include "tests/screen/screen_fixture.h"

namespace kvt::test {

// Colour of block k of the field sheet (never black, all different).
inline uint32_t BlockColour(int k) {
  return (static_cast<uint32_t>(0x40 + 7 * k) << 16) | (static_cast<uint32_t>(0x90 + 3 * k) << 8) |
         static_cast<uint32_t>(0x20 + 5 * k);
}

class FieldTest : public ScreenTest {
 protected:
  static constexpr int kNoteW = 10, kNoteH = 4;
  // Clips 1..20: note blocks of channels 10..29 (clip = channel - 9) on
  // surface 2; clip 1 and 11 are the bar lines.
  static constexpr uint8_t NoteClip(int ch) { return static_cast<uint8_t>(ch - 9); }
  static uint32_t NoteColour(int ch) { return BlockColour(ch - 10); }

  void SetUp() override {
    ScreenTest::SetUp();
    settings.HiSpeed = 1.0f;
    settings.RealHiSpeed = 1.0f;
    settings.Hidden = settings.Sudden = settings.Stealth = false;
    settings.Kelv = settings.Accel = false;
    settings.UserPlay = false;
    settings.DEMOMode = settings.ShowRec = false;
    settings.ScratchSide[0] = settings.ScratchSide[1] = false;
    options = ReadOptions{};
    playscreen = PlayScreenState{};
    present.FrameRate = 0;
    chart.ObjList.clear();
    chart.ObjCount = 0;
    chart.ChartHeader = SongRecord{};
    chart.PlayLengthMs = 0;
    chart.TitleScrollText.clear();
    for (auto& l : play.LaneNextNote) l = -1;
    std::vector<uint32_t> cols;
    for (int k = 0; k < 20; ++k) cols.push_back(BlockColour(k));
    skin.SkinSurfaces[2] = BlockSheet(kNoteW, kNoteH, cols);
    for (int ch = 10; ch <= 29; ++ch) {
      DefineClip(NoteClip(ch), 2, Rect{(ch - 10) * kNoteW, 0, (ch - 10) * kNoteW + kNoteW, kNoteH});
      NoteSprite& n = skin.NoteSprites[static_cast<size_t>(ch - 10)];
      n.Clip = NoteClip(ch);
      n.NormalX = n.X = static_cast<int16_t>(20 * (ch - 10));
      n.RightX = static_cast<int16_t>(n.NormalX + 5);
      n.YOffset = -kNoteH;
    }
  }

  static void DefineClip(uint8_t id, uint8_t surface, Rect frame, int frames = 1, float interval = 0) {
    ClipSprite& c = skin.ClipSprites[id];
    c = ClipSprite{};
    c.Surface = surface;
    c.Mode = 1;
    c.Interval = interval;
    c.FrameCount = static_cast<int16_t>(frames);
    const int32_t w = frame.right - frame.left, h = frame.bottom - frame.top;
    for (int k = 0; k < frames; ++k) c.Frames.push_back(Rect{frame.left + k * w, frame.top, frame.right + k * w, frame.bottom});
    c.Current = c.Frames[0];
    c.Width = w;
    c.Height = h;
  }

  // The chart's objects, sorted by position as the preparation leaves them.
  static void SetObjects(std::vector<ObjRec> objs) {
    chart.ObjList = std::move(objs);
    chart.ObjCount = static_cast<int32_t>(chart.ObjList.size());
  }
  static ObjRec Obj(int32_t pos, int32_t ch, int32_t value = 1, float scroll = 1.0f) {
    ObjRec o;
    o.Position = pos;
    o.Channel = ch;
    o.Value = value;
    o.ScrollFactor = scroll;
    return o;
  }
  // Rows y at which column x has colour rgb.
  static std::vector<int32_t> RowsAt(int32_t x, uint32_t rgb) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < 480; ++y)
      if (Px(x, y) == rgb) rows.push_back(y);
    return rows;
  }
};

}  // namespace kvt::test
