#include "util/MyFunc.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/files.h"

namespace {

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::array<char, 200> kTwoDigits = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// Eight decimal digits of v < 10^8, with leading zeros.
void Put8Digits(char* p, uint32_t v) {
  for (int i = 3; i >= 0; --i) {
    const uint32_t q = v / 100;
    std::memcpy(p + 2 * i, kTwoDigits.data() + 2 * (v - q * 100), 2);
    v = q;
  }
}

// The 15 significant digits of a number the common way: most numbers written are numbers that
// were read, so they have at most 15 digits. N = mag × 10^k rounded is the candidate; when N
// divided by 10^k (one correctly rounded operation of two exact doubles) gives mag back, N's
// digits read back as mag, and a decimal of at most 15 digits that reads back as a normal
// double is that double's rounding to 15 digits (it lies within half a unit of the 17th digit,
// far less than half a unit of the 15th). Otherwise false: the caller takes the exact path.
bool FastDigits(double mag, std::array<char, 20>& dig, int& n, int& exp10) {
  if (!(mag >= 1e-8 && mag < 1e15)) return false;
  // e10: about the exponent of the first digit, from the binary exponent (floor of
  // e2 × log10 2); being one off costs nothing but a digit.
  uint64_t bits = 0;
  std::memcpy(&bits, &mag, sizeof bits);
  const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  int e10 = (e2 * 78913) >> 18;
  if (e10 < -8) e10 = -8;
  const int k = 14 - e10;  // 0 … 22
  const double scaled = mag * kPow10[k];
  if (!(scaled < 9007199254740992.0)) return false;
  // scaled is below 2^53 and positive: adding one half and truncating rounds it.
  const uint64_t N = static_cast<uint64_t>(scaled + 0.5);
  if (N == 0 || static_cast<double>(N) / kPow10[k] != mag) return false;
  // N < 2^53 < 10^16: sixteen digits with leading zeros, two at a time.
  char tmp[16];
  Put8Digits(tmp, static_cast<uint32_t>(N / 100000000u));
  Put8Digits(tmp + 8, static_cast<uint32_t>(N % 100000000u));
  int lead = 0;
  while (tmp[lead] == '0') ++lead;
  int end = 16;  // trailing zeros of N are not significant
  while (tmp[end - 1] == '0') --end;
  n = end - lead;
  if (n > 15) return false;
  std::memcpy(dig.data(), tmp + lead, static_cast<std::size_t>(n));
  exp10 = 16 - lead - 1 - k;
  return true;
}

void AppendAscii(std::u16string& out, const char* first, const char* last) {
  for (const char* p = first; p != last; ++p) out.push_back(static_cast<char16_t>(*p));
}

}  // namespace

