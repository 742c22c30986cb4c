// The note and bar-line pass of the play screen: every object ahead of the
// play position mapped to a screen y under the scroll options, drawn, and
// each lane's next judgeable note armed.
#pragma once
#include <cstdint>

namespace kvt {

struct NoteSprite;
// False for a note sprite the skin leaves undefined (all zeros).
bool NoteSpriteDefined(const NoteSprite& n);

// The lane channels of the play fields in use, ascending; count receives
// how many (8 with one field, 16 with two).
const int32_t* PlayLaneChannels(int32_t& count);

// Draws the notes and bar lines from NextObjIndex on and arms the lanes'
// next notes (LaneNextNote). Stops at the first object beyond the top of
// the field, so its cost follows what is on screen.
void DrawNotes();

}  // namespace kvt
