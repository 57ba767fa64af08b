// The result written while its lines are still being made.
#include "platform/result_writer.h"

#include <algorithm>
#include <utility>

#include "platform/replace.h"
#include "platform/tuning.h"

namespace platform {

// Runs one thread that feeds lines to ReplaceFileContent as the caller declares them final, so the
// target is replaced only once the line count is known. Ready raises the readable limit, Finish
// sets the end, and Abandon makes the producer give up; the last two join the thread. linesMutex_
// covers the line pointer and the reading, mutex_ the counters and flags, and no code here holds
// both at once.
GrowingTextFile::GrowingTextFile(std::u16string path, Encoding encoding,
                                 const std::pmr::u16string* lines, std::size_t ready)
    : path_(std::move(path)), encoding_(encoding), lines_(lines), ready_(ready) {
  thread_ = std::thread([this] { Run(); });
}

void GrowingTextFile::Run() {
  bool written = false;
  std::exception_ptr error;
  try {
    written = ReplaceFileContent(
        path_, [this](ByteSink& sink) { return Produce(sink); }, InPlace::kNever);
  } catch (...) {
    error = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  written_ = written;
  // Produce may have stored an exception already and returned false, so a null error must not
  // overwrite it.
  if (error) error_ = error;
  ended_ = true;
  read_.notify_all();
}

bool GrowingTextFile::Produce(ByteSink& sink) {
  // Lines are read in short runs, so that moving them never waits long; the thread is woken
  // once kWakeAfter more lines are final, or at the end.
  constexpr std::size_t kRun = tuning::kResultRun;
  constexpr std::size_t kWakeAfter = tuning::kResultWakeAfter;
  // What is thrown here is thrown again by Finish; the write is given up first, so that no
  // temporary file is left.
  try {
    detail::LineEncoder encoder(encoding_, [&sink](std::string_view piece) {
      return sink.Put(piece.data(), piece.size());
    });
    std::size_t done = 0;
    for (;;) {
      std::size_t upTo = 0;
      bool last = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        done_ = done;
        if (catchUp_) read_.notify_all();
        wantAt_ = done + kWakeAfter;
        // With done 0 the thread sleeps until 8192 lines are ready; at 5000 ready lines only
        // CatchUp, the end or an abandon gets it going.
        while (!abandoned_ && end_ == kNoEnd && ready_ < wantAt_ && !(catchUp_ && ready_ > done)) {
          waiting_ = true;
          wake_.wait(lock);
          waiting_ = false;
        }
        if (abandoned_) return false;
        last = end_ != kNoEnd;
        upTo = last ? end_ : ready_;
      }
      while (done < upTo) {
        const std::size_t to = std::min(upTo, done + kRun);
        // Locked anew for each run: 600 new lines go as 256, 256 and 88, and HoldLines can get in
        // between.
        std::lock_guard<std::mutex> hold(linesMutex_);
        for (; done < to; ++done)
          if (!encoder.Add(lines_[done])) return false;
      }
      if (last) return encoder.Finish();
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::current_exception();
    return false;
  }
}

void GrowingTextFile::Ready(std::size_t upTo) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (upTo <= ready_) return;
  ready_ = upTo;
  // No wake-up is lost when the thread is busy, since it checks ready_ under mutex_ before it
  // sleeps.
  if (waiting_ && ready_ >= wantAt_) wake_.notify_one();
}

void GrowingTextFile::CatchUp() {
  std::unique_lock<std::mutex> lock(mutex_);
  catchUp_ = true;
  wake_.notify_one();
  // After a failed write done_ stops growing, so ended_ must end the wait too.
  read_.wait(lock, [this] { return ended_ || done_ >= ready_; });
}

bool GrowingTextFile::Finish(const std::pmr::u16string* lines, std::size_t count) {
  {
    // The pointer is set before end_, so the thread reads the last lines at their new place.
    std::lock_guard<std::mutex> hold(linesMutex_);
    lines_ = lines;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!abandoned_) end_ = count;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return written_ && !abandoned_;
}

void GrowingTextFile::Abandon() noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // After Finish this changes nothing, so the destructor can call it every time.
    if (end_ == kNoEnd) abandoned_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