int32_t TextToInt(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    neg = s[i] == u'-';
    ++i;
  }
  if (i >= s.size()) return 0;

  size_t hexStart = 0;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    hexStart = i + 1;
  } else if (s[i] == u'0' && i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hexStart = i + 2;
  }

  if (hexStart != 0) {
    if (hexStart >= s.size()) return 0;
    uint64_t v = 0;
    for (size_t k = hexStart; k < s.size(); ++k) {
      const int d = HexDigit(s[k]);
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
    if (!IsDigit(s[k])) return 0;
    v = v * 10 + (s[k] - u'0');
    if (v > 2147483648LL) return 0;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return 0;
  return static_cast<int32_t>(v);
}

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

double TextToFloat(std::u16string_view s) {
  // Check the grammar ourselves while gathering the digits. Most numbers of a hand-over file
  // have at most 15 digits and a small exponent: those are exact as one multiplication or
  // division of two exactly representable doubles, which IEEE arithmetic rounds correctly.
  // Everything else goes to from_chars, which also rounds correctly and ignores the locale.
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  const size_t start = i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    neg = s[i] == u'-';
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
    for (; i < n && IsDigit(s[i]); ++i) {
      const auto d = static_cast<uint64_t>(s[i] - u'0');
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
  if (i < n && s[i] == u'.') {
    ++i;
    mantissaDigits += gather(true);
  }
  if (mantissaDigits == 0) return 0.0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
      eneg = s[i] == u'-';
      ++i;
    }
    size_t expDigits = 0;
    int64_t e = 0;
    while (i < s.size() && IsDigit(s[i])) {
      if (e < 100000) e = e * 10 + (s[i] - u'0');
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
  if (s[first] == u'+') ++first;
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

void AppendFloatText(std::u16string& out, double v) {
  if (std::isnan(v)) {
    out += u"NAN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? u"-INF" : u"INF";
    return;
  }
  if (v == 0.0) {
    out.push_back(u'0');
    return;
  }

  // The text is built in a small buffer and appended at once: this runs for every number of
  // a result that can hold millions of them.
  char16_t res[40];
  std::size_t rn = 0;
  if (v < 0) res[rn++] = u'-';
  const double mag = std::fabs(v);
  std::array<char, 48> buf{};

  std::array<char, 20> dig{};
  int n = 0;       // significant digits in dig
  int exp10 = 0;   // mag = d1.d2…dn × 10^exp10
  if (!FastDigits(mag, dig, n, exp10)) {
    // General path. 18 significant digits, correctly rounded: "d.ddddddddddddddddde±x", then
    // rounded to 15 with a 16th digit of 5 or more rounding up.
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), mag,
                                 std::chars_format::scientific, 17);
    dig[0] = buf[0];
    for (std::size_t k = 1; k < 18; ++k) dig[k] = buf[k + 1];
    {
      const char* e = buf.data() + 20;  // after "d.", 17 digits and 'e'
      const bool eneg = *e == '-';
      ++e;
      for (; e < r.ptr; ++e) exp10 = exp10 * 10 + (*e - '0');
      if (eneg) exp10 = -exp10;
    }
    n = 15;
    if (dig[15] >= '5') {
      int k = 14;
      while (k >= 0 && dig[static_cast<size_t>(k)] == '9') {
        dig[static_cast<size_t>(k)] = '0';
        --k;
      }
      if (k >= 0) {
        ++dig[static_cast<size_t>(k)];
      } else {
        dig[0] = '1';
        ++exp10;
      }
    }
    while (n > 1 && dig[static_cast<size_t>(n - 1)] == '0') --n;
  }

  const int E = exp10 + 1;  // mag = 0.d1…dn × 10^E
  const auto digit = [&](int k) { return static_cast<char16_t>(dig[static_cast<size_t>(k)]); };
  if (E >= -3 && E <= 15) {
    if (E <= 0) {
      res[rn++] = u'0';
      res[rn++] = u'.';
      for (int k = 0; k < -E; ++k) res[rn++] = u'0';
      for (int k = 0; k < n; ++k) res[rn++] = digit(k);
    } else {
      for (int k = 0; k < E; ++k) res[rn++] = k < n ? digit(k) : u'0';
      if (n > E) {
        res[rn++] = u'.';
        for (int k = E; k < n; ++k) res[rn++] = digit(k);
      }
    }
  } else {
    res[rn++] = digit(0);
    if (n > 1) {
      res[rn++] = u'.';
      for (int k = 1; k < n; ++k) res[rn++] = digit(k);
    }
    res[rn++] = u'E';
    int x = E - 1;
    if (x < 0) {
      res[rn++] = u'-';
      x = -x;
    }
    char16_t ex[4];
    int en = 0;
    do {
      ex[en++] = static_cast<char16_t>(u'0' + x % 10);
      x /= 10;
    } while (x != 0);
    while (en > 0) res[rn++] = ex[--en];
  }
  out.append(res, rn);
}

std::u16string FloatToText(double v) {
  std::u16string s;
  AppendFloatText(s, v);
  return s;
}

double PointDist(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

int32_t TextLen(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

std::u16string TextChar(std::u16string_view s, int32_t pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= s.size()) return {};
  return std::u16string(1, s[static_cast<size_t>(pos)]);
}

int32_t TextPos(std::u16string_view sub, std::u16string_view s) {
  if (sub.empty() || s.empty()) return -1;
  const size_t p = s.find(sub);
  return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

std::u16string TextFrom(std::u16string_view s, int32_t pos) {
  if (pos <= 0) return std::u16string(s);
  if (static_cast<size_t>(pos) >= s.size()) return {};
  return std::u16string(s.substr(static_cast<size_t>(pos)));
}

std::u16string TextMid(std::u16string_view s, int32_t pos, int32_t count) {
  if (pos < 0) pos = 0;
  if (count <= 0 || static_cast<size_t>(pos) >= s.size()) return {};
  return std::u16string(s.substr(static_cast<size_t>(pos), static_cast<size_t>(count)));
}

std::u16string StripBlanks(std::u16string_view s) {
  std::u16string r;
  r.reserve(s.size());
  for (const char16_t c : s) {
    if (c == u' ' || c == u'\u3000' || c < 0x20) continue;
    r.push_back(c);
  }
  return r;
}

bool IsHalfWidth(std::u16string_view s) {
  // Compared as a whole text against the two ranges, as a string comparison would.
  return (s >= u" " && s <= u"~") || (s >= u"\uFF61" && s <= u"\uFF9F");
}

int32_t SurrogateKind(std::u16string_view s) {
  if (s.empty()) return 0;
  const char16_t c = s[0];
  if (c >= 0xD800 && c <= 0xDBFF) return 1;
  if (c >= 0xDC00 && c <= 0xDFFF) return 2;
  return 0;
}

int32_t RGBValue(int32_t r, int32_t g, int32_t b) {
  // Wrap like 32-bit arithmetic instead of overflowing for components outside 0..255.
  const uint32_t v = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                     static_cast<uint32_t>(b) * 65536u;
  return static_cast<int32_t>(v);
}

bool FileFound(const std::u16string& name) { return !name.empty() && platform::FileExists(name); }

bool FileRemove(const std::u16string& name) { return !name.empty() && platform::RemoveFile(name); }

bool EscPressed() { return platform::EscapeDown(); }
