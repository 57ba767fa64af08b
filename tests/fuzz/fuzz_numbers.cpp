// libFuzzer target: the number format. Any bytes as a double, an integer and a text; each
// conversion is checked against an independent reading of the same rule (the C library's
// correctly rounded conversions) and against its own round trip.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/NumberText.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "number format: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::string Ascii(std::u16string_view s) {
  std::string r;
  for (const char16_t c : s) r.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return r;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The digits d1…dn and exponent E (value = 0.d1…dn × 10^E) that the 15-digit form must show:
// 18 significant digits correctly rounded, then rounded to 15 with a 16th digit of 5 or more
// rounding up, trailing zeros dropped.
void Expected15(double mag, std::string& digits, int& E) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", mag);  // d.ddddddddddddddddde±x: 18 digits
  std::string d;
  d.push_back(buf[0]);
  d.append(buf + 2, 17);
  int x = std::atoi(std::strchr(buf, 'e') + 1);
  std::string r = d.substr(0, 15);
  if (d[15] >= '5') {
    int k = 14;
    while (k >= 0 && r[static_cast<std::size_t>(k)] == '9') r[static_cast<std::size_t>(k--)] = '0';
    if (k >= 0) {
      ++r[static_cast<std::size_t>(k)];
    } else {
      r.insert(r.begin(), '1');
      r.pop_back();
      ++x;
    }
  }
  while (r.size() > 1 && r.back() == '0') r.pop_back();
  digits = r;
  E = x + 1;
}

// Reads back the digits and exponent of a text in the fixed or scientific form, and checks
// that the form is the one the exponent calls for.
void Shown(const std::string& t, std::string& digits, int& E) {
  std::size_t i = t[0] == '-' ? 1 : 0;
  const std::size_t e = t.find('E');
  const std::string mant = t.substr(i, e == std::string::npos ? std::string::npos : e - i);
  std::string all;
  int pointAt = -1;
  for (const char c : mant) {
    if (c == '.') {
      pointAt = static_cast<int>(all.size());
    } else if (IsDigit(c)) {
      all.push_back(c);
    } else {
      Fail("FloatToText: unexpected character", t);
    }
  }
  if (pointAt < 0) pointAt = static_cast<int>(all.size());
  std::size_t lead = 0;
  while (lead < all.size() && all[lead] == '0') ++lead;
  digits = all.substr(lead);
  E = pointAt - static_cast<int>(lead);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (e != std::string::npos) {
    if (mant.size() > 1 && mant[1] != '.') Fail("FloatToText: scientific form", t);
    E += std::atoi(t.c_str() + e + 1);
    if (E >= -3 && E <= 15) Fail("FloatToText: scientific form for a fixed-form value", t);
  } else if (E < -3 || E > 15) {
    Fail("FloatToText: fixed form for a scientific-form value", t);
  }
  if (!mant.empty() && mant.back() == '.') Fail("FloatToText: trailing point", t);
}

void CheckFloatToText(double v) {
  if (!std::isfinite(v)) return;
  const std::u16string text = FloatToText(v);
  const std::string t = Ascii(text);
  if (v == 0.0) {
    if (t != "0") Fail("FloatToText of zero", t);
    return;
  }
  if ((t[0] == '-') != (v < 0)) Fail("FloatToText: sign", t);
  std::string want, got;
  int wantE = 0, gotE = 0;
  Expected15(std::fabs(v), want, wantE);
  Shown(t, got, gotE);
  if (want != got || wantE != gotE) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    Fail("FloatToText digits", std::string(buf) + " gave " + t + ", want " + want + " E" +
                                   std::to_string(wantE));
  }
  // The text reads back to the value its digits say, and writing that again changes nothing
  // (unless the rounding carried the text beyond the largest double).
  const double back = TextToFloat(text);
  const double ref = std::strtod(t.c_str(), nullptr);
  if (std::isfinite(ref)) {
    if (back != ref) Fail("TextToFloat of FloatToText", t);
    if (FloatToText(back) != text) Fail("FloatToText round trip", t);
  } else if (back != 0.0) {
    Fail("TextToFloat beyond the double range", t);
  }
}

