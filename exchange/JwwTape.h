// The reader's engine: a hand-over text as a tape of records, which the model's record rules take
// one line after another (JwwReadRules.cpp).
//
// Most lines of a large drawing are entities made of numbers alone. Their words and numbers
// depend on nothing but the line, so the tape is made in blocks of lines: each line's words, its
// record and the numbers its record reads. A large text has its blocks made ahead on other
// threads while the model takes the block before; a small one has them made on the model's own
// thread. Either way the rules read the same tape. Which words are numbers comes from the table
// of records (JwwFormat.h), and a rule gets a word only if its record's entry names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwSplit.h"
#include "exchange/JwwFormat.h"
#include "platform/files.h"
#include "util/NumberText.h"

namespace platform {
class BlocksInOrder;
}

namespace jww {

// A line of the tape: a record, classified by the table of the format.
struct TapeLine {
  const Record* record;  // its row
  uint32_t words;        // the word count
  // Where its words begin in the block's words; kNoWords for an entity record that reads no
  // text, which is taken from its numbers alone.
  uint32_t firstWord;
  static constexpr uint32_t kNoWords = UINT32_MAX;
  // An entity record: the words its row reads as numbers, and as integers (an int32_t is exact
  // in a double), read the way the reader reads them; 0 for a word past the count.
  double num[kRecordWords];
};

// The tape of a block of lines, on cache lines of its own (a thread fills it while another
// reads the block before).
struct alignas(64) TapeBlock {
  std::vector<TapeLine> lines;
  std::vector<std::string_view> words;  // into the block, or into joined
  std::deque<std::string> joined;       // words whose pieces a control character parted
};

// A number word as AsciiToFloat reads it (the same double for every word), faster for the form
// nearly every number has; `within` holds the word and the 16 bytes after it may be read.
double ReadNumberWord(std::string_view word, std::string_view within);

// Makes the tape of every record of block (whole lines, from a line's start to just past a line
// end or to the end of the text, its bytes in form) into tape; uses words as its table. A line
// that is no record has no place on it.
void MakeTape(std::string_view block, platform::ByteForm form, LineWords& words,
              TapeBlock& tape);

class LineReader {
 public:
  // From this many bytes on the tape of a text is made ahead, in blocks of about aheadBlock bytes,
  // by aheadWorkers threads (0: as many as suit the CPUs this process may use). Tests change
  // them.
  std::size_t aheadFrom;
  std::size_t aheadBlock;
  unsigned aheadWorkers = 0;
  // Whether the thread that takes the tape makes a block itself while it waits for one. Tests
  // turn it off so that the workers make every block: what a worker does (and throws) then
  // happens in every run, not only in those where a worker wins the race for a block.
  bool aheadReaderHelps = true;

  LineReader();
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The tape of text from its start on; the text is split on its bytes (see platform::ByteForm),
  // form tells how to decode them. The text stays where it is until End.
  void Begin(std::string_view text, platform::ByteForm form);
  // Moves to the next record; false at the end. Throws what making the tape threw.
  bool Next();
  // The tape is done with (also when the record rules threw): its threads end, its memory goes.
  void End();
  // The threads that would make the tape ahead (0 where none would help).
  unsigned AheadWorkers() const;

  // ---- the record the rules take
  platform::ByteForm Form() const { return form_; }
  // Its row in the table of the format.
  const Record& Row() const { return *line_->record; }
  std::size_t Count() const { return line_->words; }
  std::string_view Word(std::size_t k) const {
    return k < line_->words && words_ != nullptr ? words_[k] : std::string_view();
  }
  // Word k as a number, an integer, a decoded text. In an entity record, only the words its
  // row names: asking another stops the program.
  double Num(std::size_t k) const {
    if (line_->record->kinds == 0) return AsciiToFloat(Word(k));
    Expect(line_->record->numbers, k);
    return line_->num[k];
  }
  int32_t Int(std::size_t k) const {
    if (line_->record->kinds == 0) return AsciiToInt(Word(k));
    Expect(line_->record->integers, k);
    return static_cast<int32_t>(line_->num[k]);
  }
  void Text(std::size_t k, std::u16string& out) const {
    if (line_->record->kinds != 0) Expect(line_->record->texts, k);
    out.clear();
    platform::DecodeBytes(form_, Word(k), out);
  }

 private:
  static void Expect(uint16_t words, std::size_t k) {
    if (k >= kRecordWords || ((static_cast<unsigned>(words) >> k) & 1u) == 0) [[unlikely]]
      NotInTable(k);
  }
  [[noreturn]] static void NotInTable(std::size_t k);

  platform::ByteForm form_ = platform::ByteForm::Utf8;
  std::vector<std::string_view> blocks_;
  std::vector<TapeBlock> slots_;  // block b's tape in slot b % size
  // One per thread that makes the tape, each on cache lines of its own (every split writes it).
  struct alignas(64) Table {
    LineWords words;
  };
  std::vector<Table> tables_;
  std::unique_ptr<platform::BlocksInOrder> pool_;
  std::size_t block_ = 0;  // the block taken
  std::size_t next_ = 0;   // the next line of it
  bool holding_ = false;   // block_ is waited for and not released
  static const TapeLine kNoLine;
  const TapeLine* line_ = &kNoLine;
  const std::string_view* words_ = nullptr;
};

}  // namespace jww
