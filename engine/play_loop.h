// One play of the prepared chart: reset, seek, the loop of frame steps,
// pause and resume.
#pragma once
#include <cstdint>
#include <functional>

namespace kvt {

// Clears everything a play accumulates; before each play.
void ResetPlayState();
// Sets the play clock to a chart position (byPosition) or to the start of a
// measure. Outside the chart: logs "Err: Range over" and keeps the clock.
void SeekPlayPosition(int32_t target, bool byPosition);
// Runs one play from the ready phase to its end; returns when QuitPlay is set.
void PlayLoop();
// Forgets held lane keys and the whole key state.
void ClearLaneStates();
// Silences the chart's sounds (the buffers stay).
void UnloadBMS();
void BMSPause();
void BMSResume();

// Tests and the benchmark: runs once after every pass of the ready phase
// and of the play loop, where the frame would be presented (the clock, the
// keys and the screen's transitions move there).
void SetPlayLoopPassHook(std::function<void()> hook);

}  // namespace kvt
