// One displayed play frame: the play screen, the miss check, the overlay
// and the presentation.
#pragma once
#include <cstdint>

namespace kvt {

// Draws and presents one frame; nextObj is the index of the next object
// to be reached (beyond the last object nothing is drawn or presented).
void PlayFrame(int32_t nextObj);

// Judges as a miss every note of the lanes in use that lies 48 units or
// more behind the play position unhit, and gives each lane with an armed
// note that note's key sound. Runs inside PlayFrame after the drawing.
void CheckMissedNotes();

// Starts the miss check afresh at the play position: notes before it (left
// behind by a seek or an earlier play) are never judged as misses. The play
// reset and the seek call it.
void ResetMissCheck();

}  // namespace kvt
