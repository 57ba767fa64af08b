// Number and text helpers: the number format of every file, and the text primitives of the
// hand-over reader.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/testutil.h"
#include "util/MyFunc.h"

using testutil::U16;
using testutil::U8;

namespace {

std::string F(double v) { return U8(FloatToText(v)); }

TEST(FloatToText, Table) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {1500, "1500"},
      {12.5, "12.5"},
      {-2.25, "-2.25"},
      {0.001, "0.001"},
      {0.00123, "0.00123"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {0.000012345, "1.2345E-5"},
      {-0.00000015, "-1.5E-7"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {99999.99999999999, "100000"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.9, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e100, "1E100"},
      {1e15, "1E15"},
      {1e-10, "1E-10"},
      {2.5e-5, "2.5E-5"},
      {0.30000000000000004, "0.3"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(F(c.v), c.text) << "value " << c.v;
}

// ---- exact reference: the decimal expansion of a double, digit by digit -----------------

// Exact decimal digits and exponent of |v| (v = 0.d1d2… × 10^E), computed with a big integer.
void ExactDecimal(double v, std::string& digits, int& E) {
  int e2 = 0;
  const double m = std::frexp(std::fabs(v), &e2);  // |v| = m × 2^e2, 0.5 <= m < 1
  uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 53));
  int exp2 = e2 - 53;  // |v| = mant × 2^exp2
  while (mant % 2 == 0 && mant != 0) {
    mant /= 2;
    ++exp2;
  }
  // Big number in base 10^9, little-endian.
  std::vector<uint32_t> big;
  for (uint64_t t = mant; t != 0; t /= 1000000000u)
    big.push_back(static_cast<uint32_t>(t % 1000000000u));
  auto mul = [&](uint32_t f) {
    uint64_t carry = 0;
    for (auto& d : big) {
      const uint64_t x = static_cast<uint64_t>(d) * f + carry;
      d = static_cast<uint32_t>(x % 1000000000u);
      carry = x / 1000000000u;
    }
    while (carry != 0) {
      big.push_back(static_cast<uint32_t>(carry % 1000000000u));
      carry /= 1000000000u;
    }
  };
  int shift = 0;  // value = big × 10^-shift
  if (exp2 >= 0) {
    for (int k = 0; k < exp2; ++k) mul(2);
  } else {
    for (int k = 0; k < -exp2; ++k) mul(5);
    shift = -exp2;
  }
  std::string s = std::to_string(big.back());
  for (size_t k = big.size() - 1; k-- > 0;) {
    std::string part = std::to_string(big[k]);
    s += std::string(9 - part.size(), '0') + part;
  }
  E = static_cast<int>(s.size()) - shift;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  digits = s;
}

// Keeps n digits, rounding to nearest (ties to even when exact is true and the rest is a tie).
std::string RoundDigits(const std::string& d, size_t n, int& E, bool tiesEven) {
  if (d.size() <= n) return d;
  std::string r = d.substr(0, n);
  const char next = d[n];
  bool up = next > '5';
  if (next == '5') {
    bool rest = false;
    for (size_t k = n + 1; k < d.size(); ++k) rest = rest || d[k] != '0';
    up = rest || !tiesEven || ((r.back() - '0') % 2 == 1);
  }
  if (up) {
    int k = static_cast<int>(n) - 1;
    while (k >= 0 && r[static_cast<size_t>(k)] == '9') r[static_cast<size_t>(k--)] = '0';
    if (k < 0) {
      r.insert(r.begin(), '1');
      r.pop_back();
      ++E;
    } else {
      ++r[static_cast<size_t>(k)];
    }
  }
  return r;
}

// The rule on the exact expansion: 18 digits to nearest, then `digits` by the next one.
std::string Reference(double v, size_t digits = 15) {
  std::string d;
  int E = 0;
  ExactDecimal(v, d, E);
  std::string r18 = RoundDigits(d, 18, E, true);
  std::string r15 = RoundDigits(r18, digits, E, false);
  while (r15.size() > 1 && r15.back() == '0') r15.pop_back();
  std::string out = v < 0 ? "-" : "";
  const int n = static_cast<int>(r15.size());
  if (E >= -3 && E <= 15) {
    if (E <= 0) {
      out += "0." + std::string(static_cast<size_t>(-E), '0') + r15;
    } else {
      for (int k = 0; k < E; ++k) out += k < n ? r15[static_cast<size_t>(k)] : '0';
      if (n > E) out += "." + r15.substr(static_cast<size_t>(E));
    }
  } else {
    out += r15.substr(0, 1);
    if (n > 1) out += "." + r15.substr(1);
    out += "E" + std::to_string(E - 1);
  }
  return out;
}

TEST(FloatToText, MatchesExactDecimalOnRoundingBoundaries) {
  // Decimal values whose 16th to 18th digits sit on or next to a rounding step; the doubles
  // around each are checked against the exact expansion.
  std::mt19937_64 rng(12345);
  const char* tails[] = {"5", "4999", "5001", "49999999", "50000001", "95", "9499", "9500"};
  for (int i = 0; i < 3000; ++i) {
    std::string digits = std::to_string(100000000000000ull + rng() % 900000000000000ull);
    if (i % 7 == 0) digits = "99999999999999" + std::to_string(rng() % 10);
    const char* tail = tails[static_cast<size_t>(i) % (sizeof tails / sizeof tails[0])];
    const int exp10 = static_cast<int>(rng() % 60) - 30;
    const std::string text = digits + tail + "E" + std::to_string(exp10);
    double v = TextToFloat(U16(text));
    ASSERT_NE(v, 0.0) << text;
    for (int step = -2; step <= 2; ++step) {
      double w = v;
      for (int k = 0; k < std::abs(step); ++k) w = std::nextafter(w, step < 0 ? 0.0 : 1e300);
      EXPECT_EQ(F(w), Reference(w)) << text << " step " << step;
      EXPECT_EQ(F(-w), Reference(-w));
    }
  }
}

double RandomBits(std::mt19937_64& rng) {
  for (;;) {
    const uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) return v;
  }
}

