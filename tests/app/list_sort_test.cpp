// The four list sorts: small lists, equal keys, large random lists, and
// the cleared and record marks staying with their charts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "app/library/list_sort.h"
#include "app/library/list_store.h"
#include "app/library/quicksort.h"
#include "tests/app/library_fixture.h"

using namespace kvt;

namespace {

class ListSortTest : public kvt::test::LibraryTest {
 protected:
  // Replaces the list and clears the marks, keeping SongCount at the last index and the mark
  // vectors as long as the list, which the sorts work on together.
  void Set(const std::vector<SongRecord>& songs) {
    library.SongList = songs;
    library.SongCount = static_cast<int32_t>(songs.size()) - 1;
    library.SongCleared.assign(songs.size(), false);
    library.SongHasRecord.assign(songs.size(), false);
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> t;
    for (const SongRecord& s : library.SongList) t.push_back(s.Title);
    return t;
  }
};

// The path is derived from the title, so records with equal titles also get equal paths unless the
// caller changes them.
SongRecord rec(const std::string& title, int32_t level = 0, const std::string& genre = "", const std::string& artist = "") {
  SongRecord s;
  s.Title = title;
  s.PlayLevel = level;
  s.Genre = genre;
  s.Artist = artist;
  s.Path = "/p/" + title;
  return s;
}

// Folds ASCII capitals alone by adding 32, so 'A' (65) becomes 'a' (97). Bytes of other characters
// stay as they are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

using SortFn = void (*)();
// The tests run each sort through this table and also compare the function pointer to learn which
// key to check.
const std::vector<std::pair<const char*, SortFn>> kSorts = {
    {"level", SortByLevel}, {"genre", SortByGenre}, {"title", SortByTitle}, {"artist", SortByArtist}};

}  // namespace

TEST_F(ListSortTest, EmptyAndSingleListsStay) {
  for (auto [name, sort] : kSorts) {
    SCOPED_TRACE(name);
    Set({});
    sort();
    // An empty list has -1 as its last index, and sorting must leave it so.
    EXPECT_EQ(library.SongCount, -1);
    EXPECT_TRUE(library.SongList.empty());
    Set({rec("only", 4)});
    sort();
    EXPECT_EQ(Titles(), std::vector<std::string>{"only"});
  }
}

TEST_F(ListSortTest, SmallListsSortAsExpected) {
  Set({rec("b"), rec("A"), rec("c")});
  SortByTitle();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "b", "c"}));

  Set({rec("w", 5), rec("x", 3), rec("y", 5), rec("z", 1)});
  SortByLevel();
  // Compares levels instead of titles, because "w" and "y" share level 5 and their order is not
  // fixed.
  std::vector<int32_t> levels;
  for (const SongRecord& s : library.SongList) levels.push_back(s.PlayLevel);
  EXPECT_EQ(levels, (std::vector<int32_t>{1, 3, 5, 5}));

  // Genre shows that case is ignored: plain byte order would put "HOUSE" and "Trance" before
  // "ambient" and give 3, 1, 2.
  Set({rec("1", 0, "Trance", "zed"), rec("2", 0, "ambient", "Amy"), rec("3", 0, "HOUSE", "bob")});
  SortByGenre();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"2", "3", "1"}));
  SortByArtist();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"2", "3", "1"}));

  // Negative levels are signed numbers.
  Set({rec("a", 2), rec("b", -7), rec("c", 0)});
  // Read as an unsigned number, -7 would sort last instead of first.
  SortByLevel();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ListSortTest, EqualKeysEnd) {
  std::vector<SongRecord> same;
  // Level, genre and artist are the same in all 5000 records, while the titles differ. The point
  // is that a sort over nothing but ties finishes and keeps the list size.
  for (int i = 0; i < 5000; ++i) same.push_back(rec("t" + std::to_string(i), 5, "Same", "Same"));
  for (auto [name, sort] : kSorts) {
    SCOPED_TRACE(name);
    Set(same);
    sort();
    EXPECT_EQ(library.SongList.size(), same.size());
  }
}

