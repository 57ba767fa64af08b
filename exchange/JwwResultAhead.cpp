/*
 * Streams a result to disk on a second thread while the caller is still producing it. Add queues
 * views of the caller's bytes; the thread swaps the whole queue out under the mutex and writes it
 * with the lock released, so a slow disk does not hold up Add. Finish and Abandon both end the
 * thread, and whichever comes first settles the outcome.
 */
#include "exchange/JwwResultAhead.h"

#include <utility>

#include "platform/replace.h"
#include "platform/tuning.h"

namespace jww {

ResultAhead::ResultAhead(std::u16string path, platform::Encoding encoding)
    : path_(std::move(path)), encoding_(encoding) {
  thread_ = std::thread([this] { Run(); });
}

void ResultAhead::Run() {
  bool written = false;
  std::exception_ptr error;
  try {
    written = platform::ReplaceFileContent(
        path_,
        [this](platform::ByteSink& sink) { return Produce(sink); },
        platform::InPlace::kNever);
  } catch (...) {
    error = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  written_ = written;
  // Produce may already have stored an exception and returned false, so error_ is not cleared
  // here.
  if (error) error_ = error;
}

bool ResultAhead::Produce(platform::ByteSink& sink) {
  // The thread wakes once a piece's worth is waiting, or at the end, and hands each run of
  // bytes to the disk as it is.
  constexpr std::size_t kWakeAt = platform::tuning::kWritePiece;
  try {
    if (encoding_ == platform::Encoding::Utf8 && !sink.Put("\xEF\xBB\xBF", 3)) return false;
    std::vector<std::string_view> runs;
    for (;;) {
      bool last = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!abandoned_ && !ended_ && pending_ < kWakeAt) {
          // Set and read under the mutex, so Add can skip the notify while the thread is busy
          // writing.
          waiting_ = true;
          wake_.wait(lock);
          waiting_ = false;
        }
        if (abandoned_) return false;
        // Read under the same lock as the swap: when it is true, the runs taken are the last ones.
        last = ended_;
        runs.swap(spans_);
        pending_ = 0;
      }
      for (const std::string_view r : runs)
        if (!sink.Put(r.data(), r.size())) return false;
      runs.clear();
      if (last) return true;
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::current_exception();
    return false;
  }
}

void ResultAhead::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Bytes that follow the last ones in the same piece make one run with them.
  if (!spans_.empty() && spans_.back().data() + spans_.back().size() == bytes.data()) {
    spans_.back() = std::string_view(spans_.back().data(), spans_.back().size() + bytes.size());
  } else {
    spans_.push_back(bytes);
  }
  pending_ += bytes.size();
  if (waiting_ && pending_ >= platform::tuning::kWritePiece) wake_.notify_one();
}

bool ResultAhead::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!abandoned_) ended_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  // The exception is handed out once; a further Finish returns false instead.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return written_ && !abandoned_;
}

void ResultAhead::Abandon() noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended_) abandoned_ = true;
  }
  wake_.notify_one();
  // After Finish the thread is already joined, so the destructor's call does nothing more.
  if (thread_.joinable()) thread_.join();
}

}  // namespace jww
