/*
 * Checks how numbers become text, how text becomes numbers and how doubles are rounded to
 * integers. Each table pairs an input with its exact result, and failing inputs are listed beside
 * good ones. Two rounding rules live side by side: Format takes halves away from zero, while
 * iround and RoundInto take them to the even neighbour. The parsers also differ on purpose, one
 * refusing what the other reads in part.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <limits>

#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"

using namespace kvt;

TEST(Format, Patterns) {
  struct Case {
    double v;
    const char* pattern;
    const char* out;
  };
  // A 0 in the pattern forces a digit and a # shows one only if needed, so 0.5 by "#.0" has no
  // leading zero. Whole digits beyond the pattern are kept: 1234 by "000" stays "1234". The double
  // nearest 2.675 lies just below it, so rounding the exact value would give "2.67".
  const Case cases[] = {
      {0.5, "#.0", ".5"},
      {12.34, "#.0", "12.3"},
      {0, "#.0", ".0"},
      {1234567.0, "#.0", "1234567.0"},
      {5, "000", "005"},
      {1234, "000", "1234"},
      {2.5, "0", "3"},  // half away from zero, unlike iround
      {-2.5, "0", "-3"},
      {0.125, "0.00", "0.13"},
      {2.675, "0.00", "2.68"},  // decided on the 15-digit value
      {9.96, "0.0", "10.0"},
      {99.95, "00.0", "100.0"},
      {-0.04, "0.0", "0.0"},  // no minus on a zero result
      {-1.25, "0.0", "-1.3"},
      {3.14159, "0.00", "3.14"},
      {60.0, "0.0", "60.0"},
      {0.0001, "0.000", "0.000"},
      {1.5, "0.0#", "1.5"},
      {1.234, "0.0#", "1.23"},
      {7, "00", "07"},
      {123456789012.0, "0", "123456789012"},
      {1e-20, "0.00", "0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.v, c.pattern), c.out) << c.v << " by " << c.pattern;
}

TEST(NumberText, FloatsAsTheyWouldBeJoinedToText) {
  struct Case {
    float v;
    const char* out;
  };
  // Seven significant digits are kept and trailing zeros dropped. 1234567 still fits, but 1e7
  // needs an eighth digit and takes the exponent form, as do values below 0.0001. 16777216 loses
  // its last digit to rounding: 1.677722E+07.
  const Case floats[] = {
      {1.0f, "1"},          {0.1f, "0.1"},         {150.5f, "150.5"},     {-0.25f, "-0.25"},
      {0.0f, "0"},          {-0.0f, "0"},          {1.75f, "1.75"},       {0.05f, "0.05"},
      {123.456f, "123.456"}, {1234567.0f, "1234567"}, {0.3333333f, "0.3333333"},
      {1.1f, "1.1"},        {2.45f, "2.45"},       {1e7f, "1E+07"},       {1.5e-5f, "1.5E-05"},
      {0.0001f, "0.0001"},  {16777216.0f, "1.677722E+07"},
  };
  for (const Case& c : floats) EXPECT_EQ(FloatText(c.v), c.out) << c.out;
  EXPECT_EQ(DoubleText(1.0), "1");
  EXPECT_EQ(DoubleText(0.1), "0.1");
  EXPECT_EQ(DoubleText(150.5), "150.5");
  EXPECT_EQ(DoubleText(-0.25), "-0.25");
  EXPECT_EQ(DoubleText(1.0 / 3.0), "0.333333333333333");
  // The sum is really 0.30000000000000004; at 15 significant digits the error disappears.
  EXPECT_EQ(DoubleText(0.1 + 0.2), "0.3");
  EXPECT_EQ(DoubleText(123456789012345.0), "123456789012345");
  // Fifteen whole digits are written out, as in the line above; the sixteenth brings the exponent.
  EXPECT_EQ(DoubleText(1e15), "1E+15");
  EXPECT_EQ(DoubleText(std::nan("")), "NaN");
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
}

TEST(NumberParsing, StrictAndLenient) {
  struct Case {
    const char* text;
    bool strictOk;
    double strict;
    double lenient;
  };
  // The strict parser wants the whole text to be one number, with spaces allowed around it. The
  // lenient one takes the longest number at the start and gives 0 if there is none: "1.2.3" is
  // refused by the first and read as 1.2 by the second.
  const Case cases[] = {
      {"12", true, 12, 12},
      {"  -1.5  ", true, -1.5, -1.5},
      {"+3", true, 3, 3},
      {".5", true, 0.5, 0.5},
      {"5.", true, 5, 5},
      {"1.2.3", false, 0, 1.2},
      {"12abc", false, 0, 12},
      {"abc", false, 0, 0},
      {"", false, 0, 0},
      {"-", false, 0, 0},
      {".", false, 0, 0},
      {"1e5", false, 0, 1},
      {"0x10", false, 0, 0},
      {"\t5", false, 0, 0},  // only the space is a blank
      {"1 2", false, 0, 1},
  };
  for (const Case& c : cases) {
    // The marker -99 shows that a refused text leaves the caller's value untouched.
    double v = -99;
    EXPECT_EQ(ParseStrictNumber(c.text, v), c.strictOk) << c.text;
    EXPECT_EQ(v, c.strictOk ? c.strict : -99) << c.text;
    EXPECT_EQ(LenientNumber(c.text), c.lenient) << c.text;
  }
  // The exponent form FloatText writes reads back where it is allowed.
  struct Exp {
    const char* text;
    bool ok;
    double v;
  };
  // The last argument of ParseStrictNumber allows exponents; without it "1e5" is refused above. An
  // exponent needs digits on both sides, and 1e999 is refused because no finite double holds it.
  const Exp exps[] = {{"1.5E+07", true, 1.5e7}, {"1E-05", true, 1e-5}, {" -2e3 ", true, -2000},
                      {"2", true, 2},          {"E5", false, 0},      {"1E", false, 0},
                      {"1E+", false, 0},       {"1e999", false, 0},   {"1.5E+07x", false, 0}};
  for (const Exp& e : exps) {
    double v = 0;
    EXPECT_EQ(ParseStrictNumber(e.text, v, true), e.ok) << e.text;
    if (e.ok) {
      EXPECT_DOUBLE_EQ(v, e.v) << e.text;
    }
  }
}

TEST(NumberParsing, LeadingHexadecimalDigits) {
  struct Case {
    const char* text;
    int64_t value;
  };
  // Reading stops at the first character that is no hexadecimal digit, so "1g" gives 1 and "Z1"
  // gives 0.
  const Case cases[] = {
      {"ff", 255},  {"FF", 255},  {"0Z", 0}, {"Z1", 0}, {"1g", 1},   {"", 0},
      {" 1", 0},  // blanks are the caller's to skip
      {"7fffffff", 0x7fffffff}, {"123456789abcdef", HEX_VALUE_MAX},  // saturates, never overflows
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingHexValue(c.text), c.value) << c.text;
  EXPECT_EQ(HexDigit('a'), 10);
  EXPECT_EQ(HexDigit('F'), 15);
  EXPECT_EQ(HexDigit('g'), -1);
  // This byte is negative where char is signed, so it must not be used as a table index
  // unconverted.
  EXPECT_EQ(HexDigit('\xC3'), -1);
  EXPECT_EQ(HexText(255), "FF");
  EXPECT_EQ(HexText(1), "1");
  // Negative values show their 32-bit two's complement pattern.
  EXPECT_EQ(HexText(-1), "FFFFFFFF");
}

TEST(Rounding, HalvesToEvenAndSaturates) {
  struct Case {
    double x;
    int32_t r;
  };
  // Adding 0.5 and cutting would fail for 0.49999999999999994, since that sum rounds to 1.0.
  // Values out of range stop at the nearest limit, and NaN gives INT32_MIN.
  const Case cases[] = {
      {2.5, 2},          {3.5, 4},          {-2.5, -2},         {-3.5, -4},        {0.49999999999999994, 0},
      {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {2147483646.5, 2147483646}, {2147483647.4, INT32_MAX},
      {-2147483648.4, INT32_MIN}, {std::numeric_limits<double>::infinity(), INT32_MAX},
      {std::nan(""), INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(iround(c.x), c.r) << c.x;
  // The shortcut agrees with the library's rounding wherever it is taken.
  for (double x = -70000.0; x <= 70000.0; x += 0.25) ASSERT_EQ(iround(x), static_cast<int32_t>(std::nearbyint(x))) << x;

  // Unlike iround, RoundInto does not saturate: it rounds first, then returns false and keeps the
  // old value if the result does not fit the target type. So -32768.4 is accepted, as it rounds to
  // -32768.
  int16_t small = 7;
  EXPECT_FALSE(RoundInto(32767.5, small));  // rounds to 32768: does not fit
  EXPECT_EQ(small, 7);
  EXPECT_TRUE(RoundInto(-32768.4, small));
  EXPECT_EQ(small, -32768);
  uint8_t byte = 1;
  // Rounds to -1, which an unsigned byte cannot hold.
  EXPECT_FALSE(RoundInto(-0.6, byte));
  EXPECT_FALSE(RoundInto(std::nan(""), byte));
  EXPECT_EQ(byte, 1);
  // A tie goes to the even 254, not to 255.
  EXPECT_TRUE(RoundInto(254.5, byte));
  EXPECT_EQ(byte, 254);

  // The sum is made in 64 bits; in 32 bits it would overflow before the call.
  EXPECT_EQ(SaturatedInt32(int64_t{INT32_MAX} + 1), INT32_MAX);
  EXPECT_EQ(SaturatedInt32(int64_t{INT32_MIN} - 1), INT32_MIN);
  EXPECT_EQ(SaturatedInt32(-5), -5);
}
