// Kanji readings: what reaches the library and what is passed around it.
#include <gtest/gtest.h>

#include <string>

#include "platform/kanji_reading.h"

namespace kvt {
namespace {

TEST(KanjiReading, DisabledGivesNoReading) {
  SetKanjiReadingDisabledForTest(true);
  EXPECT_FALSE(KanjiReadingAvailable());
  std::string out = "junk";
  EXPECT_FALSE(GetKanjiReading("東京", out));
  EXPECT_EQ(out, "東京");
}

TEST(KanjiReading, OnlyKanjiAreReadAndEverythingElsePassesThrough) {
  if (!KanjiReadingAvailable()) GTEST_SKIP() << "no kanji readings on this machine (KAKASI or its dictionary missing)";
  std::string out;
  ASSERT_TRUE(GetKanjiReading("ABC 東京へ ｶﾀｶﾅ カタカナ ①\xF0\x9F\x8E\xB5 \xFF 彁", out));
  EXPECT_EQ(out, "ABC とうきょうへ ｶﾀｶﾅ カタカナ ①\xF0\x9F\x8E\xB5 \xFF 彁");
  // The same text again comes from what was remembered, unchanged.
  std::string again;
  GetKanjiReading("ABC 東京へ ｶﾀｶﾅ カタカナ ①\xF0\x9F\x8E\xB5 \xFF 彁", again);
  EXPECT_EQ(again, out);
}

TEST(KanjiReading, LongRunsAreReadInPieces) {
  if (!KanjiReadingAvailable()) GTEST_SKIP() << "no kanji readings on this machine (KAKASI or its dictionary missing)";
  std::string text, expect;
  for (int i = 0; i < 5000; i++) {
    text += "東京";
    expect += "とうきょう";
  }
  std::string out;
  ASSERT_TRUE(GetKanjiReading(text, out));
  EXPECT_EQ(out, expect);
}

}  // namespace
}  // namespace kvt
