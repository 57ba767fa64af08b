#include "exchange/JwwSplit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>


namespace jww {

namespace {

// What a byte does to the splitting of a line into words.
enum ByteClass : unsigned char {
  kPlain,    // part of a word
  kBlank,    // a blank or a tab ends a word
  kControl,  // another control character is dropped
  kQuote,    // the rest of the line is one word
  kEquals,   // the same, the equals sign kept
  kLineEnd,  // CR or LF ends the line
};
constexpr std::array<ByteClass, 256> kByteClass = [] {
  std::array<ByteClass, 256> t{};
  for (std::size_t b = 0; b < 0x20; ++b) t[b] = kControl;
  t[' '] = t['\t'] = kBlank;
  t['"'] = kQuote;
  t['='] = kEquals;
  t['\r'] = t['\n'] = kLineEnd;
  return t;
}();

// Where the run of kPlain bytes from `from` ends, eight bytes at a time: a byte is no part of
// a word when it is below 0x21 or is a double quote or an equals sign. In each test a borrow
// only runs from a byte that is marked into the bytes after it, so the first mark is exact.
std::size_t PlainRunEnd(const unsigned char* s, std::size_t from, std::size_t len) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
  std::size_t j = from;
  while (j + 8 <= len) {
    uint64_t w = 0;
    std::memcpy(&w, s + j, sizeof w);
    const uint64_t quote = w ^ (0x22 * kOnes);
    const uint64_t equals = w ^ (0x3D * kOnes);
    const uint64_t stop = (((w - 0x21 * kOnes) & ~w) | ((quote - kOnes) & ~quote) |
                           ((equals - kOnes) & ~equals)) &
                          kHighs;
    if (stop != 0) return j + static_cast<std::size_t>(std::countr_zero(stop) >> 3);
    j += 8;
  }
  while (j < len && kByteClass[s[j]] == kPlain) ++j;
  return j;
}

}  // namespace

bool IsNumberWord(std::string_view w) {
  for (const char c : w) {
    const bool part = (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+' || c == 'e' ||
                      c == 'E';
    if (!part) return false;
  }
  return !w.empty();
}

void LineWords::Append(std::size_t wi, std::string_view piece) {
  if (wi >= kMaxWords) return;
  std::string_view& w = words_[wi];
  if (w.empty()) {
    w = piece;
  } else if (w.data() + w.size() == piece.data()) {
    w = std::string_view(w.data(), w.size() + piece.size());
  } else {
    // A control character was dropped inside the word: its pieces are joined in a buffer.
    if (buf_.size() != kMaxWords) buf_.resize(kMaxWords);
    joined_ = true;
    std::string& b = buf_[wi];
    if (w.data() != b.data()) b.assign(w);
    b.append(piece);
    w = b;
  }
}

std::size_t LineWords::Split(std::string_view line) {
  if (words_.size() != kMaxWords) words_.resize(kMaxWords);
  for (std::size_t k = 0; k < n_; ++k) words_[k] = std::string_view();
  joined_ = false;

  // wi == kMaxWords once the table is full: what follows is dropped. The line ends at the
  // first CR or LF (a text handed over whole is split as it goes).
  std::size_t wi = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t len = line.size();
  const auto piece = [&line](std::size_t from, std::size_t to) {
    return line.substr(from, to - from);
  };
  std::size_t i = 0;
  while (i < len) {
    const ByteClass c = kByteClass[s[i]];
    if (c == kPlain) {
      const std::size_t j = PlainRunEnd(s, i + 1, len);
      Append(wi, piece(i, j));
      i = j;
    } else if (c == kBlank) {
      if (wi < kMaxWords && !words_[wi].empty()) ++wi;
      ++i;
    } else if (c == kControl) {
      ++i;
    } else if (c == kLineEnd) {
      break;
    } else {
      // A double quote, or an equals sign (which stays in the word): everything after it but
      // control characters belongs to the last word.
      if (c == kEquals) Append(wi, piece(i, i + 1));
      ++i;
      while (i < len) {
        std::size_t j = i;
        while (j < len && s[j] >= 0x20) ++j;
        if (j > i) Append(wi, piece(i, j));
        if (j < len && (s[j] == '\r' || s[j] == '\n')) {
          i = j;
          break;
        }
        i = j + 1;  // past the dropped control character, if any
      }
      break;
    }
  }
  lineLen_ = i < len ? i : len;
  n_ = wi < kMaxWords ? wi + 1 : kMaxWords;
  return n_;
}

}  // namespace jww
