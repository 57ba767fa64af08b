// Lines of numbers written by worker threads while the re-emission walks on (the emitter's,
// JwwEmitter.h).
//
// Most of the time of writing a large drawing goes into turning numbers into text, and each
// geometry line depends only on its own numbers. During the walk every line goes into a block,
// in order: a line of numbers as a job (its keyword, numbers and what ends it, a text copied into
// the job), any other line as its bytes, made by the walk. A line of numbers that does not fit a
// job (more numbers, or a longer text, than a job holds, or a text that is not plain ASCII) is
// made by the walk too. The blocks go to the workers; each makes a whole block's bytes, and the
// walk's thread puts them at the end of the buffer's bytes, the blocks in the order they were
// handed over. Only the walk's thread touches the buffer. A few blocks are in flight at most, so
// the memory stays small.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwCommandLines.h"
#include "platform/parallel.h"
#include "util/NumberText.h"

namespace jww {

// What follows the numbers of a line: nothing, the closing integer after a blank, or after a
// blank and a double quote a free text or one more number (a dimension's measured length).
struct LineEnd {
  enum class Kind : uint8_t { kNone, kInteger, kText, kNumber };
  Kind kind = Kind::kNone;
  int32_t integer = 0;
  // kText: the text, read while the line is formatted or handed over, not after.
  std::u16string_view text;
  double number = 0.0;
};

// The one form of a line of numbers, for the direct and the deferred writing alike, appended to
// line: the keyword, each number after one blank (the first of a line without keyword gets
// none), then the end.
void FormatNumberLine(std::u16string& line, const char16_t* keyword, const double* values,
                      std::size_t count, const LineEnd& end);
// Whether the text is plain ASCII with no CR or LF: its units are then the bytes of the line in
// every encoding of the result, and it reads back as one line.
inline bool IsPlainText(std::u16string_view s) {
  char16_t any = 0;
  bool breaks = false;
  for (const char16_t c : s) {
    any |= c;
    breaks |= c == u'\r' || c == u'\n';
  }
  return any < 0x80 && !breaks;
}
// The most bytes a line of numbers takes with its CR LF, a text of textUnits plain units at its
// end; and the same line written as bytes at out, its CR LF too; returns its end. The text of
// end must be plain (IsPlainText).
inline constexpr std::size_t NumberLineRoom(std::size_t count, std::size_t textUnits) {
  return 8 + (count + 1) * (kFloatTextMax + 1) + 16 + textUnits + 2;
}
char* PutNumberLine(char* out, const char16_t* keyword, const double* values, std::size_t count,
                    const LineEnd& end);

class NumberLines {
 public:
  static constexpr std::size_t kMaxNumbers = 8;
  // The longest text a job holds.
  static constexpr std::size_t kMaxText = 48;

  // Starts the workers; throws std::system_error when not even one thread can be had, and
  // then none is left running. Unless walkHelps, the walk never makes a block's bytes itself
  // but waits for the workers: tests, so that what a worker does (and throws) happens in every
  // run, not only in those where a worker wins the race for a block. The blocks' bytes go to
  // the end of `out`, in order.
  NumberLines(CommandLines& out, int workers, bool walkHelps = true);
  ~NumberLines();
  NumberLines(const NumberLines&) = delete;
  NumberLines& operator=(const NumberLines&) = delete;

  // The next line is this one; false when it does not fit a job (the caller then makes it),
  // and nothing is handed over. keyword is a literal; a text that is not plain ASCII is made in
  // encoding.
  bool Add(const char16_t* keyword, std::initializer_list<double> values, const LineEnd& end,
           platform::Encoding encoding) {
    if (values.size() > kMaxNumbers || end.text.size() > kMaxText) return false;
    if (end.kind == LineEnd::Kind::kText && !IsPlainText(end.text)) [[unlikely]] {
      AddWithText(keyword, values, end, encoding);
      return true;
    }
    Job& job = NewJob(Job::kNumbers);
    job.keyword = keyword;
    job.count = static_cast<uint8_t>(values.size());
    for (std::size_t k = 0; k < job.count; ++k) job.values[k] = values.begin()[k];
    job.endKind = end.kind;
    job.integer = end.integer;
    job.number = end.number;
    job.textLength = static_cast<uint8_t>(end.text.size());
    for (std::size_t k = 0; k < end.text.size(); ++k) job.text[k] = static_cast<char>(end.text[k]);
    filling_->bound += NumberLineRoom(job.count, job.textLength);
    if (filling_->count >= kBlock) Handoff();
    return true;
  }
  // The next line is these bytes (with its CR LF), plain ASCII.
  void AddBytes(std::string_view bytes);
  // The next line is a line of text, its bytes made (see CommandLines::CommitText).
  void AddText(std::u16string_view text, std::string_view bytes, platform::Encoding encoding,
               bool encoded, std::size_t plain = 0);
  // Takes back the last n lines; false (and nothing taken) when they are not all still in the
  // block being filled.
  bool TakeBack(std::size_t n);
  // Returns once every line handed over is in its place: before the buffer is emptied, and at
  // the end of the walk. Throws what a worker threw (no memory).
  void Drain();
  // Told, on the walk's thread, each time more lines are in their places at the end of `out`.
  void OnCollected(std::function<void()> collected) { collected_ = std::move(collected); }

