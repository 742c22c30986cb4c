#include "platform/pump.h"

namespace kvt {
// Placeholder until the timer list lands.
void DoEvents() {}
void AddPumpSource(std::function<void()>) {}
void SetTimer(uintptr_t, uint32_t, uint32_t, TimerProc) {}
void KillTimer(uintptr_t, uint32_t) {}
}  // namespace kvt