// The strict decimal grammar: blanks, a sign, digits with at most one point (at least one
// digit), an optional exponent with a sign and at least one digit, nothing after.
bool StrictDecimal(const std::string& s, std::size_t& first) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  first = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t ed = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++ed;
    if (ed == 0) return false;
  }
  return i == s.size();
}

void CheckTextToFloat(std::u16string_view text, const std::string& s, bool ascii) {
  const double got = TextToFloat(text);
  std::size_t first = 0;
  if (!ascii || !StrictDecimal(s, first)) {
    if (got != 0.0) Fail("TextToFloat of a malformed text", s);
    return;
  }
  errno = 0;
  const double ref = std::strtod(s.c_str() + first, nullptr);
  // Beyond the range of a double the text reads as 0, like a malformed one; a value that
  // underflows to zero reads as zero either way.
  if (!std::isfinite(ref)) {
    if (got != 0.0) Fail("TextToFloat beyond the double range", s);
    return;
  }
  if (got != ref && !(ref != 0.0 && std::fabs(ref) < 2.2250738585072014e-308 && got == 0.0))
    Fail("TextToFloat", s);
  if (got != 0.0 && std::signbit(got) != std::signbit(ref)) Fail("TextToFloat sign", s);
  CheckFloatToText(got);
}

void CheckTextToInt(std::u16string_view text, const std::string& s, bool ascii) {
  const int32_t got = TextToInt(text);
  int64_t want = 0;
  if (ascii) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    std::size_t hex = 0;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
      hex = i + 1;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      hex = i + 2;
    }
    const std::size_t from = hex != 0 ? hex : i;
    bool ok = from < s.size();
    for (std::size_t k = from; ok && k < s.size(); ++k) ok = hex != 0 ? IsHex(s[k]) : IsDigit(s[k]);
    if (ok) {
      // Significant digits only, so that leading zeros cannot overflow the reference.
      std::size_t k = from;
      while (k + 1 < s.size() && s[k] == '0') ++k;
      const std::string digits = s.substr(k);
      const bool fits = digits.size() <= (hex != 0 ? 8u : 10u);
      if (fits) {
        const uint64_t v = std::strtoull(digits.c_str(), nullptr, hex != 0 ? 16 : 10);
        if (hex != 0) {
          const uint32_t bits = neg ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
          want = static_cast<int32_t>(bits);
        } else {
          const int64_t sv = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
          want = (sv >= INT32_MIN && sv <= INT32_MAX) ? sv : 0;
        }
      }
    }
  }
  if (got != want) Fail("TextToInt", s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");  // the reference conversions take "." as the point
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8) {
    double v = 0.0;
    std::memcpy(&v, data, sizeof v);
    CheckFloatToText(v);
  }
  if (size >= 4) {
    int32_t i = 0;
    std::memcpy(&i, data, sizeof i);
    if (TextToInt(IntToText(i)) != i) Fail("TextToInt of IntToText", std::to_string(i));
  }
  // The bytes as a text, one code unit each; a byte above 0x7F stands for a character beyond
  // ASCII (a full-width digit, say), which no number may contain.
  std::u16string text;
  std::string s;
  bool ascii = true;
  for (std::size_t k = 0; k < size; ++k) {
    const unsigned char b = data[k];
    if (b < 0x80) {
      text.push_back(static_cast<char16_t>(b));
      s.push_back(static_cast<char>(b));
    } else {
      text.push_back(static_cast<char16_t>(0xFF10 + (b & 0x0F)));  // U+FF10…: full-width digits
      s.push_back('?');
      ascii = false;
    }
  }
  if (std::memchr(s.data(), '\0', s.size()) != nullptr) ascii = false;
  CheckTextToFloat(text, s, ascii);
  CheckTextToInt(text, s, ascii);
  return 0;
}
