// The library's one sort: a quicksort without recursion, with a
// median-of-three pivot and an explicit stack of index ranges. It sorts the
// song list by a field and the chart scan's event table by position. Not
// stable: entries with equal keys end in no particular order.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace kvt {

// Sorts the entries 0..last ascending. key(i) gives entry i's key (by value
// or by reference), less(a, b) compares two keys, exchange(i, j) swaps two
// entries.
template <class Key, class KeyOf, class Less, class Exchange>
void LibraryQuickSort(int32_t last, KeyOf key, Less less, Exchange exchange) {
  if (last < 1) return;
  std::vector<std::pair<int32_t, int32_t>> stack;
  stack.reserve(64);
  stack.emplace_back(0, last);
  while (!stack.empty()) {
    auto [lo, hi] = stack.back();
    stack.pop_back();
    if (lo >= hi) continue;
    int32_t i = lo - 1, j = hi + 1;
    Key p;
    {
      Key a = key(lo), m = key(lo + (hi - lo) / 2), b = key(hi);
      if (less(m, a)) std::swap(m, a);
      if (less(b, m)) {
        m = b;
        if (less(m, a)) m = a;
      }
      p = std::move(m);
    }
    for (;;) {
      do ++i;
      while (less(key(i), p));
      do --j;
      while (less(p, key(j)));
      if (i >= j) break;
      exchange(i, j);
    }
    // The left range is taken next.
    stack.emplace_back(j + 1, hi);
    stack.emplace_back(lo, i - 1);
  }
}

}  // namespace kvt
