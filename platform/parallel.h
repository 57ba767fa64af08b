// Parts of one piece of work side by side, on the CPUs this process may use.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

// The CPUs this process may run on (its affinity mask: `taskset -c 0` gives 1), at least 1.
unsigned UsableCpus();

// Runs part(k) for every k in [0, parts): part 0, and every part for which no thread could be
// started, on the calling thread, the others each on a thread of its own; returns when all have
// ended. What a part throws is thrown again here, once every part has ended (the first one's,
// when several throw).
void SideBySide(std::size_t parts, const std::function<void(std::size_t)>& part);

// One piece of work on a thread of its own beside the caller's, until Join (or the end of the
// object).
class BesideThread {
 public:
  BesideThread() = default;
  BesideThread(const BesideThread&) = delete;
  BesideThread& operator=(const BesideThread&) = delete;
  ~BesideThread() { Join(); }

  // Starts work, once the one started before has ended. False where no thread could be started
  // (no memory for it, no thread left): nothing runs then, and the caller does without.
  bool Start(std::function<void()> work) noexcept;
  bool Running() const { return thread_.joinable(); }
  void Join() noexcept;

 private:
  std::thread thread_;
};

// Where text splits into at most `parts` parts of about equal size, each but the first
// beginning just past a LF (a LF is never part of a longer character, in UTF-8 and in the ANSI
// code page alike): the offsets of the parts' starts, then text.size(). Fewer parts where the
// text has fewer LFs.
std::vector<std::size_t> SplitAtLf(std::string_view text, std::size_t parts);

// Blocks of work numbered 0, 1, 2, ... done on worker threads and taken back in their order by
// one thread, the taker (which also offers them and is the only one to call the members below).
// Block b lives in slot b % slots of the caller's storage: it is begun only once the block
// before it in that slot has been released, so the memory in flight stays `slots` blocks
// whatever the length of the work. While the taker waits for a block, it does the next block
// that no worker has begun yet (each is busy), so that no CPU stands idle while there is work:
// with one CPU fewer for the workers than the process may use, the taker does a share of
// theirs. What doing a block throws comes back to the taker when it waits for that block.
//
// A thread is woken only when it waits: where waking one is a call into the system (Windows,
// Wine) a call with nobody waiting costs too.
class BlocksInOrder {
 public:
  // work(b, thread) does block b; `thread` is 0 on the taker, 1 ... Workers() on the workers,
  // so that each thread may keep a table or an arena of its own.
  using Work = std::function<void(std::size_t block, unsigned thread)>;

  // Starts up to `workers` threads; fewer (none at all) where no more can be had. Unless
  // takerHelps, the taker only waits while there are workers: tests, so that what a worker does
  // (and throws) happens in every run, not only in those where a worker wins the race.
  BlocksInOrder(unsigned workers, std::size_t slots, Work work, bool takerHelps = true);
  // Stops the workers once the block each is doing is done.
  ~BlocksInOrder();
  BlocksInOrder(const BlocksInOrder&) = delete;
  BlocksInOrder& operator=(const BlocksInOrder&) = delete;

  // The workers that could be started.
  unsigned Workers() const { return static_cast<unsigned>(threads_.size()); }
  // Blocks [0, count) may be done (count only grows).
  void Offer(std::size_t count);
  // Whether block b is done, without waiting.
  bool Done(std::size_t b);
  // Returns once block b is done; throws, once, what doing it threw. Block b must be offered,
  // not released, and within the slots (at most slots - 1 past the oldest block not released):
  // any other would never be done, and the program stops with a message instead of waiting
  // for ever.
  void Wait(std::size_t b);
  // Block b (and every one before it) is taken: its slot may take the next block. Only a block
  // waited for may be released: releasing one still to be taken would let the next block into
  // its slot before it is read, so the program stops with a message instead.
  void Release(std::size_t b);
  // Returns once no worker does a block and none could begin one: every block begun by then
  // is done, and no other begins until the taker offers or releases more. Tests, so that what
  // may begin is seen whoever wins the race.
  void Settle();

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Slot {
    std::size_t done = kNone;  // the block done here
    std::exception_ptr error;  // what doing it threw
  };
  // Whether a block is there to be begun: offered, not begun yet, and its slot free.
  bool Begins() const { return next_ < offered_ && next_ < released_ + slots_.size(); }
  // Does the next block (called with the lock held, which it gives up meanwhile).
  void DoNext(std::unique_lock<std::mutex>& lock, unsigned thread);
  void Run(unsigned thread);
  [[noreturn]] static void Misused(const char* what, std::size_t b);

  Work work_;
  std::vector<Slot> slots_;
  bool takerHelps_;
  std::mutex mutex_;
  std::condition_variable begin_;  // a block may be begun, or the workers are to stop
  std::condition_variable done_;   // a block is done
  std::size_t offered_ = 0;
  std::size_t next_ = 0;      // the next block to begin
  std::size_t released_ = 0;  // blocks released so far
  std::size_t taken_ = 0;     // blocks waited for so far
  unsigned idle_ = 0;         // workers waiting for a block
  bool takerWaits_ = false;
  bool settling_ = false;     // the taker waits in Settle
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace platform
