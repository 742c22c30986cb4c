#include "app/library/list_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/library/list_store.h"
#include "app/library/quicksort.h"

namespace kvt {

namespace {

inline unsigned char foldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// A text key without regard to (ASCII) letter case; other characters go by
// code point, which is the byte order of UTF-8. The first 16 folded bytes
// are held as two numbers, so that most comparisons touch no string; the
// rest of the folded text lies in one block of memory.
struct TextKey {
  uint64_t hi = 0, lo = 0;
  uint32_t restAt = 0, restLen = 0;
  uint32_t len = 0;
};

struct TextKeys {
  std::vector<TextKey> keys;
  std::string rest;  // the folded bytes past the first 16 of every key
};

TextKeys makeTextKeys(const std::vector<SongRecord>& list, size_t n, std::string SongRecord::*field) {
  TextKeys t;
  t.keys.resize(n);
  size_t restBytes = 0;
  for (size_t i = 0; i < n; ++i) restBytes += (list[i].*field).size() > 16 ? (list[i].*field).size() - 16 : 0;
  t.rest.resize(restBytes);
  size_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    // Texts longer than a few letters lie elsewhere in memory; ask for
    // them a few records ahead.
    if (i + 8 < n) __builtin_prefetch((list[i + 8].*field).data());
    const std::string& s = list[i].*field;
    TextKey& k = t.keys[i];
    unsigned char head[16] = {};
    const size_t m = std::min<size_t>(s.size(), 16);
    std::memcpy(head, s.data(), m);
    for (size_t b = 0; b < m; ++b) head[b] = foldCase(head[b]);
    for (size_t b = 0; b < 8; ++b) {
      k.hi = (k.hi << 8) | head[b];
      k.lo = (k.lo << 8) | head[8 + b];
    }
    k.len = static_cast<uint32_t>(std::min<size_t>(s.size(), UINT32_MAX));
    k.restAt = static_cast<uint32_t>(at);
    for (size_t b = 16; b < s.size(); ++b) t.rest[at++] = static_cast<char>(foldCase(static_cast<unsigned char>(s[b])));
    k.restLen = static_cast<uint32_t>(at - k.restAt);
  }
  return t;
}

// The same order as comparing the folded texts byte by byte (a text that
// is the start of another sorts first).
struct TextLess {
  const std::string* rest;
  bool operator()(const TextKey& a, const TextKey& b) const {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    if (a.restLen | b.restLen) {
      std::string_view ra(rest->data() + a.restAt, a.restLen), rb(rest->data() + b.restAt, b.restLen);
      int c = ra.compare(rb);
      if (c != 0) return c < 0;
    }
    return a.len < b.len;
  }
};

// The sort runs over the keys and the entries' first places, then moves
// each record once to where it ends: the same order as exchanging the
// records themselves, without moving six strings at every exchange. The
// marks go with their records.
template <class Key, class Less>
void sortSongList(std::vector<Key>& keys, Less less) {
  LibraryState& L = library;
  const size_t n = keys.size();
  std::vector<int32_t> from(n);
  for (size_t i = 0; i < n; ++i) from[i] = static_cast<int32_t>(i);
  LibraryQuickSort<Key>(
      static_cast<int32_t>(n) - 1, [&](int32_t i) -> const Key& { return keys[static_cast<size_t>(i)]; }, less,
      [&](int32_t i, int32_t j) {
        std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
        std::swap(from[static_cast<size_t>(i)], from[static_cast<size_t>(j)]);
      });
  // Each cycle of the permutation goes round through one temporary record.
  // The records a cycle reaches next are fetched ahead: they lie anywhere
  // in the list, and waiting for each one would take most of the time.
  auto fetch = [&](size_t k) {
    const char* p = reinterpret_cast<const char*>(&L.SongList[k]);
    for (size_t b = 0; b < sizeof(SongRecord); b += 64) __builtin_prefetch(p + b);
  };
  constexpr int kAhead = 6;
  std::vector<bool> placed(n, false);
  for (size_t start = 0; start < n; ++start) {
    if (placed[start] || static_cast<size_t>(from[start]) == start) continue;
    size_t ahead = start;
    for (int d = 0; d < kAhead && (d == 0 || ahead != start); ++d) {
      ahead = static_cast<size_t>(from[ahead]);
      if (ahead != start) fetch(ahead);
    }
    SongRecord tmp = std::move(L.SongList[start]);
    size_t j = start;
    while (static_cast<size_t>(from[j]) != start) {
      const size_t k = static_cast<size_t>(from[j]);
      if (ahead != start) {
        ahead = static_cast<size_t>(from[ahead]);
        if (ahead != start) fetch(ahead);
      }
      L.SongList[j] = std::move(L.SongList[k]);
      placed[j] = true;
      j = k;
    }
    L.SongList[j] = std::move(tmp);
    placed[j] = true;
  }
  auto reorder = [&](std::vector<bool>& flags) {
    if (flags.size() < n) flags.resize(L.SongList.size(), false);
    std::vector<bool> old(flags.begin(), flags.begin() + static_cast<std::ptrdiff_t>(n));
    for (size_t i = 0; i < n; ++i) flags[i] = old[static_cast<size_t>(from[i])];
  };
  reorder(L.SongCleared);
  reorder(L.SongHasRecord);
}

// Entries 0..SongCount that the list really holds; 0 or 1 need no sort.
size_t entriesToSort() {
  const int64_t last = std::min<int64_t>(library.SongCount, static_cast<int64_t>(library.SongList.size()) - 1);
  return last < 1 ? 0 : static_cast<size_t>(last) + 1;
}

void sortByText(std::string SongRecord::*field) {
  const size_t n = entriesToSort();
  if (n == 0) return;
  TextKeys t = makeTextKeys(library.SongList, n, field);
  sortSongList(t.keys, TextLess{&t.rest});
}

}  // namespace

void SortByLevel() {
  const size_t n = entriesToSort();
  if (n == 0) return;
  std::vector<int32_t> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = library.SongList[i].PlayLevel;
  sortSongList(keys, [](int32_t a, int32_t b) { return a < b; });
}

void SortByGenre() { sortByText(&SongRecord::Genre); }
void SortByTitle() { sortByText(&SongRecord::Title); }
void SortByArtist() { sortByText(&SongRecord::Artist); }

}  // namespace kvt
