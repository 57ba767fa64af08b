// The reader's engine: the lines of a hand-over text one after another into the model, a large
// text with blocks of lines read ahead on other threads.
//
// Most lines of a large drawing are entities made of numbers alone. Their words and numbers
// depend on nothing but the line, so a block of lines can be split and its numbers read on
// another thread while the model files the block before; the model then only files the numbers.
// Which words are numbers comes from the table of records (JwwRecords.h), and on either path a
// rule gets a word only if its record's entry names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwLineWords.h"
#include "exchange/JwwRecords.h"
#include "platform/files.h"
#include "util/MyFunc.h"

class TJGdata;

namespace jww {

// A line of a block read ahead.
struct AheadLine {
  enum Kind : uint8_t {
    kNothing,     // a line without words, or one that is no record (numbers but not four)
    kRecord,      // an entity record or a line of four numbers: filed from what was read
    kOther,       // any other record: filed from its words
    kSplitAgain,  // a word was joined from pieces: the reader splits the line itself
  };
  std::size_t offset;    // of the line in the block
  const Record* record;  // kRecord
  uint32_t words;        // the word count
  // Where the line's words begin in the block's words: for kOther, and for a record that reads
  // texts.
  uint32_t firstWord;
  static constexpr uint32_t kNoWords = UINT32_MAX;
  Kind kind;
  // kRecord: the words its record reads as numbers, and as integers (an int32_t is exact in a
  // double), read the way the reader reads them; 0 for a word past the count.
  double num[kRecordWords];
};

// The lines of a block read ahead, and the words of those filed from their words.
struct AheadBlock {
  std::vector<AheadLine> lines;
  std::vector<std::string_view> words;
};

// Splits every line of block (whole lines, from a line's start to just past a line end or
// to the end of the text) into read; uses words as its table.
void ReadAhead(std::string_view block, LineWords& words, AheadBlock& read);

class LineReader {
 public:
  // From this many bytes on a text is read ahead, in blocks of about aheadBlock bytes, by
  // aheadWorkers threads (0: as many as suit the CPUs this process may use). Tests change them.
  std::size_t aheadFrom;
  std::size_t aheadBlock;
  unsigned aheadWorkers = 0;
  // Whether the reading thread reads a block itself while it waits for one. Tests turn it off
  // so that the workers read every block: what a worker does (and throws) then happens in
  // every run, not only in those where a worker wins the race for a block.
  bool aheadReaderHelps = true;

  LineReader();

  // Files every line of text into d, in order; the text is split on its bytes (see
  // platform::ByteForm), form tells how to decode them. Throws what reading ahead threw.
  void Read(TJGdata& d, std::string_view text, platform::ByteForm form);
  // Files the one line at the start of text (tests).
  void ReadOne(TJGdata& d, std::string_view text, platform::ByteForm form);
  // The threads that would read ahead (0 where none would help).
  unsigned AheadWorkers() const;

  // ---- the line being filed
  platform::ByteForm Form() const { return form_; }
  std::size_t Count() const { return ahead_ != nullptr ? ahead_->words : words_.Count(); }
  std::string_view Word(std::size_t k) const { return words_.Word(k); }
  // Word k as a number, an integer, a decoded text. Within a record, only the words its entry
  // names: asking another stops the program.
  double Num(std::size_t k) const {
    if (record_ != nullptr) Expect(record_->numbers, k);
    if (ahead_ != nullptr) return ahead_->num[k];
    return k < words_.Count() ? AsciiToFloat(words_.Word(k)) : 0.0;
  }
  int32_t Int(std::size_t k) const {
    if (record_ != nullptr) Expect(record_->integers, k);
    if (ahead_ != nullptr) return static_cast<int32_t>(ahead_->num[k]);
    return k < words_.Count() ? AsciiToInt(words_.Word(k)) : 0;
  }
  void Text(std::size_t k, std::u16string& out) const {
    if (record_ != nullptr) Expect(record_->texts, k);
    out.clear();
    if (k < words_.Count()) platform::DecodeBytes(form_, words_.Word(k), out);
  }
  // The line, split on its words, is filed as this record from here on.
  void Use(const Record& r) { record_ = &r; }
  // Room for the first word decoded, kept from line to line.
  std::u16string& FirstWord() { return w0_; }

 private:
  static void Expect(uint16_t words, std::size_t k) {
    if (k >= kRecordWords || ((static_cast<unsigned>(words) >> k) & 1u) == 0) [[unlikely]]
      NotInTable(k);
  }
  [[noreturn]] static void NotInTable(std::size_t k);
  // The line at the start of text, split here.
  void FileSplit(TJGdata& d, std::string_view text);
  void FileAhead(TJGdata& d, const AheadLine& line, std::string_view block,
                 const std::vector<std::string_view>& words);
  void ReadLines(TJGdata& d, std::string_view text);
  // False when no thread could be had (nothing has been filed then).
  bool ReadAheadBlocks(TJGdata& d, std::string_view text);

  platform::ByteForm form_ = platform::ByteForm::Utf8;
  LineWords words_;   // the words of the line split last, reused from line to line
  std::u16string w0_;
  const AheadLine* ahead_ = nullptr;  // set while a line read ahead is filed
  const Record* record_ = nullptr;    // set while a record is filed
};

}  // namespace jww
