#include "exchange/JwwNumberLines.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/tuning.h"
#include "util/MyFunc.h"

namespace jww {

const std::size_t NumberLines::kBlock = platform::tuning::kNumberBlock;

void FormatNumberLine(std::u16string& line, const char16_t* keyword, const double* values,
                      std::size_t count, const LineEnd& end) {
  line += keyword;
  // The numbers are written into one buffer and appended at once.
  constexpr std::size_t kRoom = NumberLines::kMaxNumbers * (kFloatTextMax + 1);
  char16_t buf[kRoom];
  std::size_t n = 0;
  bool blank = !line.empty();
  for (std::size_t k = 0; k < count; ++k) {
    if (n + kFloatTextMax + 1 > kRoom) {  // only for more numbers than a command has
      line.append(buf, n);
      n = 0;
    }
    if (blank) buf[n++] = u' ';
    blank = true;
    n += WriteFloatText(buf + n, values[k]);
  }
  switch (end.kind) {
    case LineEnd::Kind::kNone:
      break;
    case LineEnd::Kind::kInteger:
      line.append(buf, n);
      n = 0;
      line.push_back(u' ');
      AppendIntText(line, end.integer);
      break;
    case LineEnd::Kind::kText:
      line.append(buf, n);
      n = 0;
      line += u" \"";
      line += end.text;
      break;
    case LineEnd::Kind::kNumber:
      if (n + kFloatTextMax + 2 > kRoom) {
        line.append(buf, n);
        n = 0;
      }
      buf[n++] = u' ';
      buf[n++] = u'"';
      n += WriteFloatText(buf + n, end.number);
      break;
  }
  line.append(buf, n);
}

NumberLines::NumberLines(std::vector<Line>& mem, LineArenas& arenas, int workers,
                         bool walkHelps)
    : mem_(mem), own_(arenas.Own()), walkHelps_(walkHelps) {
  const int n = std::clamp(workers, 1, 8);
  // A block for each worker, the one being filled and one more, so that a worker (or the walk,
  // which helps) finds the next block ready (with one worker on two CPUs the run measured 1.08
  // times the landed build without it, 0.98-0.99 with it): what is in flight stays within a
  // few hundred kilobytes (a few megabytes where blocks are larger).
  ring_.resize(static_cast<std::size_t>(n) + 2);
  for (auto& b : ring_) b = std::make_unique<Block>();
  filling_ = ring_[0].get();
  for (int k = 0; k < n; ++k) {
    try {
      std::pmr::memory_resource* const arena = arenas.New();
      workers_.emplace_back([this, arena] { Run(arena); });
    } catch (...) {
      if (workers_.empty()) throw;
      break;  // fewer workers than asked for do the same work
    }
  }
}

NumberLines::~NumberLines() {
  // After Drain nothing is left to do. When the walk ended by an exception, what was handed
  // over still goes to its place as far as memory allows: nothing here may throw.
  try {
    Drain();
  } catch (...) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void NumberLines::Handoff() {
  std::unique_lock<std::mutex> lock(mutex_);
  filling_->count = filled_;
  filling_->state = State::kQueued;
  ++inFlight_;
  fill_ = (fill_ + 1) % ring_.size();
  // No block is being filled until the next one is free: should collecting throw, the block
  // just handed over is not handed over again.
  filling_ = nullptr;
  filled_ = 0;
  // Condition variables cost a call into the system even with nobody waiting on some platforms
  // (Wine): a worker is woken only when one is idle, the walk only when it waits.
  if (idle_ > 0) {
    lock.unlock();
    work_.notify_one();
    lock.lock();
  }
  // What is finished goes to its place now, oldest first; the next block to fill may have to
  // wait for its lines to be collected first.
  while (inFlight_ > 0 && ring_[oldest_]->state == State::kDone) CollectOldest(lock);
  while (ring_[fill_]->state != State::kFree) CollectOldest(lock);
  filling_ = ring_[fill_].get();
  lock.unlock();
  TellReady();
}

void NumberLines::TellReady() {
  if (!ready_) return;
  // The first line still to come is the oldest one handed over and not collected yet; with none
  // left, everything up to the last line handed over is in its place. (Only the walk's thread
  // changes what is read here.)
  if (inFlight_ > 0) {
    ready_(ring_[oldest_]->jobs[0].slot);
  } else if (lastSlot_ >= 0) {
    ready_(lastSlot_ + 1);
  }
}

void NumberLines::CollectOldest(std::unique_lock<std::mutex>& lock) {
  Block& b = *ring_[oldest_];
  while (b.state != State::kDone) {
    if (walkHelps_ && ring_[next_]->state == State::kQueued) {
      // A block no worker has taken yet (each is busy): the walk makes its lines rather than
      // wait, so that no CPU stands idle while there is work.
      Block& q = *ring_[next_];
      q.state = State::kWorking;
      next_ = (next_ + 1) % ring_.size();
      lock.unlock();
      try {
        for (std::size_t k = 0; k < q.count; ++k) MakeLine(q.jobs[k], scratch_, q.lines[k], own_);
      } catch (...) {
        q.error = std::current_exception();
      }
      lock.lock();
      q.state = State::kDone;
      continue;
    }
    walkWaits_ = true;
    done_.wait(lock);
    walkWaits_ = false;
  }
  lock.unlock();
  Collect(b);
  lock.lock();
  b.state = State::kFree;
  oldest_ = (oldest_ + 1) % ring_.size();
  --inFlight_;
}

void NumberLines::Collect(Block& b) {
  if (b.error) {
    const std::exception_ptr error = std::exchange(b.error, nullptr);
    std::rethrow_exception(error);
  }
  for (std::size_t k = 0; k < b.count; ++k)
    PlaceLine(mem_[static_cast<std::size_t>(b.jobs[k].slot)], std::move(b.lines[k]));
}

void NumberLines::MakeLine(const Job& job, std::u16string& scratch, Line& line,
                           std::pmr::memory_resource* arena) {
  scratch.clear();
  LineEnd end;
  end.kind = job.endKind;
  end.integer = job.integer;
  end.number = job.number;
  end.text = std::u16string_view(job.text, job.textLength);
  FormatNumberLine(scratch, job.keyword, job.values, job.count, end);
  PlaceLine(line, scratch, arena);
}

void NumberLines::Drain() {
  if (filled_ > 0) Handoff();
  std::unique_lock<std::mutex> lock(mutex_);
  while (inFlight_ > 0) CollectOldest(lock);
  lock.unlock();
  TellReady();
}

void NumberLines::Run(std::pmr::memory_resource* arena) {
  std::u16string scratch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!stop_ && ring_[next_]->state != State::kQueued) {
      ++idle_;
      work_.wait(lock);
      --idle_;
    }
    if (stop_) return;
    Block& b = *ring_[next_];
    b.state = State::kWorking;
    next_ = (next_ + 1) % ring_.size();
    lock.unlock();
    try {
      for (std::size_t k = 0; k < b.count; ++k) MakeLine(b.jobs[k], scratch, b.lines[k], arena);
    } catch (...) {
      b.error = std::current_exception();
    }
    lock.lock();
    b.state = State::kDone;
    if (walkWaits_) done_.notify_one();
  }
}

}  // namespace jww
