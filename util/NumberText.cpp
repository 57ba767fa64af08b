// The number format of every file the program reads or writes: the readers first, then the
// writers. Each fast path below is exact for the numbers it accepts and hands everything else to
// the general rule, so the texts never depend on which path ran.
#include "util/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// ------------------------------------------------------------------------------------ reading

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The number readers work on UTF-16 texts and on the bytes of an ASCII-compatible encoding
// alike: every unit that is not ASCII makes the text malformed in both.
template <class Ch>
constexpr unsigned Unit(Ch c) {
  return static_cast<std::make_unsigned_t<Ch>>(c);
}

template <class Ch>
int32_t ParseInt(std::basic_string_view<Ch> s) {
  size_t i = 0;
  while (i < s.size() && Unit(s[i]) == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (Unit(s[i]) == '+' || Unit(s[i]) == '-')) {
    neg = Unit(s[i]) == '-';
    ++i;
  }
  if (i >= s.size()) return 0;

  size_t hexStart = 0;
  const unsigned c0 = Unit(s[i]);
  if (c0 == '$' || c0 == 'x' || c0 == 'X') {
    hexStart = i + 1;
  } else if (c0 == '0' && i + 1 < s.size() && (Unit(s[i + 1]) == 'x' || Unit(s[i + 1]) == 'X')) {
    hexStart = i + 2;
  }

  if (hexStart != 0) {
    if (hexStart >= s.size()) return 0;
    uint64_t v = 0;
    for (size_t k = hexStart; k < s.size(); ++k) {
      const int d = HexDigit(static_cast<char16_t>(Unit(s[k])));
      if (d < 0) return 0;
      v = v * 16 + static_cast<uint64_t>(d);
      if (v > 0xFFFFFFFFull) return 0;
    }
    uint32_t bits = static_cast<uint32_t>(v);
    if (neg) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }

  int64_t v = 0;
  for (size_t k = i; k < s.size(); ++k) {
    const unsigned d = Unit(s[k]) - '0';
    if (d > 9) return 0;
    v = v * 10 + d;
    if (v > 2147483648LL) return 0;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t TextToInt(std::u16string_view s) { return ParseInt(s); }

int32_t AsciiToInt(std::string_view s) { return ParseInt(s); }

namespace {

template <class Ch>
double ParseFloat(std::basic_string_view<Ch> s) {
  // Check the grammar ourselves while gathering the digits. Most numbers of a hand-over file
  // have at most 15 digits and a small exponent: those are exact as one multiplication or
  // division of two exactly representable doubles, which IEEE arithmetic rounds correctly.
  // Everything else goes to from_chars, which also rounds correctly and ignores the locale.
  size_t i = 0;
  while (i < s.size() && Unit(s[i]) == ' ') ++i;
  const size_t start = i;
  bool neg = false;
  if (i < s.size() && (Unit(s[i]) == '+' || Unit(s[i]) == '-')) {
    neg = Unit(s[i]) == '-';
    ++i;
  }
  size_t significant = 0;  // digits gathered into m, leading zeros not counted
  uint64_t m = 0;
  int64_t exp10 = 0;       // decimal exponent of the gathered digits
  const size_t n = s.size();
  // The integer part, then the fraction: two plain loops branch far better than one loop
  // that asks at every digit which side of the point it is on.
  const auto gather = [&](bool fraction) {
    const size_t from = i;
    for (; i < n && Unit(s[i]) - '0' <= 9u; ++i) {
      const uint64_t d = Unit(s[i]) - '0';
      if (m == 0 && d == 0) {
        exp10 -= fraction ? 1 : 0;  // a leading zero
      } else if (significant < 19) {
        m = m * 10 + d;
        ++significant;
        exp10 -= fraction ? 1 : 0;
      } else {
        significant = 20;  // more digits than m holds: the general path decides
        exp10 += fraction ? 0 : 1;
      }
    }
    return i - from;
  };
  size_t mantissaDigits = gather(false);
  if (i < n && Unit(s[i]) == '.') {
    ++i;
    mantissaDigits += gather(true);
  }
  if (mantissaDigits == 0) return 0.0;
  if (i < s.size() && (Unit(s[i]) == 'e' || Unit(s[i]) == 'E')) {
    ++i;
    bool eneg = false;
    if (i < s.size() && (Unit(s[i]) == '+' || Unit(s[i]) == '-')) {
      eneg = Unit(s[i]) == '-';
      ++i;
    }
    size_t expDigits = 0;
    int64_t e = 0;
    while (i < s.size() && Unit(s[i]) - '0' <= 9u) {
      if (e < 100000) e = e * 10 + (Unit(s[i]) - '0');
      ++i;
      ++expDigits;
    }
    if (expDigits == 0) return 0.0;
    exp10 += eneg ? -e : e;
  }
  if (i != s.size()) return 0.0;

  if (m == 0) return neg ? -0.0 : 0.0;
  if (significant <= 19 && m <= (uint64_t{1} << 53) && exp10 >= -22 && exp10 <= 22) {
    double d = static_cast<double>(m);
    d = exp10 < 0 ? d / kPow10[-exp10] : d * kPow10[exp10];
    return neg ? -d : d;
  }

  // from_chars takes no leading "+"; every unit left is ASCII now.
  std::array<char, 64> small{};
  std::string large;
  size_t first = start;
  if (Unit(s[first]) == '+') ++first;
  const size_t len = s.size() - first;
  char* text = small.data();
  if (len > small.size()) {
    large.resize(len);
    text = large.data();
  }
  for (size_t k = 0; k < len; ++k) text[k] = static_cast<char>(s[first + k]);

  double value = 0.0;
  const auto r = std::from_chars(text, text + len, value, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != text + len || !std::isfinite(value)) return 0.0;
  return value;
}


// Gathers the decimal digits at p into m (m × 10 + digit for each); returns where they end.
const char* GatherDigits(const char* p, const char* end, uint64_t& m) {
  while (p < end && static_cast<unsigned>(*p - '0') <= 9u) {
    m = m * 10 + static_cast<unsigned>(*p - '0');
    ++p;
  }
  return p;
}

}  // namespace

double TextToFloat(std::u16string_view s) { return ParseFloat(s); }

double AsciiToFloat(std::string_view s) {
  // The form nearly every number of a hand-over file has, "-123.4567", in one tight pass: at
  // most 19 digits (no overflow) making at most 2^53, scaled by at most 10^22, which is one
  // correctly rounded division of two exact doubles. Everything else takes the full rule.
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  const char* const first = p;
  uint64_t m = 0;
  p = GatherDigits(p, end, m);
  std::size_t digits = static_cast<std::size_t>(p - first);
  std::size_t fraction = 0;
  if (p < end && *p == '.') {
    const char* const dot = ++p;
    p = GatherDigits(p, end, m);
    fraction = static_cast<std::size_t>(p - dot);
    digits += fraction;
  }
  if (p == end && digits > 0 && digits <= 19 && fraction <= 22 && m <= (uint64_t{1} << 53)) {
    const double d = static_cast<double>(m) / kPow10[fraction];
    return neg ? -d : d;
  }
  return ParseFloat(s);
}

// ------------------------------------------------------------------------------------ writing

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr std::array<uint64_t, 28> kPow5 = [] {
  std::array<uint64_t, 28> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 5;
  return t;
}();

// The 15 significant digits of the magnitudes a drawing is made of, 1e-10 up to 1e17, in
// integer arithmetic: mag = m × 2^e exactly, so mag × 10^q = m × 5^q × 2^(e+q) is an integer
// product (below 2^116) and a shift, which rounds to 18 significant digits exactly; those are
// then rounded to 15 by their 16th digit. How a tie at the 18th digit goes never matters: it
// could only matter for an exact expansion of 19 digits ending in 4995, which no double has.
// False outside that range: the caller takes the general path.
bool Round15(double mag, uint64_t& r15, int& exp10) {
  if (!(mag >= 1e-10 && mag < 1e17)) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &mag, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int e = biased - 1075;  // mag = m × 2^e
  // floor(log10 mag) is e10 or e10 + 1 (e10 = floor of the binary exponent × log10 2).
  int e10 = ((biased - 1023) * 78913) >> 18;
  constexpr uint64_t k18 = 1000000000000000000ull;
  uint64_t r18 = 0;
  for (;;) {
    const int q = 17 - e10;  // 0 … 27 in this range
    if (q < 0 || q > 27) return false;
    const Uint128 p = static_cast<Uint128>(m) * kPow5[static_cast<std::size_t>(q)];
    const int shift = e + q;
    if (shift >= 0) {
      if (shift > 63 || (p >> (64 - shift)) != 0) return false;
      r18 = static_cast<uint64_t>(p << shift);
    } else {
      const int k = -shift;
      if (k > 120) return false;
      const Uint128 rest = p & ((Uint128{1} << k) - 1);
      const Uint128 half = Uint128{1} << (k - 1);
      const Uint128 r = p >> k;
      if ((r >> 64) != 0) return false;
      r18 = static_cast<uint64_t>(r);
      if (rest >= half) ++r18;
    }
    if (r18 < k18) break;
    ++e10;  // 19 digits (or 18 rounded up to 10^18): the first digit is one place higher
  }
  r15 = r18 / 1000;
  if (r18 % 1000 >= 500) ++r15;
  if (r15 == 1000000000000000ull) {
    r15 = 100000000000000ull;
    ++e10;
  }
  exp10 = e10;
  return true;
}

// 18 significant digits of mag (d1 not 0), correctly rounded by the standard library: the
// first step of the rule, for any magnitude.
void Digits18(double mag, uint64_t& r18, int& exp10) {
  std::array<char, 48> buf{};
  const auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), mag, std::chars_format::scientific, 17);
  // "d.ddddddddddddddddde±x"
  r18 = static_cast<uint64_t>(buf[0] - '0');
  for (std::size_t k = 2; k < 19; ++k) r18 = r18 * 10 + static_cast<uint64_t>(buf[k] - '0');
  exp10 = 0;
  const char* e = buf.data() + 20;
  const bool eneg = *e == '-';
  for (++e; e < r.ptr; ++e) exp10 = exp10 * 10 + (*e - '0');
  if (eneg) exp10 = -exp10;
}

