#include "exchange/JwwNumberLines.h"

#include <utility>

#include "util/MyFunc.h"

namespace jww {

void FormatNumberLine(std::u16string& line, const char16_t* keyword, const double* values,
                      std::size_t count, bool hasTail, int32_t tail) {
  line += keyword;
  for (std::size_t k = 0; k < count; ++k) {
    if (!line.empty()) line.push_back(u' ');
    AppendFloatText(line, values[k]);
  }
  if (hasTail) {
    line.push_back(u' ');
    AppendIntText(line, tail);
  }
}

NumberLines::NumberLines(std::vector<std::u16string>& mem) : mem_(mem) {
  filling_.reserve(kBlock);
  working_.reserve(kBlock);
  worker_ = std::thread([this] { Run(); });
}

NumberLines::~NumberLines() {
  Drain();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  worker_.join();
}

void NumberLines::Add(int32_t slot, const char16_t* keyword, std::initializer_list<double> values,
                      bool hasTail, int32_t tail) {
  Job job{slot, tail, keyword, static_cast<uint8_t>(values.size()), hasTail, {}};
  std::size_t k = 0;
  for (const double v : values) job.values[k++] = v;
  filling_.push_back(job);
  if (filling_.size() >= kBlock) Handoff();
}

void NumberLines::Handoff() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return !busy_; });
  working_.swap(filling_);
  busy_ = true;
  lock.unlock();
  cv_.notify_all();
  filling_.clear();
}

void NumberLines::Drain() {
  if (!filling_.empty()) Handoff();
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return !busy_; });
}

void NumberLines::Run() {
  std::u16string line;
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return busy_ || stop_; });
    if (!busy_) return;  // stopped with nothing left
    lock.unlock();
    // The walk adds only after the slots it handed over and does not move the buffer while
    // this block is written, so these places are the worker's alone.
    std::u16string* const mem = mem_.data();
    for (const Job& job : working_) {
      line.clear();
      FormatNumberLine(line, job.keyword, job.values, job.count, job.hasTail, job.tail);
      mem[job.slot] = std::u16string(line);  // exactly the line's length, as SendLine makes
    }
    working_.clear();
    lock.lock();
    busy_ = false;
    lock.unlock();
    cv_.notify_all();
  }
}

}  // namespace jww
