/*
 * Tests the objl text and geometry helpers. The text helpers cover splitting a line into its
 * leading word and the rest, splitting on a delimiter into strings or views, trimming line ends,
 * resolving list indices, and parsing floats and 32-bit ints; the geometry helpers cover basic
 * vector math. Most checks are table-driven parameterized suites in which each row gives an input
 * and its exact expected output, failures included. The float parser is also compared with strtod
 * on random decimals, so its rounding has to match the C library's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/text_helpers.h"

using objl::Vector3;

namespace {

// One row: an input line, the word expected first, and the rest expected with its surrounding
// spaces and tabs removed.
struct WordCase {
  std::string line;
  std::string word;
  std::string rest;
};

class LineWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(LineWords, LeadingWordAndRest) {
  const WordCase& c = GetParam();
  EXPECT_EQ(objl::leadingWord(c.line), c.word);
  EXPECT_EQ(objl::restOfLine(c.line), c.rest);
}

// Only spaces and tabs separate words here: the rest keeps inner runs of whitespace such as "b  c"
// and loses trailing ones, while a carriage return stays part of whichever word it touches.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineWords,
    ::testing::Values(WordCase{"\tKd 0.7765 0.8824 0.3412", "Kd", "0.7765 0.8824 0.3412"},
                      WordCase{"usemtl", "usemtl", ""}, WordCase{"", "", ""}, WordCase{"  \t", "", ""},
                      WordCase{"v  -1.0000 1.0000 0.0000", "v", "-1.0000 1.0000 0.0000"},
                      WordCase{"f 1/1/1 2/2/1 3/3/1 ", "f", "1/1/1 2/2/1 3/3/1"}, WordCase{"o", "o", ""},
                      WordCase{"g ", "g", ""},
                      // A carriage return is a word character, at either end.
                      WordCase{"\tKs 0.3500 0.3500 0.3500\r", "Ks", "0.3500 0.3500 0.3500\r"},
                      WordCase{"newmtl\r", "newmtl\r", ""},
                      WordCase{"a \t b  c\t", "a", "b  c"}));

struct SplitCase {
  std::string text;
  std::string delimiter;
  std::vector<std::string> parts;
};

class SplitOn : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitOn, GivesThePieces) {
  const SplitCase& c = GetParam();
  // The list starts non-empty, so the check shows that splitOn replaces its contents; if it
  // appended, "left over" would come first and the comparison would fail.
  std::vector<std::string> parts{"left over"};
  objl::splitOn(c.text, parts, c.delimiter);
  EXPECT_EQ(parts, c.parts);

  // The view variant must yield the same pieces; the views point into c.text, which lives for the
  // whole test body.
  std::vector<std::string_view> views;
  objl::splitOnViews(c.text, views, c.delimiter);
  EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.parts);
}

// As the rows show, a leading delimiter gives an empty first piece ("/2") and a trailing one adds
// no empty last piece ("1/2/" gives two). Doubled delimiters give empty middle pieces, empty text
// gives no pieces, and an empty delimiter gives one empty piece.
INSTANTIATE_TEST_SUITE_P(Texts, SplitOn,
                         ::testing::Values(SplitCase{"4/4/1", "/", {"4", "4", "1"}},
                                           SplitCase{"1//3", "/", {"1", "", "3"}},
                                           SplitCase{"17", "/", {"17"}}, SplitCase{"1/2/", "/", {"1", "2"}},
                                           SplitCase{"/2", "/", {"", "2"}}, SplitCase{"a  b", " ", {"a", "", "b"}},
                                           SplitCase{"", " ", {}}, SplitCase{"/", "/", {""}},
                                           SplitCase{"a//", "/", {"a", ""}}, SplitCase{"//", "/", {"", ""}},
                                           SplitCase{"ab--cd--", "--", {"ab", "cd"}},
                                           SplitCase{"--ab----c", "--", {"", "-ab", "", "-c"}},
                                           SplitCase{"ab-", "--", {"ab-"}}, SplitCase{"x", "", {""}}));

// Trailing "\r" and "\n" go, several at once ("a\r\n\r" becomes "a"). A string made only of a line
// end, like "\r", comes back unchanged, and an inner "\r" always stays.
TEST(TrimLineEnd, RemovesOnlyTrailingLineEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"wire_198225087\r", "wire_198225087"}, {"plain", "plain"}, {"\r", "\r"},
      {"a\r\n\r", "a"},                       {"", ""},           {"a\rb", "a\rb"}};
  for (const auto& [in, out] : cases) {
    std::string s = in;
    EXPECT_EQ(objl::trimLineEnd(s), out) << in;
  }
}

TEST(ElementAt, CountsFromOneOrBackFromTheEnd) {
  const std::vector<Vector3> list = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  // "1" is the first element and "-1" the last, so with three elements "-3" is also the first; a
  // leading space before the number is accepted.
  const std::vector<std::pair<std::string, float>> found = {{"1", 1}, {"2", 2}, {"-1", 3}, {"-3", 1}, {" 3", 3}};
  for (const auto& [index, x] : found) {
    const Vector3* v = objl::elementAt(list, index);
    ASSERT_NE(v, nullptr) << index;
    EXPECT_EQ(v->x, x) << index;
  }
  // Zero, indices past either end, non-numbers and numbers too large for 32 bits all give null.
  // "-2147483648" fits in 32 bits but lies far beyond the three elements.
  for (const char* index : {"0", "4", "-4", "", "x", "-", "99999999999", "-2147483648"}) {
    EXPECT_EQ(objl::elementAt(list, index), nullptr) << index;
  }
  EXPECT_EQ(objl::elementAt(std::vector<objl::Vector2>{}, "1"), nullptr);
}

struct FloatCase {
  std::string text;
  bool ok;
  float value;
};

class ParseFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ParseFloat, ReadsTheLeadingNumber) {
  const FloatCase& c = GetParam();
  // The sentinel shows whether a failed parse wrote to the output.
  float value = 12345.0f;
  ASSERT_EQ(objl::parseFloat(c.text, &value), c.ok) << c.text;
  if (c.ok) {
    EXPECT_EQ(value, c.value) << c.text;
    // signbit is checked because -0.0f == 0.0f, so equality alone could not tell "-0.0000" apart
    // from zero.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
  } else {
    EXPECT_EQ(value, 12345.0f) << "a failed conversion leaves the field alone";
  }
}

// The parser reads the longest decimal prefix: "32 7" gives 32, "1e" and "7e+x" give only the
// mantissa, and "0x10" stops at the x with 0. Underflow to zero succeeds and exactly float max
// succeeds, but overflow to infinity and the texts "nan" and "inf" fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFloat,
    ::testing::Values(FloatCase{"0.7765", true, 0.7765f}, FloatCase{"  -1.0000", true, -1.0f},
                      FloatCase{"-0.0000", true, -0.0f}, FloatCase{"3.5\r", true, 3.5f},
                      FloatCase{"32 7", true, 32.0f}, FloatCase{"+.5", true, 0.5f}, FloatCase{"5.", true, 5.0f},
                      FloatCase{"1e3", true, 1000.0f}, FloatCase{"2.5E-1", true, 0.25f},
                      FloatCase{"1e", true, 1.0f}, FloatCase{"7e+x", true, 7.0f},
                      FloatCase{"0x10", true, 0.0f},  // decimal only
                      FloatCase{"3.14159265358979323846264338327950288", true, 3.14159265358979f},
                      FloatCase{"1e-50", true, 0.0f}, FloatCase{"340282346638528859811704183484516925440", true,
                                                                 std::numeric_limits<float>::max()},
                      FloatCase{"", false, 0}, FloatCase{"x1", false, 0}, FloatCase{"-", false, 0},
                      FloatCase{".", false, 0}, FloatCase{"e5", false, 0}, FloatCase{"nan", false, 0},
                      FloatCase{"inf", false, 0}, FloatCase{"1e39", false, 0}, FloatCase{"-1e400", false, 0},
                      FloatCase{"1e99999999999999", false, 0}));

// The fast path must round exactly as the C library does.
TEST(ParseFloat, AgreesWithStrtodOnRandomDecimals) {
  // A fixed seed makes every run test the same 20000 strings.
  std::mt19937 random(42);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 22);
  std::uniform_int_distribution<int> exponent(-45, 40);
  for (int i = 0; i < 20000; ++i) {
    std::string text = (i % 3 == 0) ? "-" : "";
    // length % 12 gives 0 to 11 integer digits, so texts such as "-.5" with no integer part occur.
    const int intDigits = length(random) % 12;
    for (int k = 0; k < intDigits; ++k) text += static_cast<char>('0' + digit(random));
    text += '.';
    const int fracDigits = length(random);
    for (int k = 0; k < fracDigits; ++k) text += static_cast<char>('0' + digit(random));
    // Half the texts get an exponent from -45 to 40, which reaches both subnormal floats and
    // overflow.
    if (i % 2 == 0) text += "e" + std::to_string(exponent(random));
    // The reference value rounds through double and then to float, and ASSERT_EQ demands that
    // parseFloat match it exactly.
    const double expected = std::strtod(text.c_str(), nullptr);
    const float expectedFloat = static_cast<float>(expected);
    float value = 0;
    // Any text whose float would overflow must be rejected rather than stored as infinity.
    if (std::isinf(expectedFloat)) {
      EXPECT_FALSE(objl::parseFloat(text, &value)) << text;
    } else {
      ASSERT_TRUE(objl::parseFloat(text, &value)) << text;
      ASSERT_EQ(value, expectedFloat) << text;
    }
  }
}

// Leading whitespace and a plus sign are accepted and parsing stops at the first non-digit;
// anything outside the int32 range, even by one, fails.
TEST(ParseInt, ReadsBase10WithinThirtyTwoBits) {
  const std::vector<std::pair<std::string, std::int32_t>> good = {
      {"2", 2}, {" -3", -3}, {"12abc", 12}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"+4\r", 4}};
  for (const auto& [text, expected] : good) {
    std::int32_t value = 0;
    ASSERT_TRUE(objl::parseInt(text, &value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  for (const char* text : {"", "x", "-", "2147483648", "-2147483649", "99999999999999999999999"}) {
    std::int32_t value = 0;
    EXPECT_FALSE(objl::parseInt(text, &value)) << text;
  }
}

// Comparison is componentwise float ==: -0 equals 0, a one-ulp difference counts as unequal, and
// NaN never equals itself.
TEST(Vector3, EqualityIsExact) {
  EXPECT_EQ(Vector3(0, -0.0f, 1), Vector3(0, 0, 1));
  EXPECT_NE(Vector3(0, 0, 1), Vector3(0, 0, std::nextafter(1.0f, 2.0f)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(Vector3(nan, 0, 0), Vector3(nan, 0, 0));
  EXPECT_EQ(Vector3(1, 2, 3) - Vector3(1, 1, 1), Vector3(0, 1, 2));
  EXPECT_EQ(Vector3(1, 2, 3) + Vector3(1, 1, 1), Vector3(2, 3, 4));
}

// Corners count as inside, and so does a point at z 5 above an inside point.
TEST(PointInTriangle, InsideOnCornersAndOutside) {
  const Vector3 t1(0, 0, 0), t2(1, 0, 0), t3(0, 1, 0);
  for (const Vector3& p : {Vector3(0.25f, 0.25f, 0), t1, t2, t3, Vector3(0.25f, 0.25f, 5)}) {
    EXPECT_TRUE(objl::pointInTriangle(p, t1, t2, t3)) << p.x << "," << p.y << "," << p.z;
  }
  for (const Vector3& p : {Vector3(1, 1, 0), Vector3(-0.1f, 0.5f, 0), Vector3(2, -0.5f, 0), Vector3(5, 0.25f, 0)}) {
    EXPECT_FALSE(objl::pointInTriangle(p, t1, t2, t3)) << p.x << "," << p.y;
  }
  // A degenerate triangle contains nothing, not even its own corners.
  EXPECT_FALSE(objl::pointInTriangle(t1, t1, t2, Vector3(2, 0, 0)));
}

// The zero vector has no direction, so the angle comes out NaN.
TEST(AngleBetween, RadiansFromZeroToPi) {
  const float pi = 3.14159265f;
  EXPECT_FLOAT_EQ(objl::angleBetween(Vector3(1, 0, 0), Vector3(0, 1, 0)), pi / 2);
  EXPECT_FLOAT_EQ(objl::angleBetween(Vector3(2, 0, 0), Vector3(1, 0, 0)), 0.0f);
  EXPECT_FLOAT_EQ(objl::angleBetween(Vector3(1, 0, 0), Vector3(-3, 0, 0)), pi);
  EXPECT_TRUE(std::isnan(objl::angleBetween(Vector3(0, 0, 0), Vector3(1, 0, 0))));
}

// The cross product follows the right-hand rule, so swapping the operands flips the sign; the
// lengths 3, 4, 12 give exactly 13.
TEST(Geometry, CrossDotAndLength) {
  EXPECT_EQ(objl::crossProduct(Vector3(1, 0, 0), Vector3(0, 1, 0)), Vector3(0, 0, 1));
  EXPECT_EQ(objl::crossProduct(Vector3(0, 1, 0), Vector3(1, 0, 0)), Vector3(0, 0, -1));
  EXPECT_EQ(objl::dotProduct(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
  EXPECT_EQ(objl::vectorLength(Vector3(3, 4, 12)), 13.0f);
}

}  // namespace
