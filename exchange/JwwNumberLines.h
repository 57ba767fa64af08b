// Lines of numbers written by worker threads while the re-emission walks on.
//
// Most of the time of writing a large drawing goes into turning numbers into text, and each
// geometry line depends only on its own numbers. During the walk the entity commands hand such
// a line over as a job (its keyword, numbers and closing integer) and leave an empty line in
// its place in the command buffer. The jobs go in blocks to the workers; each formats a whole
// block's lines, and the walk's thread moves each finished line into its place, the blocks in
// the order they were handed over. Only the walk's thread touches the buffer. Each worker makes
// its lines in an arena of its own (JwwLines.h), which takes no lock; on a heap that serialises
// its callers (Wine's) they would be slower than one thread. A few blocks are in flight at most,
// so the memory stays small.
#pragma once

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange/JwwLines.h"
#include "platform/files.h"

namespace jww {

// What follows the numbers of a line: nothing, the closing integer after a blank, or after a
// blank and a double quote a free text or one more number (a dimension's measured length).
struct LineEnd {
  enum class Kind : uint8_t { kNone, kInteger, kText, kNumber };
  Kind kind = Kind::kNone;
  int32_t integer = 0;
  // kText: the text, which stays as it is until the line is written (the model's own).
  const std::u16string* text = nullptr;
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

  // Workers for this machine: one fewer than its hardware threads, at least 1 and at most 3.
  static int DefaultWorkers();

  // Starts the workers (at least one); throws what std::thread throws when not even one thread
  // can be had, and then none is left running.
  // Each worker takes an arena of arenas for its lines.
  NumberLines(std::vector<Line>& mem, LineArenas& arenas, int workers);
  ~NumberLines();
  NumberLines(const NumberLines&) = delete;
  NumberLines& operator=(const NumberLines&) = delete;

  // The line at mem[slot] is to be this one.
  void Add(int32_t slot, const char16_t* keyword, std::initializer_list<double> values,
           const LineEnd& end) {
    Job& job = filling_->jobs[filled_++];
    job.slot = slot;
    lastSlot_ = slot;
    job.keyword = keyword;
    job.count = static_cast<uint8_t>(values.size() < kMaxNumbers ? values.size() : kMaxNumbers);
    for (std::size_t k = 0; k < job.count; ++k) job.values[k] = values.begin()[k];
    job.end = end;
    if (filled_ == kBlock) Handoff();
  }
  // Returns once every line handed over is in its place: before the buffer is emptied, and at
  // the end of the walk.
  void Drain();
  // Told, on the walk's thread, each time more lines are in their places: every line before
  // `upTo` is final then (no line of numbers before it is still to come).
  void OnReady(std::function<void(int32_t upTo)> ready) { ready_ = std::move(ready); }

 private:
  struct Job {
    int32_t slot;
    uint8_t count;
    const char16_t* keyword;
    double values[kMaxNumbers];
    LineEnd end;
  };
  // Lines per block. Where waking a thread is costly (see platform::kCostlyWakeUps) blocks
  // are larger, so that there are fewer of them to hand over; elsewhere they stay small, and
  // so does the memory in flight.
  static constexpr std::size_t kBlock = platform::kCostlyWakeUps ? 4096 : 1024;

  enum class State { kFree, kQueued, kWorking, kDone };
  struct Block {
    std::vector<Job> jobs = std::vector<Job>(kBlock);
    std::size_t count = 0;
    std::vector<Line> lines = std::vector<Line>(kBlock);
    std::size_t made = 0;            // lines[0, made) are finished; the rest the walk writes
    State state = State::kFree;
  };

  void Handoff();                      // the filling block to the workers
  void CollectOldest(std::unique_lock<std::mutex>& lock);  // waits for it, then its lines
  void Collect(Block& b);              // the block's lines into their places
  void Run(std::pmr::memory_resource* arena);
  void TellReady();
  // Formatted into scratch, which keeps its room, and placed at the line's exact length.
  static void MakeLine(const Job& job, std::u16string& scratch, Line& line,
                       std::pmr::memory_resource* arena);

  std::vector<Line>& mem_;
  LineArenas& arenas_;
  std::function<void(int32_t)> ready_;
  int32_t lastSlot_ = -1;
  // A ring of blocks: the walk fills ring_[fill_], the workers take the queued ones in order,
  // the walk collects from ring_[oldest_] on. inFlight_ blocks are queued, working or done.
  std::vector<std::unique_ptr<Block>> ring_;
  std::size_t fill_ = 0;
  std::size_t oldest_ = 0;
  std::size_t next_ = 0;  // the next queued block a worker takes
  std::size_t inFlight_ = 0;
  Block* filling_ = nullptr;  // ring_[fill_], the walk's
  std::size_t filled_ = 0;
  std::mutex mutex_;
  std::condition_variable work_;   // a block is queued, or the workers are to stop
  std::condition_variable done_;   // a block is done
  bool stop_ = false;
  int idle_ = 0;            // workers waiting for a block
  bool walkWaits_ = false;  // the walk's thread waits for a block to be done
  std::vector<std::thread> workers_;
};

}  // namespace jww
