// The event pump and the timers that fire only inside it.
#pragma once
#include <cstdint>
#include <functional>

namespace kvt {

// One pass: every registered event source, then every due timer.
void DoEvents();
// Event sources (the display's window events, input) join the pump here.
void AddPumpSource(std::function<void()> source);

using TimerProc = std::function<void(uintptr_t window, uint32_t id)>;
// Window timers by (window, id); a period below 10 ms runs as 10 ms.
void SetTimer(uintptr_t window, uint32_t id, uint32_t periodMs, TimerProc proc);
void KillTimer(uintptr_t window, uint32_t id);

}  // namespace kvt
