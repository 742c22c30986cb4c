/*
 * Puts one shared procedure in front of a window's own and passes each message through the
 * attached targets in order. The first attach swaps the procedure in and the last detach puts the
 * old one back; those between only edit the numbered slots. Slots run from 1 to the count without
 * gaps, which the dispatch loop and the next attach both rely on.
 */
#include "media/subclass.h"

#include <string>
#include <vector>

namespace kvt {

namespace {
const char* const kCount = "vusbclscnt";
const char* const kOld = "vusbclsold";
std::string slot(intptr_t n) { return "vusbclsptr" + std::to_string(n); }
}  // namespace

void SubclassWindow(WindowHandle hWnd, clsSubclassing* target) {
  if (!IsWindow(hWnd) || !target) return;
  intptr_t count = GetProp(hWnd, kCount);
  const intptr_t id = reinterpret_cast<intptr_t>(target);
  if (count < 1) {
    // The slot and the count are stored before the procedure is swapped, so the first message it
    // receives already finds its target.
    SetProp(hWnd, slot(1), id);
    SetProp(hWnd, kCount, 1);
    WindowProcedure old = SetWindowProc(hWnd, SubclassWndProc);
    SetProp(hWnd, kOld, reinterpret_cast<intptr_t>(old));
    return;
  }
  // Attaching a target twice keeps its first place, so it sees each message once.
  for (intptr_t n = 1; n <= count; n++)
    if (GetProp(hWnd, slot(n)) == id) return;
  SetProp(hWnd, kCount, count + 1);
  SetProp(hWnd, slot(count + 1), id);
}

void UnsubclassWindow(WindowHandle hWnd, clsSubclassing* target) {
  if (!IsWindow(hWnd)) return;
  intptr_t count = GetProp(hWnd, kCount);
  if (count < 1) return;
  const intptr_t id = reinterpret_cast<intptr_t>(target);
  // Every slot is emptied and the remaining targets are written back from 1. Detaching B from A,
  // B, C leaves A in slot 1, C in slot 2 and a count of 2.
  std::vector<intptr_t> kept;
  for (intptr_t n = 1; n <= count; n++) {
    intptr_t v = RemoveProp(hWnd, slot(n));
    if (v != 0 && v != id) kept.push_back(v);
  }
  if (!kept.empty()) {
    for (size_t i = 0; i < kept.size(); i++) SetProp(hWnd, slot(static_cast<intptr_t>(i) + 1), kept[i]);
    SetProp(hWnd, kCount, static_cast<intptr_t>(kept.size()));
    return;
  }
  SetWindowProc(hWnd, reinterpret_cast<WindowProcedure>(GetProp(hWnd, kOld)));
  RemoveProp(hWnd, kOld);
  RemoveProp(hWnd, kCount);
}

intptr_t SubclassWndProc(WindowHandle hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
  // The bookkeeping stays with this window whatever a target does to the
  // message's handle.
  const WindowHandle self = hWnd;
  // Count and old procedure are read before any target runs. A target attached during this message
  // waits for the next one, and the old procedure is still known if the last target detaches
  // itself.
  const intptr_t count = GetProp(self, kCount);
  const auto old = reinterpret_cast<WindowProcedure>(GetProp(self, kOld));
  bool callDefault = true;
  intptr_t result = 0;
  for (intptr_t n = 1; n <= count; n++) {
    auto* target = reinterpret_cast<clsSubclassing*>(GetProp(self, slot(n)));
    if (!target) continue;
    target->WindowProc(hWnd, uMsg, wParam, lParam, callDefault, result);
    if (!callDefault) return result;
  }
  // A procedure that is this one again would call itself without end.
  if (old == SubclassWndProc) return 0;
  return CallWindowProc(old, hWnd, uMsg, wParam, lParam);
}

}  // namespace kvt
