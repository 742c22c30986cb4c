// The scroll tempo of a running chart: the one place it changes.
#pragma once

namespace kvt {

// The one place the scroll tempo changes. tempo is a chart tempo without
// RealHiSpeed; 0 stops the scrolling. While the play is paused or frozen
// the scrolling stays stopped whatever the tempo. CurrentBPM is left alone.
void ChangeBPM(float tempo);
// ChangeBPM with the new tempo taking over at play time anchorMs (a tempo
// object's own time) instead of the play time now, so the position stays
// continuous there.
void ChangeBPMAt(float tempo, double anchorMs);

}  // namespace kvt
