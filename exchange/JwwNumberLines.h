// Lines of numbers written by worker threads while the re-emission walks on (the emitter's,
// JwwEmitter.h).
//
// Most of the time of writing a large drawing goes into turning numbers into text, and each
// geometry line depends only on its own numbers. During the walk the entity commands hand such
// a line over as a job (its keyword, numbers and what ends it, a text copied into the job) and
// leave an empty line in its place in the command buffer. A line that does not fit a job (more
// numbers, or a longer text, than a job holds) is written by the walk, as without workers. The jobs go in blocks to the workers; each formats a whole
// block's lines, and the walk's thread moves each finished line into its place, the blocks in
// the order they were handed over. Only the walk's thread touches the buffer. Each worker makes
// its lines in an arena of its own (JwwLines.h), which takes no lock; on a heap that serialises
// its callers (Wine's) they would be slower than one thread. A few blocks are in flight at most,
// so the memory stays small.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwLines.h"
#include "platform/parallel.h"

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

class NumberLines {
 public:
  static constexpr std::size_t kMaxNumbers = 8;

  // Starts the workers; throws std::system_error when not even one thread can be had, and
  // then none is left running. Each worker takes an arena of arenas for its lines. Unless
  // walkHelps, the walk never makes a block's lines itself but waits for the workers: tests,
  // so that what a worker does (and throws) happens in every run, not only in those where a
  // worker wins the race for a block.
  NumberLines(std::vector<Line>& mem, LineArenas& arenas, int workers, bool walkHelps = true);
  ~NumberLines();
  NumberLines(const NumberLines&) = delete;
  NumberLines& operator=(const NumberLines&) = delete;

  // The longest text a job holds.
  static constexpr std::size_t kMaxText = 48;

  // The line at mem[slot] is to be this one; false when it does not fit a job (the caller then
  // writes it), and nothing is handed over. keyword is a literal.
  bool Add(int32_t slot, const char16_t* keyword, std::initializer_list<double> values,
           const LineEnd& end) {
    if (values.size() > kMaxNumbers || end.text.size() > kMaxText) return false;
    Job& job = filling_->jobs[filled_++];
    job.slot = slot;
    lastSlot_ = slot;
    job.keyword = keyword;
    job.count = static_cast<uint8_t>(values.size());
    for (std::size_t k = 0; k < job.count; ++k) job.values[k] = values.begin()[k];
    job.endKind = end.kind;
    job.integer = end.integer;
    job.number = end.number;
    job.textLength = static_cast<uint8_t>(end.text.size());
    end.text.copy(job.text, end.text.size());
    if (filled_ == kBlock) Handoff();
    return true;
  }
  // Returns once every line handed over is in its place: before the buffer is emptied, and at
  // the end of the walk. Throws what a worker threw (no memory).
  void Drain();
  // Told, on the walk's thread, each time more lines are in their places: every line before
  // `upTo` is final then (no line of numbers before it is still to come).
  void OnReady(std::function<void(int32_t upTo)> ready) { ready_ = std::move(ready); }

 private:
  // Everything a line is made of, owned by the job: nothing it points to can change or go
  // before the worker reads it (the keyword is a literal).
  struct Job {
    int32_t slot;
    uint8_t count;
    LineEnd::Kind endKind;
    uint8_t textLength;
    const char16_t* keyword;
    double values[kMaxNumbers];
    int32_t integer;
    double number;
    char16_t text[kMaxText];
  };
  // Lines per block (platform/tuning.h). Where waking a thread is costly blocks
  // are larger, so that there are fewer of them to hand over; elsewhere they stay small, and
  // so does the memory in flight. Defined in the .cpp, so that a change of the figure rebuilds
  // that file and not everything that sees the model.
  static const std::size_t kBlock;

  struct Block {
    std::vector<Job> jobs = std::vector<Job>(kBlock);
    std::size_t count = 0;
    std::vector<Line> lines = std::vector<Line>(kBlock);
  };
  // What a thread keeps from block to block: its arena and its scratch, each on a cache line of
  // its own (the scratch changes with every line).
  struct alignas(64) Maker {
    std::pmr::memory_resource* arena;
    std::u16string scratch;
  };

  void Handoff();                   // the filling block to the workers
  void CollectOldest();             // waits for it, then its lines into their places
  void TellReady();
  // Formatted into scratch, which keeps its room, and placed at the line's exact length.
  static void MakeLine(const Job& job, std::u16string& scratch, Line& line,
                       std::pmr::memory_resource* arena);

  std::vector<Line>& mem_;
  std::function<void(int32_t)> ready_;
  int32_t lastSlot_ = -1;
  // The walk fills block fill_, in ring_[fill_ % ring_.size()]; blocks [oldest_, fill_) are
  // handed over and not collected yet.
  std::vector<std::unique_ptr<Block>> ring_;
  std::size_t fill_ = 0;
  std::size_t oldest_ = 0;
  Block* filling_ = nullptr;  // the walk's
  std::size_t filled_ = 0;
  std::vector<Maker> makers_;  // the walk's, then each worker's
  std::unique_ptr<platform::BlocksInOrder> pool_;  // last: it ends before what it uses
};

}  // namespace jww
