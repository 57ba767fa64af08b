#include "exchange/JwwFormat.h"

#include <array>
#include <string>

#include "exchange/JwwSplit.h"
#include "exchange/JwwReadRules.h"

namespace jww {

namespace {

constexpr uint16_t kAny = UINT16_MAX;
constexpr uint16_t kNone = 0;
using R = Reading;
using enum KeyTest;

// A row of a record of no entity: its words are kept for its rule.
template <std::size_t N>
constexpr Record Row(KeyTest test, const char (&key)[N], uint16_t minWords, RecordRule rule) {
  static_assert(N <= sizeof Record::key);
  Record r{test, {}, minWords, kAny, rule, 0, kNone, kNone, kNone, -1};
  for (std::size_t i = 0; i < N; ++i) r.key[i] = key[i];
  return r;
}
// A row of an entity record, read by the reading rule of kind K (which may store the others
// of kinds).
template <int32_t K, std::size_t N>
constexpr Record Entity(KeyTest test, const char (&key)[N], uint16_t minWords, uint16_t maxWords,
                        uint16_t numbers, uint16_t integers = kNone, uint16_t texts = kNone,
                        uint32_t kinds = KindBits({K}), int8_t textCode = -1) {
  Record r{test, {}, minWords, maxWords, &R::Entity<K>, kinds, numbers, integers, texts, textCode};
  for (std::size_t i = 0; i < N; ++i) r.key[i] = key[i];
  return r;
}
constexpr Record Text(const char (&key)[3], int8_t code) {
  const uint32_t kinds = code == 2 ? KindBits({kEntText, kEntDim}) : KindBits({kEntText});
  return Entity<kEntText>(kIs, key, 6, kAny, WordBits({1, 2, 3, 4}), kNone, WordBits({5}),
                          kinds, code);
}

// The first row whose test and word count hold decides; a line that no row takes means nothing.
constexpr Record kRecords[] = {
    // A word holding "file=" anywhere is the drawing's file name, whatever it begins with.
    Row(kContains, "file=", 1, &R::FileName),
    // ---- settings
    Row(kIs, "hk", 2, &R::AxisAngle),
    Row(kIs, "hs", 17, &R::Scales),
    Row(kIs, "hzs", 3, &R::Paper),
    Row(kIs, "hcw", 11, &R::StyleWidths),
    Row(kIs, "hch", 11, &R::StyleHeights),
    Row(kIs, "hcd", 11, &R::StyleSpacings),
    Row(kIs, "hcc", 11, &R::StyleColours),
    Row(kIs, "bz", 1, &R::Zusun),
    Row(kIs, "hn", 5, &R::Area),
    Row(kIs, "hrgb", 9, &R::Rgb),
    // ---- layer names, before the layer group and layer they begin like
    Row(kBegins, "lgn", 1, &R::LayerGroupName),
    Row(kBegins, "lyn", 1, &R::LayerName),
    // ---- attributes
    Row(kBegins, "lg", 1, &R::LayerGroup),
    Row(kBegins, "ly", 1, &R::Layer),
    Row(kBegins, "lc", 1, &R::Colour),
    Row(kBegins, "lt", 1, &R::LineType),
    Row(kBegins, "lw", 1, &R::Width),
    Row(kBegins, "cn$", 1, &R::Font),  // before the text style it begins like
    Row(kBegins, "cn", 1, &R::TextStyle),
    Row(kBegins, "cc", 1, &R::Cc),
    Row(kIs, "z1", 1, &R::AttrBit),
    Row(kIs, "z2", 1, &R::AttrBit),
    Row(kIs, "z3", 1, &R::AttrBit),
    Row(kIs, "z4", 1, &R::AttrBit),
    Row(kIs, "z5", 1, &R::AttrBit),
    Row(kBegins, "pn", 1, &R::PointColour),
    // ---- structure
    Row(kIs, "pl", 1, &R::Polyline),
    Row(kIs, "msg", 1, &R::Dimension),
    Row(kIs, "#", 1, &R::End),
    // ---- indicated points: "hp" from three words
    Row(kBegins, "hp", 3, &R::IndPoint),
    Row(kBegins, "hhp", 1, &R::NextIPNo),
    // ---- entities
    Entity<kEntCirc>(kIs, "ci", 4, 4, WordBits({1, 2, 3})),
    Entity<kEntArc>(kIs, "ci", 8, kAny, WordBits({1, 2, 3, 4, 5, 6, 7})),
    Text("ch", 0),
    Text("cv", 1),
    Text("cs", 2),  // after "msg" the text of a dimension
    Text("cr", 3),
    Text("co", 4),
    Text("cp", 5),
    Text("ct", 6),
    Text("ck", 7),
    Text("cz", 8),
    Text("c2", 9),
    Entity<kEntPnt>(kIs, "pt", 3, 3, WordBits({1, 2})),
    Entity<kEntMark>(kIs, "pt", 6, kAny, WordBits({1, 2, 3, 4}), WordBits({5})),
    Entity<kEntBlk>(kIs, "BL", 4, kAny, WordBits({1, 2}), kNone, WordBits({3})),
    Entity<kEntSld2>(kIs, "sl", 5, 5, WordBits({1, 2, 3, 4})),
    // Three corners read the fourth as 0, 0 (words past the count read as 0).
    Entity<kEntSld3>(kIs, "sl", 7, 7, WordBits({1, 2, 3, 4, 5, 6, 7, 8}), kNone, kNone,
                     KindBits({kEntSld2, kEntSld3})),
    Entity<kEntSld4>(kIs, "sl", 9, kAny, WordBits({1, 2, 3, 4, 5, 6, 7, 8}), kNone, kNone,
                     KindBits({kEntSld2, kEntSld3, kEntSld4})),
    Entity<kEntSldC>(kIs, "sc", 9, kAny, WordBits({1, 2, 3, 4, 5, 6, 7}), WordBits({8})),
    Entity<kEntSldE>(kIs, "se", 9, kAny, WordBits({1, 2, 3, 4, 5, 6, 7}), WordBits({8})),
    Entity<kEntSldO>(kIs, "so", 9, kAny, WordBits({1, 2, 3, 4, 5, 6, 7, 8})),
    Entity<kEntSldG>(kIs, "sg", 9, kAny, WordBits({1, 2, 3, 4, 5, 6, 7, 8})),
    // ---- any other line of four words is a line (the words are its four numbers)
    Entity<kEntLine>(kAnyWord, "", 4, 4, WordBits({0, 1, 2, 3})),
};
constexpr std::size_t kCount = sizeof kRecords / sizeof kRecords[0];
static_assert(kCount < 255);

constexpr std::size_t KeyLength(const Record& r) {
  std::size_t n = 0;
  while (n < 6 && r.key[n] != 0) ++n;
  return n;
}

constexpr bool TableHolds() {
  uint32_t kinds = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    const Record& r = kRecords[i];
    kinds |= r.kinds;
    // Every word an entity record reads is read on the tape, and read one way only.
    if ((r.numbers | r.integers | r.texts) >> kRecordWords != 0) return false;
    if ((r.numbers & r.integers) != 0 || (r.numbers & r.texts) != 0 ||
        (r.integers & r.texts) != 0)
      return false;
    // (That every row has its rule is a test's: with the sanitizers, a function's address is
    // not a constant that can be compared with null.)
    if (r.minWords < 1 || r.minWords > r.maxWords) return false;
    // The index below finds a row by its keyword's first two letters: ASCII, and no test but
    // kIs for a single one.
    const std::size_t len = KeyLength(r);
    for (std::size_t k = 0; k < len; ++k)
      if (static_cast<unsigned char>(r.key[k]) >= 0x80) return false;
    if (r.test == kAnyWord ? len != 0 : len == 0) return false;
    if (len == 1 && r.test != kIs) return false;
    // The word tests that hold before every other row come first, the line of four numbers
    // last: the index keeps the order of the rows of one keyword, and makes these two apart.
    if (r.test == kContains && i > 0 && kRecords[i - 1].test != kContains) return false;
    if (r.test == kAnyWord && i != kCount - 1) return false;
  }
  // Every kind of entity is stored by some row's rule.
  return kinds == (((1u << kEntKinds) - 1) << 1) &&
         kRecords[kCount - 1].kinds == KindBits({kEntLine});
}
static_assert(TableHolds(), "the table of the format holds, and some row stores every kind");

// The rows by the first two letters of their keyword (a keyword of one letter: that letter and
// 0), in the order of the table; and the entity kinds of the rows of each two-letter keyword.
struct Bucket {
  uint8_t first = 0, count = 0;
  uint32_t kinds = 0;
};
constexpr std::size_t BucketOf(unsigned char a, unsigned char b) { return a * 128u + b; }
struct Index {
  std::array<Bucket, 128 * 128> buckets{};
  std::array<uint8_t, kCount> rows{};
};
constexpr Index kIndex = [] {
  Index x{};
  std::array<std::size_t, kCount> bucket{};
  for (std::size_t i = 0; i < kCount; ++i) {
    const Record& r = kRecords[i];
    const auto a = static_cast<unsigned char>(r.key[0]);
    const auto b = static_cast<unsigned char>(r.key[1]);
    bucket[i] = BucketOf(a, b);
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    const Record& r = kRecords[i];
    if (r.test != kIs && r.test != kBegins) continue;
    Bucket& bk = x.buckets[bucket[i]];
    if (bk.count != 0) continue;  // filled with the first row of its keyword
    bk.first = static_cast<uint8_t>(at);
    for (std::size_t j = i; j < kCount; ++j) {
      if (bucket[j] != bucket[i] || (kRecords[j].test != kIs && kRecords[j].test != kBegins))
        continue;
      x.rows[at++] = static_cast<uint8_t>(j);
      ++bk.count;
      if (KeyLength(kRecords[j]) == 2) bk.kinds |= kRecords[j].kinds;
    }
  }
  return x;
}();

// The keywords of the text codes, for the writer.
constexpr std::array<std::array<char16_t, 3>, 10> kTextKeys = [] {
  std::array<std::array<char16_t, 3>, 10> t{};
  for (const Record& r : kRecords)
    if (r.textCode >= 0)
      t[static_cast<std::size_t>(r.textCode)] = {static_cast<char16_t>(r.key[0]),
                                                 static_cast<char16_t>(r.key[1]), 0};
  return t;
}();

bool KeyHolds(const Record& r, std::string_view w) {
  const std::string_view key(r.key);
  return r.test == kIs ? w == key : w.starts_with(key);
}

// Whether the word holds "file=": on the bytes, exact in UTF-8 and wherever the bytes before
// it are ASCII; else (a letter of it could be the second byte of a character) on its text.
bool HoldsFileName(std::string_view w, std::string_view key, platform::ByteForm form) {
  const std::size_t p = w.find(key);
  if (p == std::string_view::npos) return false;
  bool ascii = true;
  for (std::size_t i = 0; i < p && ascii; ++i) ascii = static_cast<unsigned char>(w[i]) < 0x80;
  if (form == platform::ByteForm::Utf8 || ascii) return true;
  std::u16string text, k16(key.begin(), key.end());
  platform::DecodeBytes(form, w, text);
  return text.find(k16) != std::u16string::npos;
}

}  // namespace

