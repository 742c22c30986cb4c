#include "platform/pump.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"

namespace kvt {

struct FormTimer::Entry {
  // Window timers carry (window, id); form timers have owner set.
  bool isForm = false;
  uintptr_t window = 0;
  uint32_t id = 0;
  uint32_t period = 10;  // effective period, never below 10 ms
  uint32_t interval = 0;  // form timers: the Interval as set; 0 never fires
  bool enabled = true;
  bool alive = true;
  uint32_t due = 0;
  // Shared so that a handler that replaces or kills its own timer keeps
  // running on a live function object.
  std::shared_ptr<std::function<void()>> fire;
};

namespace {

using Entry = FormTimer::Entry;

struct PumpState {
  std::vector<std::shared_ptr<std::function<void()>>> sources;
  std::vector<bool> keptOnReset;  // beside sources
  std::vector<std::shared_ptr<Entry>> timers;
  int depth = 0;
};
PumpState& ps() {
  static PumpState s;
  return s;
}

// Nested pumping is allowed, but a handler that pumps from every tick must
// not be able to recurse without bound.
constexpr int kMaxTimerNesting = 64;

uint32_t effectivePeriod(uint32_t ms) { return ms < 10 ? 10 : ms; }

bool isDue(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

void removeEntry(const std::shared_ptr<Entry>& e) {
  e->alive = false;
  auto& t = ps().timers;
  t.erase(std::remove(t.begin(), t.end(), e), t.end());
}

}  // namespace

void DoEvents() {
  PumpState& s = ps();
  // Copies: a source or handler may add or remove sources and timers.
  std::vector<std::shared_ptr<std::function<void()>>> sources = s.sources;
  for (auto& src : sources)
    if (src && *src) (*src)();

  if (s.depth >= kMaxTimerNesting) return;
  std::vector<std::shared_ptr<Entry>> timers = s.timers;
  s.depth++;
  for (auto& e : timers) {
    if (!e->alive || !e->enabled || (e->isForm && e->interval == 0)) continue;
    uint32_t now = timeGetTime();
    if (!isDue(now, e->due)) continue;
    // Rescheduled before the handler runs: ticks missed until now merge into
    // this one, and a nested pump fires it again only once it is due again.
    e->due = now + e->period;
    std::shared_ptr<std::function<void()>> fire = e->fire;
    if (fire && *fire) (*fire)();
  }
  s.depth--;
}

void AddPumpSource(std::function<void()> source, bool keptOnReset) {
  ps().sources.push_back(std::make_shared<std::function<void()>>(std::move(source)));
  ps().keptOnReset.push_back(keptOnReset);
}

void SetTimer(uintptr_t window, uint32_t id, uint32_t periodMs, TimerProc proc) {
  PumpState& s = ps();
  std::shared_ptr<Entry> e;
  for (auto& t : s.timers)
    if (!t->isForm && t->window == window && t->id == id) e = t;
  if (!e) {
    e = std::make_shared<Entry>();
    e->window = window;
    e->id = id;
    s.timers.push_back(e);
  }
  e->period = effectivePeriod(periodMs);
  e->due = timeGetTime() + e->period;
  e->fire = std::make_shared<std::function<void()>>(
      [proc = std::move(proc), window, id] { if (proc) proc(window, id); });
}

void KillTimer(uintptr_t window, uint32_t id) {
  PumpState& s = ps();
  std::vector<std::shared_ptr<Entry>> hit;
  for (auto& t : s.timers)
    if (!t->isForm && t->window == window && t->id == id) hit.push_back(t);
  for (auto& t : hit) removeEntry(t);
}

void PumpReset() {
  PumpState& s = ps();
  for (auto& t : s.timers) t->alive = false;
  s.timers.clear();
  std::vector<std::shared_ptr<std::function<void()>>> kept;
  for (size_t i = 0; i < s.sources.size(); i++)
    if (s.keptOnReset[i]) kept.push_back(s.sources[i]);
  s.sources = std::move(kept);
  s.keptOnReset.assign(s.sources.size(), true);
}

// Form timers.

FormTimer::FormTimer(std::function<void()> handler, uint32_t intervalMs, bool enabled) : entry_(std::make_shared<Entry>()) {
  entry_->isForm = true;
  entry_->fire = std::make_shared<std::function<void()>>(std::move(handler));
  entry_->interval = intervalMs;
  entry_->period = effectivePeriod(intervalMs);
  entry_->enabled = enabled;
  entry_->due = timeGetTime() + entry_->period;
  ps().timers.push_back(entry_);
}

FormTimer::~FormTimer() { removeEntry(entry_); }

uint32_t FormTimer::Interval() const { return entry_->interval; }

void FormTimer::SetInterval(uint32_t ms) {
  entry_->interval = ms;
  entry_->period = effectivePeriod(ms);
  entry_->due = timeGetTime() + entry_->period;
}

bool FormTimer::Enabled() const { return entry_->enabled; }

void FormTimer::SetEnabled(bool enabled) {
  // Switching on starts a fresh count; setting it on again changes nothing.
  if (enabled && !entry_->enabled) entry_->due = timeGetTime() + entry_->period;
  entry_->enabled = enabled;
}

void FormTimer::SetHandler(std::function<void()> handler) {
  entry_->fire = std::make_shared<std::function<void()>>(std::move(handler));
}

}  // namespace kvt