// The second step: the 18 digits rounded to the first `digits` (1 … 15) by the next one, a 5 or
// more rounding up, carried as far as needed; returned as 15 digits (trailing zeros).
uint64_t RoundDigits(uint64_t r18, int& exp10, int digits) {
  uint64_t unit = 1;  // 10^(18 - digits)
  for (int k = digits; k < 18; ++k) unit *= 10;
  uint64_t r = r18 / unit;
  if (r18 % unit >= unit / 2) ++r;
  uint64_t top = 1;  // 10^digits
  for (int k = 0; k < digits; ++k) top *= 10;
  if (r == top) {
    r /= 10;
    ++exp10;
  }
  for (int k = digits; k < 15; ++k) r *= 10;
  return r;
}

// The general rule for any other magnitude. Cold, so that the writer's own loop keeps its
// registers for the paths above (it costs the same instructions per number as before).
[[gnu::cold]] void GeneralRound15(double mag, uint64_t& r15, int& exp10) {
  uint64_t r18 = 0;
  Digits18(mag, r18, exp10);
  r15 = RoundDigits(r18, exp10, 15);
}

// The nearest doubles to 10^-4 … 10^15: kDecades[k + 4] for 10^k.
constexpr double kDecades[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                               1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The 15 significant digits of the magnitudes the fixed form shows, 1e-4 up to 1e15, in one
// multiplication. e10 = floor(log10 mag) comes from the binary exponent and one comparison with
// a power of ten; that comparison is exact for every double even below 1, where the powers are
// only approximated: each lies above the true power by less than half a unit, so no double
// falls between the two. Then the exact product p = mag × 10^(14 - e10) lies in [10^14, 10^15)
// and 10^(14 - e10) is an exact double, so x, the product as computed, is p rounded once:
// |x - p| <= u/2, u the unit in the last place of x (1/64 … 1/8 there). x is a multiple of u,
// so a fraction of x other than one half is at least u from it, and p is then more than u/2
// (>= 1/128) from the midpoint: on the side of the integer r nearest x, and too far from the
// midpoint for the rule (18 digits, p to three decimals, then rounded by the 16th digit) to
// give anything but r. A fraction of exactly one half, and r reaching 10^15, are left to the
// exact rule: false.
bool FastRound15(double mag, uint64_t& r15, int& exp10) {
  if (!(mag >= 1e-4 && mag < 1e15)) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &mag, sizeof bits);
  const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;  // 2^e2 <= mag < 2^(e2+1)
  int e10 = (e2 * 78913) >> 18;  // floor(e2 × log10 2): floor(log10 mag) is e10 or e10 + 1
  if (mag >= kDecades[e10 + 5]) ++e10;
  const double x = mag * kPow10[14 - e10];
  const uint64_t t = static_cast<uint64_t>(x);
  // x against the midpoint, exact (t < 2^50); compared, not subtracted, so that no fused
  // multiply-add can stand in for the rounded product.
  const double half = static_cast<double>(t) + 0.5;
  if (x == half) return false;
  const uint64_t r = t + (x > half ? 1 : 0);
  if (r >= 1000000000000000ull) return false;
  r15 = r;
  exp10 = e10;
  return true;
}


