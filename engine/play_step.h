// One pass of a running chart and the end of a closing fade. The scroll
// tempo (play_tempo.h) and the sudden-death freeze (play_effects.h) are
// included for the callers of the frame step.
#pragma once
#include <functional>

#include "engine/common/records.h"
#include "engine/play_effects.h"
#include "engine/play_tempo.h"

namespace kvt {

// The tempo a channel-03/08 object puts into force; 0 or below: none.
float TempoOfObject(const ObjRec& o);

// One pass: clock, freeze end, key-sound changes, replay events, chart
// objects, look-ahead loading, gauge history, Esc, then one frame.
void ProcessPlayFrame();
// When a fade that was waited for ends: quit the play.
void CheckEndFade();

// Tests: runs inside the loading window of a course stage change, whose
// time is taken out of the play clock.
void SetStageLoadHook(std::function<void()> hook);

}  // namespace kvt