// The marks belong to the charts, not to the places in the list.
TEST_F(ListSortTest, MarksMoveWithTheirRecords) {
  std::mt19937 gen(11);
  std::vector<SongRecord> songs;
  for (int i = 0; i < 2000; ++i) {
    // The keys come from small ranges, such as 13 levels and 7 genres for 2000 records, so ties
    // are certain.
    SongRecord s = rec("T" + std::to_string(gen() % 500), static_cast<int32_t>(gen() % 13),
                       "g" + std::to_string(gen() % 7), "A" + std::to_string(gen() % 40));
    // Titles repeat, so the path is made unique here to identify a record after it has moved.
    s.Path = "/songs/" + std::to_string(i);
    songs.push_back(s);
  }
  for (auto [name, sort] : kSorts) {
    SCOPED_TRACE(name);
    Set(songs);
    std::map<std::string, std::pair<bool, bool>> marks;
    for (size_t i = 0; i < songs.size(); ++i) {
      bool c = gen() % 3 == 0, r = gen() % 4 == 0;
      library.SongCleared[i] = c;
      library.SongHasRecord[i] = r;
      marks[songs[i].Path] = {c, r};
    }
    // SongIndex is a position in the list and must stay at 17, even though another record may now
    // be there.
    library.SongIndex = 17;
    sort();
    EXPECT_EQ(library.SongIndex, 17);
    ASSERT_EQ(library.SongList.size(), songs.size());
    ASSERT_EQ(library.SongCleared.size(), songs.size());
    std::map<std::string, int> seen;
    for (size_t i = 0; i < songs.size(); ++i) {
      const SongRecord& s = library.SongList[i];
      // The list still has 2000 entries, so 2000 different paths mean that each one occurs exactly
      // once.
      seen[s.Path]++;
      EXPECT_EQ(library.SongCleared[i], marks[s.Path].first) << s.Path;
      EXPECT_EQ(library.SongHasRecord[i], marks[s.Path].second) << s.Path;
    }
    EXPECT_EQ(seen.size(), songs.size());  // a permutation: nothing lost, nothing doubled
    // Checking neighbours is enough, since order between each pair carries over to the whole list.
    // Text is compared in lower case to match the sorts.
    for (size_t i = 1; i < songs.size(); ++i) {
      const SongRecord &a = library.SongList[i - 1], &b = library.SongList[i];
      if (sort == SortByLevel) {
        EXPECT_LE(a.PlayLevel, b.PlayLevel);
      }
      if (sort == SortByGenre) {
        EXPECT_LE(lower(a.Genre), lower(b.Genre));
      }
      if (sort == SortByTitle) {
        EXPECT_LE(lower(a.Title), lower(b.Title));
      }
      if (sort == SortByArtist) {
        EXPECT_LE(lower(a.Artist), lower(b.Artist));
      }
    }
  }
}

// The shared quicksort over plain numbers: sorted, reversed, organ-pipe
// and random inputs all end sorted.
TEST(LibraryQuickSort, SortsAnyShapeOfInput) {
  std::mt19937 gen(3);
  std::vector<std::vector<int64_t>> inputs;
  std::vector<int64_t> v(3001);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int64_t>(i);
  inputs.push_back(v);
  std::reverse(v.begin(), v.end());
  inputs.push_back(v);
  // Rises from 0 to 1500 and falls back to 1, so most values occur twice.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int64_t>(std::min(i, v.size() - i));
  inputs.push_back(v);
  // Gives values from -5 to 4 with many ties. The cast comes before the subtraction, because the
  // unsigned remainder would wrap below zero.
  for (auto& x : v) x = static_cast<int64_t>(gen() % 10) - 5;
  inputs.push_back(v);
  inputs.push_back({2, 1});
  for (auto& in : inputs) {
    std::vector<int64_t> expected = in;
    std::sort(expected.begin(), expected.end());
    // The sort takes the last index, not the size, and reaches the data through three callbacks:
    // read a key, compare two keys, swap two places. This is how the list sorts can move marks
    // along with records.
    LibraryQuickSort<int64_t>(
        static_cast<int32_t>(in.size()) - 1, [&](int32_t i) { return in[static_cast<size_t>(i)]; },
        [](int64_t a, int64_t b) { return a < b; },
        [&](int32_t i, int32_t j) { std::swap(in[static_cast<size_t>(i)], in[static_cast<size_t>(j)]); });
    EXPECT_EQ(in, expected);
  }
}
