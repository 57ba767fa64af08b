/*
 * Tells which entity record a split line is from its first word and its word count. The records
 * sit in one constant table whose shape is checked while compiling; two indexes are built from it,
 * also while compiling: one from the two bytes of a keyword to its range of records, one from a
 * text code to its keyword. A lookup goes through the keyword index and then tries only the
 * records of that range. Nothing here changes at run time, so several threads may look up at once
 * without a lock.
 */
#include "exchange/JwwRecords.h"

#include <array>

namespace jww {

namespace {

constexpr uint16_t kAny = UINT16_MAX;
constexpr uint16_t kNone = 0;

// Records of one keyword stand together; the first is the line of four numbers.
constexpr Record kRecords[] = {
    {u"", 4, 4, kEntLine, WordBits({0, 1, 2, 3}), kNone, kNone, -1},
    {u"ci", 4, 4, kEntCirc, WordBits({1, 2, 3}), kNone, kNone, -1},
    {u"ci", 8, kAny, kEntArc, WordBits({1, 2, 3, 4, 5, 6, 7}), kNone, kNone, -1},
    {u"ch", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 0},
    {u"cv", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 1},
    {u"cs", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 2},
    {u"cr", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 3},
    {u"co", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 4},
    {u"cp", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 5},
    {u"ct", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 6},
    {u"ck", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 7},
    {u"cz", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 8},
    {u"c2", 6, kAny, kEntText, WordBits({1, 2, 3, 4}), kNone, WordBits({5}), 9},
    {u"pt", 3, 3, kEntPnt, WordBits({1, 2}), kNone, kNone, -1},
    {u"pt", 6, kAny, kEntMark, WordBits({1, 2, 3, 4}), WordBits({5}), kNone, -1},
    {u"BL", 4, kAny, kEntBlk, WordBits({1, 2}), kNone, WordBits({3}), -1},
    {u"sl", 5, 5, kEntSld2, WordBits({1, 2, 3, 4}), kNone, kNone, -1},
    // Three corners read the fourth as 0, 0 (words past the count read as 0).
    {u"sl", 7, 7, kEntSld3, WordBits({1, 2, 3, 4, 5, 6, 7, 8}), kNone, kNone, -1},
    {u"sl", 9, kAny, kEntSld4, WordBits({1, 2, 3, 4, 5, 6, 7, 8}), kNone, kNone, -1},
    {u"sc", 9, kAny, kEntSldC, WordBits({1, 2, 3, 4, 5, 6, 7}), WordBits({8}), kNone, -1},
    {u"se", 9, kAny, kEntSldE, WordBits({1, 2, 3, 4, 5, 6, 7}), WordBits({8}), kNone, -1},
    {u"so", 9, kAny, kEntSldO, WordBits({1, 2, 3, 4, 5, 6, 7, 8}), kNone, kNone, -1},
    {u"sg", 9, kAny, kEntSldG, WordBits({1, 2, 3, 4, 5, 6, 7, 8}), kNone, kNone, -1},
};
constexpr std::size_t kCount = sizeof kRecords / sizeof kRecords[0];

constexpr bool SameKey(const Record& a, const Record& b) {
  return a.key[0] == b.key[0] && a.key[1] == b.key[1];
}

constexpr bool TableHolds() {
  for (std::size_t i = 0; i < kCount; ++i) {
    const Record& r = kRecords[i];
    // Every word a record reads is kept for a line read ahead, and read one way only.
    if ((r.numbers | r.integers | r.texts) >> kRecordWords != 0) return false;
    if ((r.numbers & r.integers) != 0 || (r.numbers & r.texts) != 0 ||
        (r.integers & r.texts) != 0)
      return false;
    // The two key bytes index kByKey, which has 128 by 128 entries, so a byte from 0x80 up would
    // land in another keyword's entry or past the end. Record 0 is exempt because its key is
    // empty.
    if (i > 0 && (r.key[0] >= 0x80 || r.key[1] >= 0x80 || r.key[0] == 0 || r.key[2] != 0))
      return false;
    // A keyword's records stand together, so that one range holds them.
    for (std::size_t j = i + 2; j < kCount; ++j)
      if (SameKey(kRecords[j], r) && !SameKey(kRecords[j - 1], r)) return false;
  }
  // LineRecord and FindRecord take record 0 for the line of four numbers without looking, so its
  // place is fixed here.
  return SameKey(kRecords[0], Record{}) && kRecords[0].kind == kEntLine;
}
static_assert(TableHolds());

// For the two bytes of a keyword, the range of its records in kRecords (empty: no keyword).
struct Range {
  // An end of 0 can mean "no keyword" because record 0 is never entered: a real range ends at 2 or
  // more.
  uint8_t first = 0, end = 0;
};
constexpr std::array<Range, 128 * 128> kByKey = [] {
  std::array<Range, 128 * 128> t{};
  for (std::size_t i = 1; i < kCount; ++i) {
    Range& r = t[kRecords[i].key[0] * 128u + kRecords[i].key[1]];
    // The first record of a keyword sets first, each later one only moves end: "sl" stands at 16,
    // 17 and 18 and gets first 16, end 19.
    if (r.end == 0) r.first = static_cast<uint8_t>(i);
    r.end = static_cast<uint8_t>(i + 1);
  }
  return t;
}();

constexpr std::array<const char16_t*, 10> kTextKeys = [] {
  std::array<const char16_t*, 10> t{};
  for (const Record& r : kRecords)
    if (r.textCode >= 0) t[static_cast<std::size_t>(r.textCode)] = r.key;
  return t;
}();

Range KeyRange(std::string_view w) {
  if (w.size() != 2) return {};
  // Where char is signed, a byte above 127 would be negative and pass the test below.
  const auto a = static_cast<unsigned char>(w[0]);
  const auto b = static_cast<unsigned char>(w[1]);
  if (a >= 128 || b >= 128) return {};
  return kByKey[a * 128u + b];
}

}  // namespace

const Record& LineRecord() { return kRecords[0]; }

const Record* FindRecord(std::string_view w0, std::size_t n) {
  const Range r = KeyRange(w0);
  if (r.end == 0) return nullptr;
  for (std::size_t i = r.first; i < r.end; ++i)
    if (n >= kRecords[i].minWords && n <= kRecords[i].maxWords) return &kRecords[i];
  // "pt" with 4 words fits neither 3 nor 6 and more, so it is a line of four numbers; "sl" with 6
  // words is no record.
  return n == 4 ? &kRecords[0] : nullptr;
}

bool IsEntityKeyword(std::string_view w) { return KeyRange(w).end != 0; }

std::span<const Record> RecordsOf(std::string_view w) {
  const Range r = KeyRange(w);
  return {kRecords + r.first, static_cast<std::size_t>(r.end - r.first)};
}

const char16_t* TextKeyword(int32_t code) {
  // A code outside 0..9 falls back to code 0, "ch".
  return kTextKeys[code >= 0 && code <= 9 ? static_cast<std::size_t>(code) : 0];
}

}  // namespace jww
