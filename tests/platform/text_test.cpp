/*
 * Checks the conversion of outside bytes to UTF-8 and back, and the string functions that count
 * characters instead of bytes. Decoding keeps valid UTF-8 and reads other input as CP932, with
 * U+FFFD where bytes have no meaning. Encoding picks CP932 only when decoding returns the same
 * text, so the record test runs both directions. Tables hold the fixed cases, and seeded random
 * bytes cover malformed input.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/text.h"

using namespace kvt;

namespace {
const std::string kTesutoCP932 = "\x83\x65\x83\x58\x83\x67";
const std::string kTesuto = "テスト";
const std::string kFFFD = "\xEF\xBF\xBD";
}  // namespace

TEST(DecodeExternalText, Cases) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  // Rows with a NUL give the length explicitly, since a plain literal would end at the NUL. In the
  // CP932 row, 4 bytes become 5 because テ grows from two bytes to three.
  const Case cases[] = {
      {"ascii stays", "#WAV01 a.wav", "#WAV01 a.wav"},
      {"cp932 katakana", kTesutoCP932, kTesuto},
      {"backslash and tilde stay ascii", "a\\b~c" + kTesutoCP932, "a\\b~c" + kTesuto},
      {"double-byte char with an ascii trail byte", "\x83\x5C", "ソ"},
      {"half-width katakana", "\xB1\xB2", "ｱｲ"},
      {"lone lead byte at the end", "abc\x83", "abc" + kFFFD},
      {"lead byte before a line end keeps the line end", "x\x83\r\ny", "x" + kFFFD + "\r\ny"},
      {"undefined single bytes", "\x80 \xA0 \xFD", kFFFD + " " + kFFFD + " " + kFFFD},
      {"utf-8 stays", "タイトル ♪", "タイトル ♪"},
      {"utf-8 byte-order mark dropped", "\xEF\xBB\xBFタイトル", "タイトル"},
      {"a lone byte-order mark", "\xEF\xBB\xBF", ""},
      {"overlong utf-8 is not utf-8 but cp932 kana", "\xC0\xAF", "ﾀｯ"},
      {"nul kept in ascii", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"nul kept in cp932", std::string("\x83\x65\0x", 4), std::string("テ\0x", 5)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeExternalText(c.in), c.out) << c.what;
}

TEST(DecodeExternalText, RandomBytesAlwaysGiveValidUtf8) {
  // The fixed seed repeats the same inputs on each run, so the printed round number is enough to
  // find a failing one.
  std::mt19937 gen(42);
  for (int round = 0; round < 2000; round++) {
    // Lengths run from 0 to 63, so empty input occurs too.
    std::string bytes(gen() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    std::string text = DecodeExternalText(bytes);
    ASSERT_TRUE(IsValidUtf8(text)) << round;
    // Every input byte shows up as at least one character: nothing is
    // dropped silently.
    ASSERT_LE(Len(text), static_cast<int32_t>(bytes.size()));
    // A CP932 character takes at most two bytes, so 63 bytes must give at least 32 characters.
    ASSERT_GE(Len(text) * 2, static_cast<int32_t>(bytes.size()));
  }
}

TEST(EncodeRecordString, CP932WhenItReadsBackElseUtf8) {
  struct Case {
    const char* what;
    std::string in, bytes;
  };
  const Case cases[] = {
      {"ascii", "Title", "Title"},
      {"japanese converts", kTesuto, kTesutoCP932},
      {"emoji falls back", "曲😀", "曲😀"},
      {"yen sign would turn into a backslash", "a¥b", "a¥b"},
      {"wave dash would read back as a fullwidth tilde", "〜", "〜"},
      {"latin accents have no cp932 form", "Déjà", "Déjà"},
  };
  for (const Case& c : cases) {
    std::string b = EncodeRecordString(c.in);
    EXPECT_EQ(b, c.bytes) << c.what;
    // The fallback rows must survive this as well: their UTF-8 bytes have to be recognised as
    // UTF-8 and not read as CP932.
    EXPECT_EQ(DecodeExternalText(b), c.in) << c.what;
  }
}

TEST(EncodeCP932, ReportsCharactersWithoutCP932Form) {
  std::string out;
  EXPECT_TRUE(EncodeCP932("テストab", out));
  EXPECT_EQ(out, kTesutoCP932 + "ab");
  // A false result still fills the output, with one ? for the character that has no form. The
  // string is reused, so old content must be replaced, not appended to.
  EXPECT_FALSE(EncodeCP932("a😀b", out));
  EXPECT_EQ(out, "a?b");
  EXPECT_FALSE(EncodeCP932("a\xFF" "b", out));  // not UTF-8 at all
  EXPECT_EQ(out, "a?b");
}

TEST(CP932ByteCount, CountsAnsiBytes) {
  EXPECT_EQ(CP932ByteCount("abc"), 3);
  EXPECT_EQ(CP932ByteCount(kTesuto), 6);
  EXPECT_EQ(CP932ByteCount("ｱ"), 1);
  // The emoji counts as one byte, like the ? that EncodeCP932 writes for it.
  EXPECT_EQ(CP932ByteCount("😀x"), 2);
}

TEST(CharacterFunctions, CountCodePoints) {
  const std::string s = "aテbスト";
  EXPECT_EQ(Len(s), 5);
  EXPECT_EQ(Len(""), 0);
  EXPECT_EQ(Len("a\xFF" "b"), 3);  // a stray byte is one character
  EXPECT_EQ(Mid(s, 1), s);
  EXPECT_EQ(Mid(s, 2), "テbスト");
  // A start of 0 acts like 1, the first character.
  EXPECT_EQ(Mid(s, 0), s);
  EXPECT_EQ(Mid(s, 5), "ト");
  EXPECT_EQ(Mid(s, 6), "");
  EXPECT_EQ(Mid(s, 2, 2), "テb");
  EXPECT_EQ(Mid(s, 4, 100), "スト");
  EXPECT_EQ(Mid(s, 2, 0), "");
  EXPECT_EQ(Left(s, 2), "aテ");
  EXPECT_EQ(Left(s, 99), s);
  EXPECT_EQ(Left(s, -1), "");
  EXPECT_EQ(Right(s, 2), "スト");
  EXPECT_EQ(Right(s, 9), s);
  EXPECT_EQ(Right(s, 0), "");
}

TEST(CharacterFunctions, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\t a \t"), "\t a \t");  // tabs are not blanks
  EXPECT_EQ(Trim(" テスト "), "テスト");
}
