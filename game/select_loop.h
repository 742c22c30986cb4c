// The select loop: the game side's main loop, one pass per frame for the
// rest of the program's life.
#pragma once
#include <cstdint>

namespace kvt {

// Entry, then passes without end (the program ends inside ExitApp).
void ListAnm();
// What ListAnm does once on entry, and one pass of its loop.
void ListAnmEnter();
void ListAnmPass();
// Percent of the scroll offset that remains after a frame at frameRate.
int32_t ScrollEaseFactor(double frameRate);
// Gap in ms the scratch repeat waits for, heldMs after the press.
int32_t ScratchRepeatGap(int32_t heldMs);

}  // namespace kvt
