// The event pump and the timers that fire only inside it.
//
// Timers behave as the window-system timers the program was written
// against: a period below 10 ms runs as 10 ms, ticks missed while nobody
// pumped merge into one, and a handler may pump again, in which case every
// due timer fires nested, its own included. SetTimer, KillTimer and the
// form-timer setters are safe inside any handler.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace kvt {

// One pass: every registered event source, then every due timer.
void DoEvents();
// Event sources (the display's window events, input) join the pump here;
// each runs once per pass, in the order added. A source that stands for a
// registration made once per process (the one reader of SDL's queue, the
// input devices' change check) is kept by PumpReset.
void AddPumpSource(std::function<void()> source, bool keptOnReset = false);

using TimerProc = std::function<void(uintptr_t window, uint32_t id)>;
// Window timers by (window, id). Setting an existing (window, id) replaces
// its period and procedure and restarts its count.
void SetTimer(uintptr_t window, uint32_t id, uint32_t periodMs, TimerProc proc);
void KillTimer(uintptr_t window, uint32_t id);

// A timer control of a form: fires its handler every Interval ms while
// Enabled and the Interval is not 0. Setting Enabled to true, or setting the
// Interval while enabled, restarts the count. Destroying it (even inside its
// own handler) stops it.
class FormTimer {
 public:
  explicit FormTimer(std::function<void()> handler = {}, uint32_t intervalMs = 0, bool enabled = false);
  ~FormTimer();
  FormTimer(const FormTimer&) = delete;
  FormTimer& operator=(const FormTimer&) = delete;

  uint32_t Interval() const;
  void SetInterval(uint32_t ms);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  void SetHandler(std::function<void()> handler);

  struct Entry;

 private:
  std::shared_ptr<Entry> entry_;
};

// Tests: forget every timer and every source not kept on reset.
void PumpReset();

}  // namespace kvt
