#include "util/MyFunc.h"

#include <array>
#include <charconv>
#include <cmath>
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
  // Check the grammar ourselves and hand a plain ASCII copy to from_chars, which rounds
  // correctly and ignores the locale.
  std::array<char, 64> small{};
  std::string large;
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  size_t mantissaDigits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      ++mantissaDigits;
    } else if (s[i] == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return 0.0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      ++i;
      ++expDigits;
    }
    if (expDigits == 0) return 0.0;
  }
  if (i != s.size()) return 0.0;

  // from_chars takes no leading "+"; every unit left is ASCII now.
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

  const double mag = std::fabs(v);
  std::array<char, 40> buf{};
  std::array<char, 18> dig{};
  int n = 15;
  int exp10 = 0;  // value = d.ddd × 10^exp10
  // Reads the exponent after the 'e' of to_chars' scientific form.
  const auto readExponent = [](const char* e, const char* end) {
    const bool eneg = *e == '-';
    ++e;
    int x = 0;
    for (; e < end; ++e) x = x * 10 + (*e - '0');
    return eneg ? -x : x;
  };

  // Fast path: when the shortest text that reads back as v has at most 15 digits, those are
  // the digits: a normal double lies within half a unit of its 17th digit of that text, far
  // less than the half unit of the 15th digit that could change the rounding. Subnormals have
  // too few bits for this, so they take the exact path.
  bool done = false;
  if (mag >= std::numeric_limits<double>::min()) {
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), mag,
                                 std::chars_format::scientific);
    const char* p = buf.data();
    int count = 0;
    for (; p < r.ptr && *p != 'e'; ++p) {
      if (*p != '.') dig[static_cast<size_t>(count++)] = *p;
      if (count > 15) break;
    }
    if (count <= 15) {
      n = count;
      exp10 = readExponent(p + 1, r.ptr);
      done = true;
    }
  }

  if (!done) {
    // 18 significant digits, correctly rounded: "d.ddddddddddddddddde±x".
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), mag,
                                 std::chars_format::scientific, 17);
    dig[0] = buf[0];
    for (int k = 1; k < 18; ++k) dig[static_cast<size_t>(k)] = buf[static_cast<size_t>(k) + 1];
    exp10 = readExponent(buf.data() + 20, r.ptr);  // after "d.", 17 digits and 'e'
  }

  // Round the 18 digits to 15; a 16th digit of 5 or more rounds up.
  if (!done && dig[15] >= '5') {
    int k = 14;
    while (k >= 0 && dig[static_cast<size_t>(k)] == '9') {
      dig[static_cast<size_t>(k)] = '0';
      --k;
    }
    if (k >= 0) {
      ++dig[static_cast<size_t>(k)];
    } else {
      dig[0] = '1';
      for (int j = 1; j < 15; ++j) dig[static_cast<size_t>(j)] = '0';
      ++exp10;
    }
  }
  while (n > 1 && dig[static_cast<size_t>(n - 1)] == '0') --n;

  const int E = exp10 + 1;  // value = 0.d1…dn × 10^E
  if (v < 0) out.push_back(u'-');
  auto digit = [&](int k) { return static_cast<char16_t>(dig[static_cast<size_t>(k)]); };
  if (E >= -3 && E <= 15) {
    if (E <= 0) {
      out += u"0.";
      out.append(static_cast<size_t>(-E), u'0');
      for (int k = 0; k < n; ++k) out.push_back(digit(k));
    } else {
      for (int k = 0; k < E; ++k) out.push_back(k < n ? digit(k) : u'0');
      if (n > E) {
        out.push_back(u'.');
        for (int k = E; k < n; ++k) out.push_back(digit(k));
      }
    }
  } else {
    out.push_back(digit(0));
    if (n > 1) {
      out.push_back(u'.');
      for (int k = 1; k < n; ++k) out.push_back(digit(k));
    }
    out.push_back(u'E');
    AppendIntText(out, E - 1);
  }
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

bool FileFound(const std::u16string& name) { return !name.empty() && platform::FileExists(name); }

bool FileRemove(const std::u16string& name) { return !name.empty() && platform::RemoveFile(name); }

bool EscPressed() { return platform::EscapeDown(); }

int32_t RGBValue(int32_t r, int32_t g, int32_t b) {
  // Wrap like 32-bit arithmetic instead of overflowing for components outside 0..255.
  const uint32_t v = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                     static_cast<uint32_t>(b) * 65536u;
  return static_cast<int32_t>(v);
}
