#include "tool/ValueText.h"

#include <cstddef>
#include <cstdint>

#include "util/NumberText.h"

namespace {

bool Blank(char16_t c) { return c == u' ' || c == u'\u3000' || c == u'\u00A0' || c == u'\t'; }

char16_t HalfWidth(char16_t c) {
  if (c >= u'\uFF10' && c <= u'\uFF19') return static_cast<char16_t>(u'0' + (c - u'\uFF10'));
  switch (c) {
    case u'\uFF0B': return u'+';
    case u'\uFF0D':
    case u'\u2212': return u'-';
    case u'\uFF0E': return u'.';
    case u'\uFF25': return u'E';
    case u'\uFF45': return u'e';
    default: return c;
  }
}

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The form TextToFloat reads (without leading blanks, which are gone): a sign, digits with at
// most one point among them and at least one digit, an exponent of at least one digit. Sets
// whether a digit of the mantissa is not 0, and the power of ten of its first such digit, plus
// the exponent (capped: only its sign matters beyond the range of a double).
bool WellFormed(std::u16string_view s, bool& nonZero, int64_t& magnitude) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  int64_t intDigits = 0;  // digits before the point, from the first that is not 0
  int64_t leadingFractionZeros = 0;
  std::size_t digits = 0;
  nonZero = false;
  for (; i < s.size() && Digit(s[i]); ++i, ++digits) {
    if (s[i] != u'0') nonZero = true;
    if (nonZero) ++intDigits;
  }
  if (i < s.size() && s[i] == u'.') {
    for (++i; i < s.size() && Digit(s[i]); ++i, ++digits) {
      if (!nonZero && s[i] == u'0') ++leadingFractionZeros;
      if (s[i] != u'0') nonZero = true;
    }
  }
  if (digits == 0) return false;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    std::size_t expDigits = 0;
    for (; i < s.size() && Digit(s[i]); ++i, ++expDigits)
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - u'0');
    if (expDigits == 0) return false;
    if (negative) exponent = -exponent;
  }
  if (i != s.size()) return false;
  magnitude = (intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1)) + exponent;
  return true;
}

}  // namespace

std::u16string NormalizedValueText(std::u16string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && Blank(text[first])) ++first;
  while (last > first && Blank(text[last - 1])) --last;
  std::u16string out;
  out.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) out += HalfWidth(text[i]);
  return out;
}

TValueRead ReadValueText(std::u16string_view text) {
  const std::u16string s = NormalizedValueText(text);
  if (s.empty()) return {TValueState::Empty, 0.0};
  bool nonZero = false;
  int64_t magnitude = 0;
  if (!WellFormed(s, nonZero, magnitude)) return {TValueState::NotANumber, 0.0};
  const double v = TextToFloat(s);
  // A number so large that no double holds it reads 0 in the files; here it is refused for what
  // it is. One so small reads 0, which it nearly is.
  if (v == 0.0 && nonZero && magnitude > 0) return {TValueState::TooLarge, 0.0};
  return {TValueState::Number, v};
}
