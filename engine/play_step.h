// One pass of a running chart, the scroll tempo, the sudden-death freeze
// and the end of a closing fade.
#pragma once
#include <functional>

#include "engine/common/records.h"

namespace kvt {

// The tempo a channel-03/08 object puts into force; 0 or below: none.
float TempoOfObject(const ObjRec& o);

// One pass: clock, freeze end, key-sound changes, replay events, chart
// objects, look-ahead loading, gauge history, Esc, then one frame.
void ProcessPlayFrame();
// The one place the scroll tempo changes. tempo is a chart tempo without
// RealHiSpeed; 0 stops the scrolling. While the play is paused or frozen
// the scrolling stays stopped whatever the tempo. CurrentBPM is left alone.
void ChangeBPM(float tempo);
// When a fade that was waited for ends: quit the play.
void CheckEndFade();
// Stops the play for one second after a sudden-death miss or a BREAK.
void SuddenDeathFreeze();

// Tests: runs inside the loading window of a course stage change, whose
// time is taken out of the play clock.
void SetStageLoadHook(std::function<void()> hook);

}  // namespace kvt
