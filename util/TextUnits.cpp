// Slicing, searching and classifying texts by their UTF-16 code units.
#include "util/TextUnits.h"

// These stateless helpers work on single UTF-16 code units, so a cut can split a surrogate pair;
// SurrogateKind tells which half a text begins with. Out-of-range positions are clamped or give an
// empty text.
int32_t TextLen(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

std::u16string TextChar(std::u16string_view s, int32_t pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= s.size()) return {};
  return std::u16string(1, s[static_cast<size_t>(pos)]);
}

int32_t TextPos(std::u16string_view sub, std::u16string_view s) {
  // Without this test, find would report an empty sub at 0.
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
  // A negative start moves to 0 without shortening count: pos -2, count 3 yields the first three
  // units.
  if (pos < 0) pos = 0;
  if (count <= 0 || static_cast<size_t>(pos) >= s.size()) return {};
  return std::u16string(s.substr(static_cast<size_t>(pos), static_cast<size_t>(count)));
}

std::u16string StripBlanks(std::u16string_view s) {
  std::u16string r;
  r.reserve(s.size());
  for (const char16_t c : s) {
    // Drops matches anywhere, not just at the ends; tabs and line breaks fall below 0x20.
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