TEST(FloatToText, ExactForRandomBitPatterns) {
  std::mt19937_64 rng(777);
  for (int i = 0; i < 20000; ++i) {
    const double v = RandomBits(rng);
    if (v == 0.0) continue;
    ASSERT_EQ(F(v), Reference(v)) << std::hexfloat << v;
  }
}

TEST(FloatToText, ExactForShortDecimals) {
  // The values CAD files are full of: decimals of up to 15 digits at every scale.
  std::mt19937_64 rng(99);
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 15);
    uint64_t m = rng() % 1000000000000000ull;
    for (int k = digits; k < 15; ++k) m /= 10;
    const std::string text =
        std::to_string(m) + "E" + std::to_string(static_cast<int>(rng() % 600) - 300);
    const double v = TextToFloat(U16(text));
    if (v == 0.0) continue;
    ASSERT_EQ(F(v), Reference(v)) << text;
  }
}

// Every magnitude of the fixed form, 1e-4 up to 1e15, where nearly all numbers of a drawing lie:
// short decimals at every scale, computed values (every bit of the mantissa), the values just
// beside a midpoint of the 15th digit, and each with its neighbouring doubles.
TEST(FloatToText, ExactAcrossTheFixedRange) {
  std::mt19937_64 rng(2026);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto check = [](double v) {
    for (int step = -2; step <= 2; ++step) {
      double w = v;
      for (int k = 0; k < std::abs(step); ++k) w = std::nextafter(w, step < 0 ? 0.0 : 1e300);
      ASSERT_EQ(F(w), Reference(w)) << std::hexfloat << w;
      ASSERT_EQ(F(-w), Reference(-w)) << std::hexfloat << w;
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const int e10 = static_cast<int>(rng() % 20) - 5;  // 1e-5 … 1e14
    const double scale = std::pow(10.0, e10);
    // A computed value: any mantissa in the decade.
    check(scale * (1.0 + 9.0 * unit(rng)));
    // A decimal of 1 to 15 digits.
    const int digits = 1 + static_cast<int>(rng() % 15);
    uint64_t m = 100000000000000ull + rng() % 900000000000000ull;
    for (int k = digits; k < 15; ++k) m /= 10;
    check(TextToFloat(U16(std::to_string(m) + "E" + std::to_string(e10 - digits + 1))));
    // Beside a midpoint: 15 digits and a fraction of the 16th near one half (the 18-digit step
    // decides there), and a drawing's coordinate, grid and computed, times 1.5.
    static constexpr const char* kTails[] = {"4", "44", "49", "499", "4994", "4995", "49951",
                                             "5", "50049", "5005", "501", "51", "56", "57"};
    const std::string d15 = std::to_string(100000000000000ull + rng() % 900000000000000ull);
    check(TextToFloat(U16(d15 + kTails[rng() % 14] + "E" + std::to_string(e10 - 15))));
    const double grid = std::round((unit(rng) - 0.5) * 1e8) / 1e4;
    check(grid);
    check(grid * 1.5);
  }
}

TEST(FloatToText, FixedRangeBorderlines) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {1e-4, "0.0001"},
      {0.00009999999999999999, "0.0001"},       // rounds up into the fixed form
      {0.000099999999999999, "9.9999999999999E-5"},
      {0.00012345678901234567, "0.000123456789012346"},
      {0.1, "0.1"},
      {0.999999999999999, "0.999999999999999"},
      {0.9999999999999995, "0.999999999999999"},  // 0.99999999999999944…
      {0.99999999999999956, "1"},                 // 0.99999999999999955…
      {1.0, "1"},
      {1.000000000000005, "1.00000000000001"},  // nearest double above the midpoint
      {1.0000000000000049, "1"},
      {10.0, "10"},
      {123456789012345.5, "123456789012346"},   // a tie exactly: up
      {123456789012344.5, "123456789012345"},
      {99999999999999.95, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.4, "999999999999999"},
      {999999999999999.5, "1E15"},
      {-869.8826, "-869.8826"},
      {-869.8826 * 1.5, "-1304.8239"},
      {4766.3547 * 1.5, "7149.53205"},
      {40.6878862429455 * 1.5, "61.0318293644183"},
      {2.25, "2.25"},
      {0.5, "0.5"},
      {-0.0001, "-0.0001"},
      {0.001, "0.001"},
      {0.01, "0.01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F(c.v), c.text) << std::hexfloat << c.v;
    EXPECT_EQ(F(c.v), Reference(c.v)) << std::hexfloat << c.v;
  }
  // Every power of ten of the range and its neighbours.
  for (int e = -5; e <= 16; ++e) {
    const double p = std::pow(10.0, e);
    for (const double w : {std::nextafter(p, 0.0), p, std::nextafter(p, 1e300)}) {
      EXPECT_EQ(F(w), Reference(w)) << std::hexfloat << w;
    }
  }
}