// The eight decimal digits of v < 10^8 as the bytes of a word, the first digit in the lowest
// byte, each as its value 0…9: two four-digit halves, each split into two pairs, each pair into
// two digits, all lanes at once (the divisions by 100 and 10 are multiplications that are exact
// for these ranges).
uint64_t EightDigits(uint32_t v) {
  const uint64_t merged = (v / 10000) | (static_cast<uint64_t>(v % 10000) << 32);
  const uint64_t hundreds = ((merged * 10486) >> 20) & ((uint64_t{0x7F} << 32) | 0x7F);
  const uint64_t pairs = (hundreds | ((merged - 100 * hundreds) << 16));
  uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  tens |= (pairs - 10 * tens) << 8;
  return tens;
}

// The 16 bytes of lo and hi (the lowest byte of lo first) as 16 units at out: UTF-16 units, or
// the bytes themselves.
void Put16(char16_t* out, uint64_t lo, uint64_t hi) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
#else
  for (int k = 0; k < 8; ++k) {
    out[k] = static_cast<char16_t>((lo >> (8 * k)) & 0xFF);
    out[8 + k] = static_cast<char16_t>((hi >> (8 * k)) & 0xFF);
  }
#endif
}
void Put16(char* out, uint64_t lo, uint64_t hi) {
  std::memcpy(out, &lo, 8);
  std::memcpy(out + 8, &hi, 8);
}

