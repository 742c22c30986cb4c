#include "screen/notes.h"

#include <algorithm>
#include <cmath>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/common/numbers.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "screen/skin.h"

namespace kvt {

namespace {

// The channels players play, player 1's eight first.
constexpr std::array<int32_t, 16> kLaneChannels = [] {
  std::array<int32_t, 16> a{};
  size_t n = 0;
  for (int32_t ch = FIRST_NOTE_CHANNEL; ch < FIRST_NOTE_CHANNEL + NUM_LANES; ++ch)
    if (IsPlayLaneChannel(ch)) a[n++] = ch;
  return a;
}();

// Visibility bands of hidden and sudden, in scrolled pixels before the line.
constexpr double kSuddenBand = 124;
constexpr double kHiddenBand = 120;
// A note comes within reach of the keys this many chart units early.
constexpr double kArmDistance = 96;

// BltFast of the channel's note sprite; a sprite not wholly on the back
// buffer is rejected by the blit and so left out.
void DrawChannelSprite(Surface* back, int32_t noteIndex, int32_t x, int64_t y) {
  if (noteIndex < 0 || noteIndex >= static_cast<int32_t>(skin.NoteSprites.size())) return;
  const NoteSprite& n = skin.NoteSprites[static_cast<size_t>(noteIndex)];
  if (!NoteSpriteDefined(n)) return;
  if (y < INT32_MIN || y > INT32_MAX) return;
  const ClipSprite& c = skin.ClipSprites[n.Clip];
  back->BltFast(x, static_cast<int32_t>(y), skin.SkinSurfaces[c.Surface].get(), &c.Current,
                DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

}  // namespace

bool NoteSpriteDefined(const NoteSprite& n) {
  return n.Clip != 0 || n.X != 0 || n.YOffset != 0 || n.NormalX != 0 || n.RightX != 0 || n.LightClip != 0;
}

const int32_t* PlayLaneChannels(int32_t& count) {
  const int32_t both = static_cast<int32_t>(kLaneChannels.size());
  count = chart.PlayFields == 2 ? both : both / 2;
  return kLaneChannels.data();
}

void DrawNotes() {
  Surface* back = display.BackBuffer.get();
  if (!back) return;
  const int32_t count = std::min(chart.ObjCount, static_cast<int32_t>(chart.ObjList.size()));
  const int32_t J = skin.JudgeLineY;
  const bool split = options.SplitMode;
  const double J2 = split ? J / 2 : J;
  const double halfJ = J / 2;
  const double hiSpeed = settings.HiSpeed;
  const bool hidden = settings.Hidden, sudden = settings.Sudden, stealth = settings.Stealth;
  const bool kelv = settings.Kelv, accel = settings.Accel, userPlay = settings.UserPlay;
  const int32_t fields = chart.PlayFields == 2 ? 2 : 1;

  for (int32_t i = std::max(play.NextObjIndex, 0); i < count; ++i) {
    const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
    const double d = o.Position - play.PlayPosition;
    const double D = d * hiSpeed;

    bool visible = true;
    if (sudden && D > kSuddenBand) visible = false;
    if (hidden && D < kHiddenBand) visible = false;
    if (stealth) visible = false;

    // Objects are sorted: once one lies above the top of the field, so do
    // all that follow.
    if (J2 - D < 0) break;
    int32_t y = iround(J2 - D * static_cast<double>(o.ScrollFactor));
    if (kelv && y > 0 && J > 0) y = iround(std::sqrt(static_cast<double>(J) / y) * y);
    if (y < 0) visible = false;
    // Below the judge line: an object the play position has already passed
    // (the one a seek leaves before its target). It is skipped alone; the
    // notes after it are still drawn and armed.
    if (y > J) continue;
    if (accel && J != 0) {
      const double r = static_cast<double>(y) / J;
      y = iround(r * r * J);
    }

    const int32_t ch = o.Channel;
    if (ch == CH_BARLINE) {
      for (int32_t p = 0; p < fields; ++p) {
        const int32_t bar = BarLineSpriteIndex(p);
        const NoteSprite& n = skin.NoteSprites[static_cast<size_t>(bar)];
        DrawChannelSprite(back, bar, n.X, int64_t{y} + n.YOffset);
        if (split) DrawChannelSprite(back, bar, n.X, iround(halfJ + D));
      }
      continue;
    }
    if (!IsPlayLaneChannel(ch)) continue;

    const size_t lane = static_cast<size_t>(ch - FIRST_NOTE_CHANNEL);
    if (play.LaneNextNote[lane] == -1 && userPlay && !o.Judged && std::fabs(d) < kArmDistance)
      play.LaneNextNote[lane] = i;
    if (!visible) continue;

    const NoteSprite& n = skin.NoteSprites[static_cast<size_t>(NoteSpriteIndex(ch))];
    const bool rises = split && ch % 2 == 0;
    if (rises)
      DrawChannelSprite(back, NoteSpriteIndex(ch), n.X, iround(halfJ + D));
    else
      DrawChannelSprite(back, NoteSpriteIndex(ch), n.X, int64_t{y} + n.YOffset);
  }
}

}  // namespace kvt
