// The play screen's own transitions (shutters, failed fade, course stage
// zoom, tile fall) with their sound fades, and the one-line message.
#pragma once

namespace kvt {

// One frame of the transition TransitionState selects; ends it when its
// time is up (a closing, opening or failed fade then ends the play through
// CheckEndFade).
void DrawPlayTransition();

// The one-line message at the skin's message area; it erodes from the left
// once it is a second old.
void DrawPlayMessage();

}  // namespace kvt