 private:
  // Everything a line is made of, owned by the job: nothing it points to can change or go
  // before the worker reads it (the keyword is a literal).
  struct Job {
    // kNumbersText: a line of numbers whose text (not plain ASCII) is its block's texts[at].
    enum Kind : uint8_t { kNumbers, kBytes, kText, kNumbersText };
    Kind kind;
    uint8_t count;
    LineEnd::Kind endKind;
    uint8_t textLength;
    const char16_t* keyword;
    double values[kMaxNumbers];
    int32_t integer;
    double number;
    // kBytes and kText: its bytes in the block's `bytes`; kText: its text at texts[text16] too;
    // kNumbersText: its text at texts[at].
    std::size_t at;
    std::size_t text16;
    std::size_t length;
    char text[kMaxText];
  };
  // A line kept as its text too: its text at the block's text16 [at, at + length); the rest is
  // the worker's to fill in (kNumbersText) or made by the walk.
  struct TextLine {
    std::size_t at;
    std::size_t length;
    platform::Encoding encoding;
    bool encoded;
    std::size_t bytes;  // its bytes, without the CR LF
    std::size_t plain;  // the plain ASCII bytes they begin with
    std::size_t job;    // its index among the block's jobs
    std::size_t out;    // where its line starts in the block's out (the worker's)
  };
  // Lines per block (platform/tuning.h). Where waking a thread is costly blocks
  // are larger, so that there are fewer of them to hand over; elsewhere they stay small, and
  // so does the memory in flight. Defined in the .cpp, so that a change of the figure rebuilds
  // that file and not everything that sees the model.
  static const std::size_t kBlock;

  struct Block {
    // Not filled first (a job is written whole before it is read), and grown only by a run of
    // lines without numbers longer than a block.
    std::unique_ptr<Job[]> jobs;
    std::size_t count = 0;
    std::size_t room = 0;
    std::string bytes;             // the walk's lines
    std::vector<TextLine> texts;
    std::u16string text16;
    std::size_t bound = 0;         // the most bytes the block's lines take
    std::string out;               // the block's bytes, made by a worker (its size: room)
    std::size_t outUsed = 0;
  };

  Job& NewJob(Job::Kind kind) {
    Block& b = *filling_;
    if (b.count == b.room) [[unlikely]]
      Grow(b);
    Job& job = b.jobs[b.count++];
    job.kind = kind;
    return job;
  }
  static void Grow(Block& b);
  void AddWithText(const char16_t* keyword, std::initializer_list<double> values,
                   const LineEnd& end, platform::Encoding encoding);
  void Handoff();                   // the filling block to the workers
  void CollectOldest();             // waits for it, then its lines into their places
  static void MakeBlock(Block& block);

  CommandLines& out_;
  std::function<void()> collected_;
  // The walk fills block fill_, in ring_[fill_ % ring_.size()]; blocks [oldest_, fill_) are
  // handed over and not collected yet.
  std::vector<std::unique_ptr<Block>> ring_;
  std::size_t fill_ = 0;
  std::size_t oldest_ = 0;
  // A block whose making or collecting threw: it holds half its bytes, so neither it nor any
  // block after it goes to the buffer (the walk ends by that exception).
  bool broken_ = false;
  Block* filling_ = nullptr;  // the walk's
  std::unique_ptr<platform::BlocksInOrder> pool_;  // last: it ends before what it uses
};

}  // namespace jww
