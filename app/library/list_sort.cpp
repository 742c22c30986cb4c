#include "app/library/list_sort.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "app/library/list_store.h"
#include "app/library/quicksort.h"

namespace kvt {

namespace {

inline unsigned char foldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Text order without regard to (ASCII) letter case; other characters by
// code point, which is the byte order of UTF-8.
bool textLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = foldCase(static_cast<unsigned char>(a[i]));
    unsigned char y = foldCase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void swapFlag(std::vector<bool>& v, size_t i, size_t j) {
  if (i >= v.size() || j >= v.size()) return;
  bool t = v[i];
  v[i] = v[j];
  v[j] = t;
}

template <class Key, class KeyOf, class Less>
void sortSongList(KeyOf key, Less less) {
  LibraryState& L = library;
  const int64_t last = std::min<int64_t>(L.SongCount, static_cast<int64_t>(L.SongList.size()) - 1);
  if (last < 1) return;
  LibraryQuickSort<Key>(
      static_cast<int32_t>(last), [&](int32_t i) -> const Key& { return key(L.SongList[static_cast<size_t>(i)]); },
      less, [&](int32_t i, int32_t j) {
        const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
        std::swap(L.SongList[a], L.SongList[b]);
        swapFlag(L.SongCleared, a, b);
        swapFlag(L.SongHasRecord, a, b);
      });
}

}  // namespace

void SortByLevel() {
  sortSongList<int32_t>([](const SongRecord& r) -> const int32_t& { return r.PlayLevel; },
                        [](int32_t a, int32_t b) { return a < b; });
}

void SortByGenre() {
  sortSongList<std::string>([](const SongRecord& r) -> const std::string& { return r.Genre; }, textLess);
}

void SortByTitle() {
  sortSongList<std::string>([](const SongRecord& r) -> const std::string& { return r.Title; }, textLess);
}

void SortByArtist() {
  sortSongList<std::string>([](const SongRecord& r) -> const std::string& { return r.Artist; }, textLess);
}

}  // namespace kvt