std::span<const Record> Records() { return kRecords; }

const Record& LineRecord() { return kRecords[kCount - 1]; }

const Record* Classify(std::string_view w0, std::size_t n, platform::ByteForm form) {
  if (n == 1 && w0.empty()) return nullptr;
  // Most lines of a drawing are entities of numbers alone; a number is, and begins like, no
  // keyword.
  if (IsNumberWord(w0)) return n == 4 ? &LineRecord() : nullptr;
  std::size_t i = 0;
  for (; kRecords[i].test == kContains; ++i) {
    const Record& r = kRecords[i];
    if (w0.size() >= KeyLength(r) && n >= r.minWords && n <= r.maxWords &&
        HoldsFileName(w0, r.key, form))
      return &r;
  }
  const auto a = w0.empty() ? 0u : static_cast<unsigned char>(w0[0]);
  const auto b = w0.size() < 2 ? 0u : static_cast<unsigned char>(w0[1]);
  if (a < 0x80 && b < 0x80) {
    const Bucket& bk = kIndex.buckets[BucketOf(static_cast<unsigned char>(a),
                                               static_cast<unsigned char>(b))];
    for (std::size_t k = bk.first; k < bk.first + bk.count; ++k) {
      const Record& r = kRecords[kIndex.rows[k]];
      if (n >= r.minWords && n <= r.maxWords && KeyHolds(r, w0)) return &r;
    }
  }
  return n == 4 ? &LineRecord() : nullptr;
}

uint32_t KindsOfKeyword(std::string_view w) {
  if (w.size() != 2) return 0;
  const auto a = static_cast<unsigned char>(w[0]);
  const auto b = static_cast<unsigned char>(w[1]);
  if (a >= 0x80 || b >= 0x80) return 0;
  return kIndex.buckets[BucketOf(a, b)].kinds;
}

const char16_t* TextKeyword(int32_t code) {
  return kTextKeys[code >= 0 && code <= 9 ? static_cast<std::size_t>(code) : 0].data();
}

}  // namespace jww