// Fewer digits, for the status line: the same rule and the same form (fixed from 1e-4 up to
// 1e15), rounded once from the exact value, never from the 15-digit text.
TEST(FloatToText, FewerDigits) {
  struct Case {
    double v;
    int digits;
    const char* text;
  } cases[] = {
      {1.23456789e20, 4, "1.235E20"},
      {2.5e-5, 3, "2.5E-5"},
      {2.5e-5, 15, "2.5E-5"},
      {123456, 3, "123000"},
      {999.96, 4, "1000"},
      {1.0 / 3.0, 4, "0.3333"},
      {-2.0 / 3.0, 6, "-0.666667"},
      {1.2345, 4, "1.234"},  // 1.23449999999999993…, though its 15 digits are 1.2345
      {2.25, 2, "2.3"},      // a half rounds up, as at the 16th digit
      {0.000099996, 4, "0.0001"},
      {999999999999999.9, 3, "1E15"},
      {std::numeric_limits<double>::max(), 3, "1.8E308"},
      {std::numeric_limits<double>::denorm_min(), 3, "4.94E-324"},
      {7.5, 1, "8"},
      {7.5, 0, "8"},  // below one digit: one
      {7.25, 40, "7.25"},
      {0.0, 3, "0"},
      {-std::numeric_limits<double>::infinity(), 3, "-INF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(FloatToText(c.v, c.digits)), c.text) << c.v << " with " << c.digits;
  }
  for (const int digits : {2, 3, 4, 6, 15}) EXPECT_EQ(U8(FloatToText(15000, digits)), "15000");
  std::mt19937_64 rng(6);
  for (int i = 0; i < 20000; ++i) {
    const double v =
        i % 2 == 0 ? RandomBits(rng) : std::ldexp(static_cast<double>(rng() >> 11), -40);
    const int digits = 1 + i % 14;
    ASSERT_EQ(U8(FloatToText(v, digits)), Reference(v, static_cast<size_t>(digits)))
        << std::hexfloat << v << " with " << digits;
  }
}

TEST(FloatToText, RoundTripIsStable) {
  // Writing what was read gives back the same text, for doubles of every exponent.
  std::mt19937_64 rng(42);
  for (int i = 0; i < 200000; ++i) {
    const double v = RandomBits(rng);
    const std::u16string t = FloatToText(v);
    const double back = TextToFloat(t);
    if (back == 0.0 && v != 0.0) {
      // Only the texts beyond the largest double read as 0.
      ASSERT_GT(std::fabs(v), 1.7976931348623e308) << U8(t);
      continue;
    }
    ASSERT_EQ(FloatToText(back), t) << std::hexfloat << v;
  }
}

TEST(TextToFloat, Grammar) {
  struct Case {
    const char* text;
    double v;
  } cases[] = {
      {"", 0},         {"  1.5", 1.5},       {"1.5 ", 0},        {"1,5", 0},
      {"-.5e1", -5},   {"1e", 0},            {"1E+2", 100},      {"1e-2", 0.01},
      {"+3", 3},       {"-", 0},             {".", 0},           {"E5", 0},
      {".5", 0.5},     {"5.", 5},            {"\t1", 0},         {"1 000", 0},
      {"0x10", 0},     {"$10", 0},           {"INF", 0},         {"NAN", 0},
      {"1.2.3", 0},    {"--1", 0},           {"+-1", 0},         {"1e5.5", 0},
      {"1E400", 0},    {"-1E400", 0},        {"1.79769313486232E308", 0},
      {"1E-400", 0},   {"4.94065645841247E-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157E308", std::numeric_limits<double>::max()},
      {"0.30000000000000004", 0.30000000000000004},
      {"000000000000000000000000000000000000000000000000000000000000000000000000001.25", 1.25},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToFloat(U16(c.text)), c.v) << '"' << c.text << '"';
    EXPECT_EQ(AsciiToFloat(c.text), c.v) << "bytes: \"" << c.text << '"';
  }
  EXPECT_EQ(TextToFloat(U16("\xEF\xBC\x91")), 0.0);  // a full-width digit
  EXPECT_EQ(AsciiToFloat("\xEF\xBC\x91"), 0.0);      // the same in UTF-8 bytes
  EXPECT_EQ(AsciiToFloat("1\x82\x50"), 0.0);          // 1 and a full-width 1 in CP932
}

