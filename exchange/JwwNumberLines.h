// Lines of numbers written by a second thread while the re-emission walks on.
//
// Most of the time of writing a large drawing goes into turning numbers into text, and each
// geometry line depends only on its own numbers. During the walk the entity commands hand such
// a line over as a job (its keyword, numbers and closing integer) and leave an empty line in
// its place in the command buffer; a worker formats the jobs, a block at a time, into one text
// of its own, and the walk's thread puts each finished line in its place. Only the walk's
// thread touches the buffer or allocates its lines: heaps that serialise their callers (Wine's)
// would otherwise make the two threads slower than one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jww {

// The one form of a line of numbers, for the direct and the deferred writing alike, appended to
// line, whose own line begins at start: the keyword, each number after one blank (the first of
// a line without keyword gets none), then the closing integer after a blank where there is one.
void FormatNumberLine(std::u16string& line, const char16_t* keyword, const double* values,
                      std::size_t count, bool hasTail, int32_t tail, std::size_t start = 0);

class NumberLines {
 public:
  static constexpr std::size_t kMaxNumbers = 8;

  // Starts the worker; throws what std::thread throws when no thread can be had.
  explicit NumberLines(std::vector<std::u16string>& mem);
  ~NumberLines();
  NumberLines(const NumberLines&) = delete;
  NumberLines& operator=(const NumberLines&) = delete;

  // The line at mem[slot] is to be this one.
  void Add(int32_t slot, const char16_t* keyword, std::initializer_list<double> values,
           bool hasTail, int32_t tail);
  // Returns once every line handed over is in its place: before the buffer is emptied, and at
  // the end of the walk.
  void Drain();

 private:
  struct Job {
    int32_t slot;
    int32_t tail;
    const char16_t* keyword;
    uint8_t count;
    bool hasTail;
    double values[kMaxNumbers];
  };
  static constexpr std::size_t kBlock = 2048;

  void Handoff();
  void Collect();  // the finished block's lines into their places
  void Run();

  std::vector<std::u16string>& mem_;
  std::vector<Job> filling_;  // the walk's
  std::vector<Job> working_;  // the worker's while busy_, then finished until collected
  std::u16string text_;       // the finished block's lines, one after another
  std::vector<std::size_t> ends_;  // where each of them ends in text_
  std::mutex mutex_;
  std::condition_variable cv_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace jww