int BytesUsed(uint64_t w) { return static_cast<int>((std::bit_width(w) + 7) / 8); }

void AppendAscii(std::u16string& out, const char* first, const char* last) {
  char16_t wide[32];
  std::size_t n = 0;
  for (const char* p = first; p != last && n < 32; ++p) wide[n++] = static_cast<char16_t>(*p);
  out.append(wide, n);
}

// The text of d1.d2…d15 × 10^exp10 (digits15 holding d1…d15, trailing zeros allowed) in the
// general form. This runs for every number of a result that can hold millions of them: the
// digits stay in registers, are written in full and the text is cut to its length, with no
// loop or branch that depends on them.
template <class Ch>
[[gnu::always_inline]] inline std::size_t LayOut(Ch* out, bool neg, uint64_t r15, int exp10) {
  // Byte k of the 128-bit digits is d(k+1); byte 15 is zero.
  const Uint128 digits =
      (static_cast<Uint128>(EightDigits(static_cast<uint32_t>(r15 % 100000000u))) << 56) |
      (EightDigits(static_cast<uint32_t>(r15 / 100000000u)) >> 8);
  const uint64_t dhi = static_cast<uint64_t>(digits >> 64);
  // The significant digits, trailing zeros not counted.
  const int n = dhi != 0 ? 8 + BytesUsed(dhi) : BytesUsed(static_cast<uint64_t>(digits));
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  const Uint128 text = digits | (static_cast<Uint128>(kZeros) << 64) | kZeros;  // as '0'…'9'

  Ch* p = out;
  if (neg) *p++ = Ch('-');
  const int E = exp10 + 1;  // mag = 0.d1…d15 × 10^E
  if (E >= 1 && E <= 15) {
    // All digits, then from the point on the digits after the first E once more; cut after the
    // last significant digit, or before the point when there is no fraction.
    Put16(p, static_cast<uint64_t>(text), static_cast<uint64_t>(text >> 64));
    const Uint128 rest = text >> (8 * E);
    Put16(p + E + 1, static_cast<uint64_t>(rest), static_cast<uint64_t>(rest >> 64));
    p[E] = Ch('.');
    return static_cast<std::size_t>(p - out) + static_cast<std::size_t>(n > E ? n + 1 : E);
  }
  if (E >= -3 && E <= 0) {
    constexpr uint64_t kPointZeros = 0x303030303030'2E30ull;  // "0.000000"
    Put16(p, kPointZeros, kZeros);
    Ch* d = p + 2 - E;
    Put16(d, static_cast<uint64_t>(text), static_cast<uint64_t>(text >> 64));
    return static_cast<std::size_t>(d - out) + static_cast<std::size_t>(n);
  }
  const auto digit = [&](int k) { return static_cast<Ch>((text >> (8 * k)) & 0xFF); };
  *p++ = digit(0);
  if (n > 1) {
    *p++ = Ch('.');
    for (int k = 1; k < n; ++k) *p++ = digit(k);
  }
  *p++ = Ch('E');
  int x = E - 1;
  if (x < 0) {
    *p++ = Ch('-');
    x = -x;
  }
  Ch ex[4];
  int en = 0;
  do {
    ex[en++] = static_cast<Ch>('0' + x % 10);
    x /= 10;
  } while (x != 0);
  while (en > 0) *p++ = ex[--en];
  return static_cast<std::size_t>(p - out);
}

}  // namespace

