/*
 * Spreads work over threads and carries what a piece throws back to the calling thread, so that
 * nothing escapes a thread function. The block queue keeps its counters and slots under one mutex:
 * offering raises the limit, a worker or the taker claims the next number, and the result is
 * marked in the block's slot. The taker then waits for the block, reads it and releases it, which
 * opens the slot to a later one. Two conditions carry the wakeups, one towards the workers and one
 * back to the taker.
 */
#include "platform/parallel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

namespace platform {

void SideBySide(std::size_t parts, const std::function<void(std::size_t)>& part) {
  // Each part writes only its own element, so no lock is needed; the joins make them visible here.
  std::vector<std::exception_ptr> errors(parts);
  const auto run = [&](std::size_t k) {
    try {
      part(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;
  try {
    threads.reserve(parts > 0 ? parts - 1 : 0);
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (...) {
    // The parts that got no thread are done here.
  }
  if (parts > 0) run(0);
  for (std::size_t k = started; k < parts; ++k) run(k);
  // The threads hold references to this frame, so all must have ended before anything is rethrown.
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

bool BesideThread::Start(std::function<void()> work) noexcept {
  // Assigning to a std::thread that is still joinable would end the program.
  Join();
  try {
    thread_ = std::thread(std::move(work));
    return true;
  } catch (...) {
    return false;
  }
}

void BesideThread::Join() noexcept {
  if (thread_.joinable()) thread_.join();
}

BlocksInOrder::BlocksInOrder(unsigned workers, std::size_t slots, Work work, bool takerHelps)
    : work_(std::move(work)), slots_(std::max<std::size_t>(slots, 1)), takerHelps_(takerHelps) {
  try {
    threads_.reserve(workers);
    for (unsigned w = 1; w <= workers; ++w) threads_.emplace_back([this, w] { Run(w); });
  } catch (...) {
    // Fewer workers than asked for, or none: the taker does the rest.
  }
}

BlocksInOrder::~BlocksInOrder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  begin_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void BlocksInOrder::Offer(std::size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::size_t before = offered_;
  offered_ = std::max(offered_, count);
  // No wakeup is lost when nobody is idle: a busy worker checks Begins() under the lock before it
  // waits.
  if (idle_ == 0 || offered_ == before) return;
  const bool one = offered_ - before == 1;
  lock.unlock();
  if (one) {
    begin_.notify_one();
  } else {
    begin_.notify_all();
  }
}

bool BlocksInOrder::Done(std::size_t b) {
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_[b % slots_.size()].done == b;
}

void BlocksInOrder::Misused(const char* what, std::size_t b) {
  std::fprintf(stderr, "kelvo: block %zu %s\n", b, what);
  std::abort();
}

void BlocksInOrder::Wait(std::size_t b) {
  Slot& s = slots_[b % slots_.size()];
  std::unique_lock<std::mutex> lock(mutex_);
  if (b >= offered_) Misused("is waited for but not offered", b);
  if (b < released_) Misused("is waited for after it was released", b);
  // With 4 slots and 2 blocks released, blocks 2 to 5 may be waited for; block 6 would need slot
  // 2, which block 2 still holds.
  if (b - released_ >= slots_.size()) Misused("is waited for while its slot is held", b);
  while (s.done != b) {
    if (Begins() && (takerHelps_ || threads_.empty())) {
      DoNext(lock, 0);
      continue;
    }
    takerWaits_ = true;
    done_.wait(lock);
    takerWaits_ = false;
  }
  taken_ = std::max(taken_, b + 1);
  if (s.error) std::rethrow_exception(std::exchange(s.error, nullptr));
}

void BlocksInOrder::Release(std::size_t b) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (b >= taken_) Misused("is released before it was waited for", b);
  // A block released earlier is skipped, since the loop starts at released_.
  for (std::size_t k = released_; k <= b; ++k) slots_[k % slots_.size()].done = kNone;
  released_ = std::max(released_, b + 1);
  if (idle_ == 0 || !Begins()) return;
  lock.unlock();
  begin_.notify_one();
}

void BlocksInOrder::Settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  settling_ = true;
  done_.wait(lock, [this] { return threads_.empty() || (idle_ == threads_.size() && !Begins()); });
  settling_ = false;
}

void BlocksInOrder::DoNext(std::unique_lock<std::mutex>& lock, unsigned thread) {
  // Claimed under the lock, so no two threads do the same block.
  const std::size_t b = next_++;
  lock.unlock();
  std::exception_ptr error;
  try {
    work_(b, thread);
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  Slot& s = slots_[b % slots_.size()];
  s.error = error;
  s.done = b;
}

void BlocksInOrder::Run(unsigned thread) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!stop_ && !Begins()) {
      ++idle_;
      // idle_ is raised first, so that Settle counts this worker when it wakes.
      if (settling_) done_.notify_one();
      begin_.wait(lock);
      --idle_;
    }
    if (stop_) return;
    DoNext(lock, thread);
    if (takerWaits_) done_.notify_one();
  }
}

std::vector<std::size_t> SplitAtLf(std::string_view text, std::size_t parts) {
  std::vector<std::size_t> from{0};
  for (std::size_t k = 1; k < parts; ++k) {
    // For "aaaaaaa\nbb" in 3 parts the search starts at 3, finds the LF at 7 and gives 8; the next
    // starts at 8, finds none, and the result is 0, 8, 10. A text ending in a LF may get an empty
    // last part.
    const std::size_t at = std::max(from.back(), text.size() / parts * k);
    const void* lf = at < text.size() ? std::memchr(text.data() + at, '\n', text.size() - at)
                                      : nullptr;
    if (lf == nullptr) break;
    from.push_back(static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1);
  }
  from.push_back(text.size());
  return from;
}

}  // namespace platform