TEST(TextToFloat, RoundsCorrectlyLikeFromChars) {
  // Random decimal texts of every length and scale against the standard library's correctly
  // rounded reading.
  std::mt19937_64 rng(5);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 22);
    std::string t;
    for (int k = 0; k < digits; ++k) t.push_back(static_cast<char>('0' + rng() % 10));
    if (rng() % 2) t.insert(rng() % (t.size() + 1), ".");
    if (t == ".") t = "0.5";
    if (rng() % 3 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 80) - 40);
    if (rng() % 2) t.insert(0, "-");
    double want = 0.0;
    std::from_chars(t.data(), t.data() + t.size(), want, std::chars_format::general);
    ASSERT_EQ(TextToFloat(U16(t)), want) << t;
    ASSERT_EQ(AsciiToFloat(t), want) << t;
  }
}

TEST(TextToInt, Grammar) {
  struct Case {
    const char* text;
    int32_t v;
  } cases[] = {
      {"", 0},           {"-12", -12},       {"0x1F", 31},          {"x10", 16},
      {"X10", 16},       {"0X10", 16},       {"$10", 16},           {"$FFFFFFFF", -1},
      {"$100000000", 0}, {"-$10", -16},      {"12.0", 0},           {"2147483648", 0},
      {"2147483647", 2147483647},            {"-2147483648", -2147483647 - 1},
      {"-2147483649", 0}, {"  7", 7},        {"7 ", 0},             {"+7", 7},
      {"$", 0},          {"0x", 0},          {"$G", 0},             {"\t7", 0},
      {"0", 0},          {"007", 7},         {"$a", 10},            {"1e3", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToInt(U16(c.text)), c.v) << '"' << c.text << '"';
    EXPECT_EQ(AsciiToInt(c.text), c.v) << "bytes: \"" << c.text << '"';
  }
  EXPECT_EQ(AsciiToInt("$\xC1"), 0);  // a byte beyond ASCII is no digit, whatever its low bits
}