void AppendIntText(std::u16string& out, int32_t v) {
  std::array<char, 16> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  AppendAscii(out, buf.data(), r.ptr);
}

std::u16string IntToText(int32_t v) {
  std::u16string s;
  AppendIntText(s, v);
  return s;
}

namespace {

template <class Ch>
std::size_t WriteFloat(Ch* out, double v) {
  const auto put = [out](const char* text, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<Ch>(text[k]);
    return n;
  };
  if (std::isnan(v)) return put("NAN", 3);
  if (std::isinf(v)) return v < 0 ? put("-INF", 4) : put("INF", 3);
  if (v == 0.0) return put("0", 1);

  const bool neg = v < 0;
  const double mag = std::fabs(v);
  uint64_t r15 = 0;
  int exp10 = 0;  // mag = d1.d2…d15 × 10^exp10
  if (!FastRound15(mag, r15, exp10) && !Round15(mag, r15, exp10)) {
    GeneralRound15(mag, r15, exp10);
  }
  return LayOut(out, neg, r15, exp10);
}

}  // namespace

std::size_t WriteFloatText(char16_t* out, double v) { return WriteFloat(out, v); }
std::size_t WriteFloatText(char* out, double v) { return WriteFloat(out, v); }

std::size_t WriteDecimalText(char16_t* out, bool negative, uint64_t digits15, int exp10) {
  return LayOut(out, negative, digits15, exp10);
}

// Fewer digits are for people, not files, and never run in a loop over a drawing: the same
// rule with the general path's first step.
std::size_t WriteFloatText(char16_t* out, double v, int digits) {
  if (digits >= kFileDigits || v == 0.0 || !std::isfinite(v)) return WriteFloatText(out, v);
  uint64_t r18 = 0;
  int exp10 = 0;
  Digits18(std::fabs(v), r18, exp10);
  const uint64_t r = RoundDigits(r18, exp10, std::max(digits, 1));
  return LayOut(out, v < 0, r, exp10);
}

void AppendFloatText(std::u16string& out, double v) {
  char16_t buf[kFloatTextMax];
  out.append(buf, WriteFloatText(buf, v));
}

std::u16string FloatToText(double v, int digits) {
  char16_t buf[kFloatTextMax];
  return std::u16string(buf, WriteFloatText(buf, v, digits));
}
