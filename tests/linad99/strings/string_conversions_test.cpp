// Conversions between numbers and strings: integer digits in a base, the
// fixed and exponent forms of a double (including widths and magnitudes far
// beyond any fixed buffer), characters, and reading integers back from text.
#include <fvar.hpp>

#include <climits>
#include <cstdio>
#include <string>

#include "fatal_expect.hpp"

namespace {

std::string text(const adstring& s) { return static_cast<const char*>(s); }

std::string printf_text(const char* format, double x) {
  int n = std::snprintf(nullptr, 0, format, x);
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, x);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

TEST(Itoa, WritesTheDigitsMostSignificantFirstInAStringOfExactLength) {
  struct Case {
    int value;
    int base;
    const char* digits;
  };
  const Case cases[] = {
      {5, 2, "101"},
      {0, 10, "0"},
      {0, 2, "0"},
      {8, 8, "10"},
      {120, 10, "120"},
      {INT_MAX, 2, "1111111111111111111111111111111"},
      // Digits past 9 continue in the character set after '9'.
      {10, 16, ":"},
      {255, 16, "??"},
      {-45, 10, "-45"},
      {INT_MIN, 10, "-2147483648"},
  };
  for (const Case& c : cases) {
    adstring s = itoa(c.value, c.base);
    EXPECT_EQ(text(s), c.digits) << c.value << " base " << c.base;
    EXPECT_EQ(s.buff_size(), static_cast<int>(std::string(c.digits).size())) << c.value;
    EXPECT_EQ(text(str(c.value)), text(itoa(c.value, 10))) << c.value;
  }
}

TEST(ItoaDeathTest, ABaseBelowTwoEndsTheRun) {
  const char* message = " Error in itoa(int value,int base) : base must be at least 2\n";
  EXPECT_FATAL(itoa(5, 1), 1, message);
  EXPECT_FATAL(itoa(5, 0), 1, message);
  EXPECT_FATAL(itoa(5, -3), 1, message);
}

TEST(StrOfIntIntoAString, GivesTheDigitsToEveryMemberOfTheRing) {
  adstring s("old text");
  adstring copy(s);
  str(120, s);
  EXPECT_EQ(text(copy), "120");
  EXPECT_EQ(copy.buff_size(), 3);
  str(0, copy);
  EXPECT_EQ(text(s), "0");
}

TEST(Chr, MakesAOneCharacterString) {
  adstring a = chr(65);
  EXPECT_EQ(text(a), "A");
  EXPECT_EQ(a.buff_size(), 1);
  adstring zero = chr(0);
  EXPECT_EQ(zero.size(), 0);
  EXPECT_EQ(zero.buff_size(), 1);
}

TEST(StrOfDouble, FormatsInFixedOrExponentFormWithTheComputedField) {
  struct Case {
    double x;
    int w;
    int d;
    const char* expected;
  };
  const Case cases[] = {
      {3.14159, 5, 2, "   3.14"},             // field 2 + 5
      {-2.5, 5, 2, "   -2.50"},              // one more for the sign
      {0.0, 5, 2, "   0.00"},                // x = 0 keeps c = w
      {12345.678, 2, 1, "12345.7"},          // exponent 4 above w: field 5
      {3.14159, 5, 20, "   3.14159000000"},  // at most 11 decimals
      {250.5, 3, -1, "2.505000e+02"},        // default precision, wider than 8
      {-250.5, 10, -1, " -2.505e+02"},       // precision w - 7, field 10 + 1
      {1.0, 20, -1, "    1.0000000000e+00"}, // precision at most 10
  };
  for (const Case& c : cases) {
    adstring s = str(c.x, c.w, c.d);
    EXPECT_EQ(text(s), c.expected) << c.x << " " << c.w << " " << c.d;
    EXPECT_EQ(s.buff_size(), s.size()) << c.x;
  }
}

TEST(StrOfDouble, HoldsWideFieldsAndLargeMagnitudesWhole) {
  // Each of these is longer than 61 characters.
  adstring wide = str(1.5, 100, 2);
  EXPECT_EQ(wide.size(), 102);
  EXPECT_EQ(text(wide), std::string(98, ' ') + "1.50");

  adstring wide_exponent = str(2.0, 200, -1);
  EXPECT_EQ(wide_exponent.size(), 200);
  EXPECT_EQ(text(wide_exponent), printf_text("%200.10e", 2.0));

  adstring huge = str(1e300, 5, 2);
  EXPECT_EQ(text(huge), printf_text("%.2f", 1e300));
  EXPECT_EQ(huge.size(), 304);
  adstring huge_negative = str(-1e300, 70, 11);
  EXPECT_EQ(text(huge_negative), printf_text("%.11f", -1e300));
  EXPECT_EQ(huge_negative.buff_size(), huge_negative.size());
}

TEST(StrOfDouble, InfinitiesUseTheFieldOfW) {
  EXPECT_EQ(text(str(1.0 / 0.0, 5, 2)), "    inf");
  EXPECT_EQ(text(str(-1.0 / 0.0, 5, 2)), "    -inf");
}

TEST(Val, ReadsHexadecimalAfterLowerCase0xAndDecimalOtherwise) {
  struct Case {
    const char* text;
    int value;
    int err;
  };
  const Case cases[] = {
      {"0x1F", 31, 0},
      {"0xff", 255, 0},
      {"0xFFFFFFFF", -1, 0},  // all 32 bits, taken as an int
      {"0X1F", 0, 0},         // capital X: decimal, stops at X
      {"0x", 0, 0},           // too short for hexadecimal
      {"42", 42, 0},
      {" -7", -7, 0},
      {"+5", 5, 0},
      {"12abc", 12, 0},
      {"99999999999", INT_MAX, 0},
      {"-99999999999", INT_MIN, 0},
      {"abc", 0, 1},
      {"", 0, 1},
      {"-", 0, 1},
  };
  for (const Case& c : cases) {
    adstring s(c.text);
    int value = 123;
    int err = 123;
    EXPECT_EQ(val(s, value, err), c.err) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(val(s), c.value) << c.text;
  }
}

TEST(AtoiOfAdstring, ExtractsOneIntAsAStreamDoes) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {{"  -12", -12}, {"+8", 8}, {"34xyz", 34}, {"abc", 0}, {"", 0},
                        {"99999999999", INT_MAX}};
  for (const Case& c : cases) {
    adstring s(c.text);
    EXPECT_EQ(atoi(s), c.value) << c.text;
  }
}
