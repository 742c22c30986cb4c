// The title romanizer: transcription, narrowing, the dictionary, the final
// "?" and the whole pipeline, with and without kanji readings.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/romanizer.h"
#include "platform/kanji_reading.h"
#include "platform/text.h"
#include "tests/support/fixtures.h"

namespace kvt {
namespace {

std::string utf8(char32_t c) {
  // Three-byte forms only: enough for kana and the half-width block.
  return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

struct Case {
  const char* in;
  const char* out;
};

TEST(Romanizer, TranscriptionTable) {
  const Case cases[] = {
      {"ｶﾞｯｺｳ", "GAKKOU"},
      {"ｼﾞｬﾝﾌﾟ", "JANPU"},
      {"ﾁｮｺﾚｰﾄ", "CHOKORE-TO"},
      {"ﾂﾞ", "DU"},
      {"ﾁﾞ", "DI"},
      {"ﾃｨ", "TEH"},
      // the rows and their vowels
      {"ｱｶｼﾃﾆﾎﾑ", "AKASITENIHOMU"},
      {"ﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝｦ", "YAYUYORARIRUREROWANWO"},
      {"ﾁﾂﾌ", "CHITSUFU"},
      // voiced and semi-voiced
      {"ｶﾞｷﾞｸﾞｹﾞｺﾞ", "GAGIGUGEGO"},
      {"ｻﾞｼﾞｽﾞｾﾞｿﾞ", "ZAJIZUZEZO"},
      {"ﾀﾞﾃﾞﾄﾞ", "DADEDO"},
      {"ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ", "BABIBUBEBO"},
      {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "PAPIPUPEPO"},
      {"ﾅﾞﾏﾟｱﾞ", "NAMAA"},  // marks on rows without voicing are dropped
      // small ya, yu, yo
      {"ｷｬｼｭﾁｮ", "KYASHUCHO"},
      {"ｼﾞｬｼﾞｭｼﾞｮ", "JAJUJO"},
      {"ﾋｮﾋﾞｬﾋﾟｭ", "HYOBYAPYU"},
      {"ﾁﾞｬﾃｬ", "DYACHA"},
      {"ｬ", "A"},
      {"ｱｬ", "YA"},
      // small tsu before each kind of letter
      {"ｯｶｯｻｯﾀｯﾊｯﾏｯﾔｯﾗｯﾜｯｦ", "KKASSATTAHHAMMAYYARRAWWAWWO"},
      {"ｯﾁｯﾂｯﾌ", "TCHITTSUHFU"},
      {"ｯｱｯﾝｯA", "ANA"},
      {"ｱｯ", "A"},  // at the end: nothing
      {"ﾞｱ", "A"},  // a mark at the start: nothing
      {"ﾟ", ""},
      {"ｧｨｩｪｫ", "HHHHH"},
      // brackets and punctuation
      {"｢ｱ｣､ｲ｡ｳ･", "[A],I.U."},
      {"『ｱ』【ｲ】≪ｳ≫〈ｴ〉《ｵ》", "[A][I][U][E][O]"},
      // ASCII keeps its case and is never voiced by a mark
      {"abc ﾞXYZ", "abc XYZ"},
      {"kﾞ", "k"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranscribeKana(c.in), c.out) << c.in;
}

TEST(Romanizer, NarrowingTable) {
  const Case cases[] = {
      {"がっこう", "ｶﾞｯｺｳ"},
      {"ガッコウ", "ｶﾞｯｺｳ"},
      {"ぱぴぷぺぽ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
      {"ヴァヵヶヮヰヱヲン", "ｳﾞｧｶｹﾜｲｴｦﾝ"},
      {"ゔ", "ｳﾞ"},
      {"ァアィイゥウェエォオャヤュユョヨッ", "ｧｱｨｲｩｳｪｴｫｵｬﾔｭﾕｮﾖｯ"},
      {"「チョコ・レート」、。ー", "｢ﾁｮｺ･ﾚｰﾄ｣､｡ｰ"},
      {"ＡＢＣ１２３！～　ｚ", "ABC123!~ z"},
      {"ｶﾞ half stays", "ｶﾞ half stays"},
      {"か\xE3\x82\x99", "ｶﾞ"},  // combining voicing mark
      {"漢字", "漢字"},
  };
  for (const Case& c : cases) EXPECT_EQ(NarrowToHalfwidthKatakana(c.in), c.out) << c.in;
}

TEST(Romanizer, UnprintableBecomesOneQuestionMarkPerShiftJisByte) {
  EXPECT_EQ(ReplaceUnprintable("AB~ \\z"), "AB~ \\z");
  EXPECT_EQ(ReplaceUnprintable("a\tb\x7f"), "a?b?");
  EXPECT_EQ(ReplaceUnprintable("漢"), "??");      // two bytes in CP932
  EXPECT_EQ(ReplaceUnprintable("々ソ"), "????");  // second bytes 0x58 and 0x5C are no letters
  EXPECT_EQ(ReplaceUnprintable("ｱ"), "?");        // one byte
  EXPECT_EQ(ReplaceUnprintable("\xF0\x9F\x8E\xB5x"), "?x");  // no CP932 form
  EXPECT_EQ(ReplaceUnprintable("\xFF\xFE" "a"), "??a");      // bytes that are not UTF-8
}

class RomanizerDict : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("cnvdict"); }
  int32_t load(const std::string& bytes) {
    test::WriteFile(dir_ + "/cnvdict.txt", bytes);
    return LoadConvDict(dir_ + "/cnvdict.txt");
  }
  std::string dir_;
};

TEST_F(RomanizerDict, EntriesApplyInFileOrderEachToTheResultOfTheOnesBefore) {
  ASSERT_EQ(load("ab\tX\r\nX\tYY\r\nYYc\tZ\r\nb\tnever\r\n"), 5);
  EXPECT_EQ(ApplyConvDict("abc abab"), "Z YYYY");
  EXPECT_EQ(ApplyConvDict("ABC"), "ABC");  // case-sensitive
}

TEST_F(RomanizerDict, FileFormsAndLogLine) {
  // CP932 with CR LF, a line without TAB (a deletion), a second TAB, an empty
  // line, a line that starts with a TAB and would otherwise have an empty key.
  std::string cp;
  EncodeCP932("★\tstar\textra\r\n\r\n削除\r\n\tnot a key\r\n", cp);
  ASSERT_EQ(load(cp), 5);
  EXPECT_EQ(romanizer.ConvDictKeys[0], "★");
  EXPECT_EQ(romanizer.ConvDictValues[0], "star");
  EXPECT_EQ(romanizer.ConvDictKeys[2], "削除");
  EXPECT_EQ(romanizer.ConvDictValues[2], "");
  EXPECT_EQ(ApplyConvDict("★削除★"), "starstar");
  std::string log = test::ReadFile(DebugLogPath());
  EXPECT_NE(log.find("convdict: 4 words are avilable."), std::string::npos);

  // LF only and CR only split the same way.
  EXPECT_EQ(load("a\tb\nc\td"), 2);
  EXPECT_EQ(ApplyConvDict("ac"), "bd");
  EXPECT_EQ(load("a\tb\rc\td\r"), 3);
  EXPECT_EQ(ApplyConvDict("ac"), "bd");
}

TEST_F(RomanizerDict, MissingFileLeavesOneEmptyEntry) {
  EXPECT_EQ(LoadConvDict(dir_ + "/none.txt"), 1);
  ASSERT_EQ(romanizer.ConvDictKeys.size(), 1u);
  EXPECT_EQ(romanizer.ConvDictKeys[0], "");
  EXPECT_EQ(Cvt2ASCII("ｱｲ"), "AI");
}

TEST_F(RomanizerDict, ValuesThatContainTheirKeysCannotRunAway) {
  std::string d;
  for (int i = 0; i < 200; i++) d += "a\taa\r\n";
  load(d);
  std::string r = ApplyConvDict("aaaa");
  EXPECT_LE(r.size(), 64u * 1024u);
  EXPECT_GE(r.size(), 32u * 1024u);
}

TEST_F(RomanizerDict, BadDictionaries) {
  std::mt19937 gen(7);
  std::string random(1 << 20, '\0');
  for (char& c : random) c = static_cast<char>(gen());
  load(random);
  std::string big;
  char key[16];
  for (int i = 0; i < 100000; i++) {
    std::snprintf(key, sizeof key, "k%06d", i);
    big += std::string(key) + "\tv\r\n";
  }
  EXPECT_EQ(load(big), 100001);
  EXPECT_EQ(Cvt2ASCII("k099999 ｶ"), "v KA");
  // Entries that undo each other over a long title: the work on one title
  // is bounded, the rest of the dictionary skipped, and that is logged.
  std::string chase;
  for (int i = 0; i < 50000; i++) chase += "a\tb\r\nb\ta\r\n";
  load(chase);
  std::string r1 = ApplyConvDict(std::string(10000, 'a'));
  EXPECT_EQ(r1.size(), 10000u);
  EXPECT_NE(test::ReadFile(DebugLogPath()).find("convdict: too many replacements"), std::string::npos);
  std::string wide(1 << 20, 'x');
  load(wide + "\t" + wide + "\r\n" + "x\t" + wide + "\r\n" + wide);
  std::string r = Cvt2ASCII("xx ｶ");
  EXPECT_TRUE(r.find_first_not_of("x KA") == std::string::npos) << r.substr(0, 40);
}

TEST(Romanizer, PipelineWithoutReadings) {
  SetKanjiReadingDisabledForTest(true);
  const Case cases[] = {
      {"がっこう", "GAKKOU"},
      {"チョコレート", "CHOKORE-TO"},
      {"『ジャンプ』", "[JANPU]"},
      {"漢字", "????"},  // no reading: two "?" per kanji
      {"Ａｂｃ", "Abc"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Cvt2ASCII(c.in), c.out) << c.in;
}

TEST(Romanizer, PipelineWithReadings) {
  if (!KanjiReadingAvailable()) GTEST_SKIP() << "no kanji readings on this machine (KAKASI or its dictionary missing)";
  EXPECT_EQ(Cvt2ASCII("学校"), "GAKKOU");
  EXPECT_EQ(Cvt2ASCII("音楽の時間"), "ONGAKUNOJIKAN");
  EXPECT_EQ(Cvt2ASCII("送り仮名 ABC"), "OKURIGANA ABC");
  // A kanji without a reading stays, and does not cut off what follows.
  EXPECT_EQ(Cvt2ASCII("東彁京"), "HIGASI??KYOU");
  EXPECT_EQ(Cvt2ASCII("東龘京"), "HIGASI?KYOU");  // not in Shift-JIS either: one "?"
  EXPECT_EQ(Cvt2ASCII("々"), "??");
}

TEST(Romanizer, DictionaryComesBeforeTheReading) {
  romanizer.ConvDictKeys = {"東京", ""};
  romanizer.ConvDictValues = {"TOKIO", ""};
  romanizer.Version++;
  EXPECT_EQ(Cvt2ASCII("東京へ"), "TOKIOHE");
}

TEST(Romanizer, DefaultDictionary) {
  std::string path = AppPath + "/_kvtfiles/cnvdict.txt";
  if (LoadConvDict(path) <= 1) GTEST_SKIP() << "no assembled _kvtfiles/cnvdict.txt beside the tests";
  SetKanjiReadingDisabledForTest(true);
  EXPECT_EQ(Cvt2ASCII("★ミラクル☆ナイトⅡ◆"), "*MIRAKURU*NAITOII");
}

TEST(Romanizer, BadTitles) {
  // Every hiragana, katakana and half-width form, in order.
  std::string every;
  for (char32_t c = 0x3041; c <= 0x30FF; c++) every += utf8(c);
  for (char32_t c = 0xFF61; c <= 0xFF9F; c++) every += utf8(c);
  std::string invalid = "\xFF\xC0\x80\xED\xA0\x80\xE3\x81";
  std::string longTitle;
  for (int i = 0; i < 10000; i++) longTitle += i % 3 ? "ア" : "漢";
  for (bool reading : {false, true}) {
    SetKanjiReadingDisabledForTest(!reading);
    for (const std::string& t : {every, invalid, longTitle, std::string("龘龘龘"), std::string(1, '\0')}) {
      std::string r = Cvt2ASCII(t);
      for (char ch : r) ASSERT_TRUE(ch >= 32 && ch <= 126) << "unprintable in the result of a bad title";
    }
  }
  SetKanjiReadingDisabledForTest(true);
  EXPECT_EQ(Cvt2ASCII(invalid), std::string(invalid.size(), '?'));
}

}  // namespace
}  // namespace kvt
