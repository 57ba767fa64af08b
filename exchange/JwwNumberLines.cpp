#include "exchange/JwwNumberLines.h"

#include <utility>

#include "util/MyFunc.h"

namespace jww {

void FormatNumberLine(std::u16string& line, const char16_t* keyword, const double* values,
                      std::size_t count, bool hasTail, int32_t tail, std::size_t start) {
  line += keyword;
  for (std::size_t k = 0; k < count; ++k) {
    if (line.size() > start) line.push_back(u' ');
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
  ends_.reserve(kBlock);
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
  lock.unlock();
  Collect();
  working_.swap(filling_);
  lock.lock();
  busy_ = true;
  lock.unlock();
  cv_.notify_all();
}

void NumberLines::Collect() {
  std::size_t from = 0;
  for (std::size_t k = 0; k < working_.size(); ++k) {
    // Exactly the line's length, as SendLine makes it.
    mem_[static_cast<std::size_t>(working_[k].slot)].assign(text_, from, ends_[k] - from);
    from = ends_[k];
  }
  working_.clear();
}

void NumberLines::Drain() {
  if (!filling_.empty()) Handoff();
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return !busy_; });
  lock.unlock();
  Collect();
}

void NumberLines::Run() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return busy_ || stop_; });
    if (!busy_) return;  // stopped with nothing left
    lock.unlock();
    // The block's lines go into one text that keeps its room from block to block, so the
    // worker allocates next to nothing.
    text_.clear();
    ends_.clear();
    for (const Job& job : working_) {
      FormatNumberLine(text_, job.keyword, job.values, job.count, job.hasTail, job.tail,
                       text_.size());
      ends_.push_back(text_.size());
    }
    lock.lock();
    busy_ = false;
    lock.unlock();
    cv_.notify_all();
  }
}

}  // namespace jww