TEST(IntToText, Values) {
  EXPECT_EQ(U8(IntToText(0)), "0");
  EXPECT_EQ(U8(IntToText(-42)), "-42");
  EXPECT_EQ(U8(IntToText(-2147483647 - 1)), "-2147483648");
  EXPECT_EQ(U8(IntToText(2147483647)), "2147483647");
}

TEST(TextHelpers, PositionsCountCodeUnits) {
  const std::u16string s = u"a\U0001F600b";  // a, surrogate pair, b
  EXPECT_EQ(TextLen(s), 4);
  EXPECT_EQ(TextChar(s, 1), std::u16string(1, static_cast<char16_t>(0xD83D)));
  EXPECT_EQ(TextChar(s, 3), u"b");
  EXPECT_EQ(TextChar(s, 4), u"");   // outside: empty, not undefined
  EXPECT_EQ(TextChar(s, -1), u"");
  EXPECT_EQ(TextPos(u"b", s), 3);
  EXPECT_EQ(TextFrom(s, 3), u"b");
  EXPECT_EQ(TextMid(s, 1, 2), u"\U0001F600");
}

TEST(TextHelpers, PosFromMid) {
  EXPECT_EQ(TextPos(u"lg", u"lgn"), 0);
  EXPECT_EQ(TextPos(u"lgn", u"lg"), -1);
  EXPECT_EQ(TextPos(u"", u"abc"), -1);
  EXPECT_EQ(TextPos(u"a", u""), -1);
  EXPECT_EQ(TextPos(u"A", u"abc"), -1);  // case-sensitive
  EXPECT_EQ(TextFrom(u"file=x y", 5), u"x y");
  EXPECT_EQ(TextFrom(u"abc", -3), u"abc");
  EXPECT_EQ(TextFrom(u"abc", 3), u"");
  EXPECT_EQ(TextMid(u"abc", 1, 5), u"bc");
  EXPECT_EQ(TextMid(u"abc", -1, 2), u"ab");
  EXPECT_EQ(TextMid(u"abc", 3, 1), u"");
  EXPECT_EQ(TextMid(u"abc", 0, 0), u"");
  EXPECT_EQ(TextMid(u"abc", 0, -1), u"");
}

TEST(TextHelpers, StripBlanksAndClasses) {
  EXPECT_EQ(StripBlanks(u"\u3000a b\t"), u"ab");
  EXPECT_EQ(StripBlanks(u"\r\n\x01 "), u"");
  EXPECT_EQ(StripBlanks(u"\U0001F600"), u"\U0001F600");

  EXPECT_TRUE(IsHalfWidth(u"~"));
  EXPECT_TRUE(IsHalfWidth(u" "));
  EXPECT_TRUE(IsHalfWidth(u"\uFF71"));
  EXPECT_TRUE(IsHalfWidth(u"\uFF61"));
  EXPECT_TRUE(IsHalfWidth(u"\uFF9F"));
  EXPECT_FALSE(IsHalfWidth(u"\u30A2"));
  EXPECT_FALSE(IsHalfWidth(u"\t"));
  EXPECT_FALSE(IsHalfWidth(u"\x7F"));
  EXPECT_FALSE(IsHalfWidth(u""));

  EXPECT_EQ(SurrogateKind(std::u16string(1, static_cast<char16_t>(0xD83D))), 1);
  EXPECT_EQ(SurrogateKind(std::u16string(1, static_cast<char16_t>(0xDE00))), 2);
  EXPECT_EQ(SurrogateKind(u"A"), 0);
  EXPECT_EQ(SurrogateKind(u""), 0);
}

TEST(Numbers, RgbAndDistance) {
  EXPECT_EQ(RGBValue(255, 128, 0), 33023);
  EXPECT_EQ(RGBValue(0, 1, 2), 256 + 2 * 65536);
  EXPECT_EQ(PointDist(0, 0, 3, 4), 5.0);
}

}  // namespace
