#include "screen/play_frame.h"

#include <algorithm>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/judge.h"
#include "engine/play_state.h"
#include "media/present.h"
#include "screen/notes.h"
#include "screen/overlay.h"
#include "screen/play_screen.h"
#include "screen/sprites.h"

namespace kvt {

namespace {

// The first object the sweep of missed notes has not yet passed.
int32_t missCursor = 0;

int32_t StoredCount() { return std::min(chart.ObjCount, static_cast<int32_t>(chart.ObjList.size())); }

bool LaneInUse(int32_t ch) { return IsPlayLaneChannel(ch) && (IsP1NoteChannel(ch) || chart.PlayFields == 2); }

// Lanes the frame step plays by itself: their notes are never the
// player's to miss.
bool AutoPlayed(size_t lane) { return (play.LaneAutoplay[lane] || settings.DEMOMode) && !settings.ShowRec; }

void JudgeMiss(int32_t index, int32_t ch) {
  float ignored = 0;
  JudgeNote(index, MISS_DISTANCE, false, ignored);
  const int32_t player = SideOfLaneChannel(ch);
  if (player >= 0 && player <= 1) play.Combo[player] = 0;
}

}  // namespace

void ResetMissCheck() {
  const int32_t count = StoredCount();
  int32_t i = std::clamp(play.NextObjIndex, 0, count);
  while (i < count && chart.ObjList[static_cast<size_t>(i)].Position < play.PlayPosition) ++i;
  missCursor = i;
}

void CheckMissedNotes() {
  const int32_t count = StoredCount();
  int32_t lanes;
  const int32_t* channels = PlayLaneChannels(lanes);
  for (int32_t k = 0; k < lanes; ++k) {
    const int32_t ch = channels[k];
    const size_t lane = static_cast<size_t>(ch - FIRST_NOTE_CHANNEL);
    const int32_t armed = play.LaneNextNote[lane];
    if (armed < 0) continue;
    if (armed >= count) {
      play.LaneNextNote[lane] = -1;
      continue;
    }
    const ObjRec& o = chart.ObjList[static_cast<size_t>(armed)];
    if (play.PlayPosition - o.Position >= MISS_DISTANCE) {
      JudgeMiss(armed, ch);
      play.LaneNextNote[lane] = -1;
    } else {
      play.LaneSound[lane] = o.Value;
    }
  }

  // A lane arms one note at a time, so in a dense run (or a long frame)
  // notes pass the line while an earlier one of their lane is still armed
  // and are never armed themselves. The sweep judges every note the play
  // has left 48 units behind unhit, whatever was armed.
  if (!settings.UserPlay) return;
  missCursor = std::max(missCursor, 0);
  while (missCursor < count) {
    const ObjRec& o = chart.ObjList[static_cast<size_t>(missCursor)];
    if (play.PlayPosition - o.Position < MISS_DISTANCE) break;
    const int32_t index = missCursor++;
    if (!LaneInUse(o.Channel) || o.Judged) continue;
    const size_t lane = static_cast<size_t>(o.Channel - FIRST_NOTE_CHANNEL);
    if (AutoPlayed(lane)) continue;
    JudgeMiss(index, o.Channel);
    if (play.LaneNextNote[lane] == index) play.LaneNextNote[lane] = -1;
  }
}

void PlayFrame(int32_t nextObj) {
  if (nextObj > chart.ObjCount) return;
  sprites.JudgeZoom = 0;
  if (!RestoreSurfaces()) return;
  DrawPlayScreen();
  CheckMissedNotes();
  intptr_t hdc = 0;
  DrawOverlayMessages(true, hdc);
  PresentFrame(false, true);
}

}  // namespace kvt
