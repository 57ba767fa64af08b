// The words of a line of the hand-over file.
//
// A line is split on its bytes: blanks and tabs part words, other control characters are
// dropped, a double quote or an equals sign makes the rest of the line one word, and the line
// ends at its first CR or LF. Every byte that splits is below 0x40, which in UTF-8 and in the
// ANSI code page only stands for itself, so a character is never cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jww {

class LineWords {
 public:
  // Whatever a line has after its 400th word is dropped.
  static constexpr std::size_t kMaxWords = 400;

  // Splits the line at the start of text (up to its first CR or LF) and returns its word
  // count: at least 1, a line without words having one empty word.
  std::size_t Split(std::string_view text);
  std::size_t Count() const { return n_; }
  // Word k of the line split last; empty for k at or past the count.
  std::string_view Word(std::size_t k) const {
    return k < n_ ? words_[k] : std::string_view();
  }
  // Bytes of the line split last, up to its CR or LF.
  std::size_t LineLength() const { return lineLen_; }
  // Whether a word of the line split last was joined from pieces (it then lives in the table,
  // not in the line, until the next split).
  bool Joined() const { return joined_; }

 private:
  void Append(std::size_t wi, std::string_view piece);
  std::vector<std::string_view> words_;  // views into the line, or into buf_
  std::vector<std::string> buf_;         // a word whose pieces a control character parted
  std::size_t n_ = 0;
  std::size_t lineLen_ = 0;
  bool joined_ = false;
};

// Where the line after the one of `length` bytes at `start` begins: past its CR LF, CR or LF.
inline std::size_t NextLineStart(std::string_view text, std::size_t start, std::size_t length) {
  const std::size_t end = start + length;
  if (end >= text.size()) return text.size();
  return end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2u : 1u);
}

// A word made only of what a number is made of (digits, signs, points, exponent letters).
bool IsNumberWord(std::string_view w);

}  // namespace jww
