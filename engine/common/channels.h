// The chart's channel numbers and position units, by name. A channel is the
// Channel field of ObjRec after the reader's remapping; the numbers are the
// ones chart files write, so they never change.
#pragma once
#include <cstdint>

namespace kvt {

// ---- channels ------------------------------------------------------------

constexpr int32_t CH_BACKGROUND_SOUND = 1;  // a WAV id that starts when reached
constexpr int32_t CH_MEASURE_LENGTH = 2;    // read into MeasureLength, never stored
constexpr int32_t CH_TEMPO = 3;             // tempo = the hexadecimal value
constexpr int32_t CH_BGA_BASE = 4;          // background picture, base layer
constexpr int32_t CH_BGA_POOR = 6;          // picture shown after a miss
constexpr int32_t CH_BGA_LAYER = 7;         // background picture, overlay layer
constexpr int32_t CH_TEMPO_TABLE = 8;       // tempo = BpmTable(value)

// Note channels: player 1 on 11..19, player 2 the same layout plus 10. Lane
// index = channel - FIRST_NOTE_CHANNEL (0..18).
constexpr int32_t FIRST_NOTE_CHANNEL = 11;
constexpr int32_t NUM_LANES = 19;
constexpr int32_t CH_P1_FIRST = 11, CH_P1_LAST = 19;
constexpr int32_t CH_P2_FIRST = 21, CH_P2_LAST = 29;
constexpr int32_t CH_P1_SCRATCH = 16;
constexpr int32_t CH_P1_SCRATCH_RIGHT = 17;  // the scratch turned right; no chart note
constexpr int32_t CH_P2_SCRATCH = 26;
constexpr int32_t CH_P1_KEY6 = 18, CH_P1_KEY7 = 19;  // the two keys of a seven-key chart
// Player 2's channel of a player-1 channel (notes and invisible objects).
constexpr int32_t SIDE_CHANNEL_STEP = 10;

// Invisible objects: from this point a press on lane channel - 31 plays the
// WAV id of the object (31..39 player 1, 41..49 player 2).
constexpr int32_t CH_INVISIBLE_P1_FIRST = 31, CH_INVISIBLE_P1_LAST = 39;
constexpr int32_t CH_INVISIBLE_P2_FIRST = 41, CH_INVISIBLE_P2_LAST = 49;
constexpr int32_t CH_INVISIBLE_FIRST = CH_INVISIBLE_P1_FIRST;

// Engine-made channels, never written in files.
constexpr int32_t CH_BARLINE = -1;     // one per measure, added by the preparation
constexpr int32_t CH_SONGCHANGE = -2;  // a course stage starts; Value = stage index

// The written channels the channel map covers (0..99).
constexpr int32_t CHANNEL_MAP_SIZE = 100;

constexpr bool IsP1NoteChannel(int32_t ch) { return ch >= CH_P1_FIRST && ch <= CH_P1_LAST; }
constexpr bool IsP2NoteChannel(int32_t ch) { return ch >= CH_P2_FIRST && ch <= CH_P2_LAST; }
// Any channel of the 19 lanes, 11..29 (20 included: it names a lane index).
constexpr bool IsLaneChannel(int32_t ch) { return ch >= FIRST_NOTE_CHANNEL && ch < FIRST_NOTE_CHANNEL + NUM_LANES; }
constexpr bool IsInvisibleChannel(int32_t ch) {
  return (ch >= CH_INVISIBLE_P1_FIRST && ch <= CH_INVISIBLE_P1_LAST) ||
         (ch >= CH_INVISIBLE_P2_FIRST && ch <= CH_INVISIBLE_P2_LAST);
}
// Lane channels a player plays: 11-16, 18, 19 and 21-26, 28, 29 (17 and 27
// are the scratch turned right, 20 no lane).
constexpr bool IsPlayLaneChannel(int32_t ch) {
  return (IsP1NoteChannel(ch) || IsP2NoteChannel(ch)) && ch != CH_P1_SCRATCH_RIGHT &&
         ch != CH_P1_SCRATCH_RIGHT + SIDE_CHANNEL_STEP;
}
constexpr bool IsTempoChannel(int32_t ch) { return ch == CH_TEMPO || ch == CH_TEMPO_TABLE; }
// The side (0 player 1, 1 player 2) of a lane channel 11..29.
constexpr int32_t SideOfLaneChannel(int32_t ch) { return ch / SIDE_CHANNEL_STEP - 1; }

// ---- positions -------------------------------------------------------------

// Chart positions count 1/192 of a 4/4 measure.
constexpr int32_t POSITIONS_PER_MEASURE = 192;

// One beat of a 4/4 measure.
constexpr int32_t POSITIONS_PER_BEAT = POSITIONS_PER_MEASURE / 4;
// The distance at which the miss check judges a note it has passed.
constexpr float MISS_DISTANCE = 48.0f;
// A sound reached this late or later (one beat) is dropped, not started.
constexpr int32_t STALE_SOUND_DISTANCE = POSITIONS_PER_BEAT;

}  // namespace kvt
