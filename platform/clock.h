// The millisecond clock and the one random source of the program.
#pragma once
#include <cstdint>
#include <functional>

namespace kvt {

// Milliseconds of a steady clock since the program started (wraps at 32 bits).
uint32_t timeGetTime();
// Sleeps for ms milliseconds; under a manual clock it moves that clock instead.
void Sleep(uint32_t ms);

// Test control of the clock: once manual, timeGetTime returns only what
// ClockSet/ClockAdvance (and Sleep) make it.
void ClockSetManual(bool manual);
bool ClockIsManual();
void ClockSet(uint32_t ms);
void ClockAdvance(uint32_t ms);

// Uniform in [0, 1).
double rnd();
// Reseeds the generator (BMS reading reseeds from the clock).
void Randomize(uint32_t seed);
// Under a manual clock, Randomize(that clock); otherwise a seed from the
// system's random source and the time of day, so that runs differ.
void RandomizeFromClock();
// Tests may script rnd: while set, rnd() returns what the hook gives.
void RndSetHook(std::function<double()> hook);

}  // namespace kvt
