// Work side by side: the parts, the split at LF, and the threads following the CPUs this process
// may use (under `taskset -c 0` nothing starts a thread that would only take turns).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/JwwEmitter.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwTape.h"
#include "platform/files.h"
#include "platform/parallel.h"
#include "platform/seams.h"
#include "tests/engines.h"

namespace {

// Runs the process (this thread, which asks) on its first usable CPU only, until the end of
// the scope.
class OneCpu {
 public:
  OneCpu() {
#ifdef _WIN32
    DWORD_PTR system = 0;
    // `old_ & (~old_ + 1)` keeps only the lowest set bit: a mask of 1100 becomes 0100. A zero mask
    // has no CPU to pick, so it counts as failure.
    ok_ = GetProcessAffinityMask(GetCurrentProcess(), &old_, &system) && old_ != 0 &&
          SetProcessAffinityMask(GetCurrentProcess(), old_ & (~old_ + 1));
#else
    ok_ = sched_getaffinity(0, sizeof old_, &old_) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (std::size_t c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &old_)) {
        CPU_SET(c, &one);
        break;
      }
    }
    ok_ = ok_ && sched_setaffinity(0, sizeof one, &one) == 0;
#endif
  }
  ~OneCpu() {
#ifdef _WIN32
    if (ok_) SetProcessAffinityMask(GetCurrentProcess(), old_);
#else
    // Without a successful change there is nothing to restore, and `old_` may never have been
    // filled.
    if (ok_) sched_setaffinity(0, sizeof old_, &old_);
#endif
  }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
#ifdef _WIN32
  DWORD_PTR old_ = 0;
#else
  cpu_set_t old_;
#endif
};

TEST(Parallel, EveryPartRunsOnceAndAThrowComesBackAfterAll) {
  for (const std::size_t parts : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
    std::vector<std::atomic<int>> runs(parts);
    platform::SideBySide(parts, [&](std::size_t k) { ++runs[k]; });
    for (std::size_t k = 0; k < parts; ++k) EXPECT_EQ(runs[k], 1) << k;
  }
  std::atomic<int> ended{0};
  EXPECT_THROW(platform::SideBySide(6,
                                    [&](std::size_t k) {
                                      // Counted before the throw, so a total of 6 proves that the
                                      // failing part did not stop the others.
                                      ++ended;
                                      if (k == 3) throw std::runtime_error("part 3");
                                    }),
               std::runtime_error);
  EXPECT_EQ(ended, 6);
}

TEST(Parallel, PartsBeginAfterALineFeed) {
  const struct {
    std::string text;
    std::size_t parts;
    std::vector<std::size_t> from;
  } cases[] = {
      {"aaaa\nbbbb\ncccc\ndddd\n", 4, {0, 10, 15, 20, 20}},
      {"aaaa\nbbbb\ncccc\ndddd", 2, {0, 10, 19}},
      {"no line feed at all", 3, {0, 19}},
      {"a\n\n\n\n\n\n", 3, {0, 3, 5, 7}},
      {"", 3, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::size_t> from = platform::SplitAtLf(c.text, c.parts);
    EXPECT_EQ(from, c.from);
    // Skips the first and last bounds, the text's start and end, which need not follow an LF.
    for (std::size_t k = 1; k + 1 < from.size(); ++k) EXPECT_EQ(c.text[from[k] - 1], '\n');
  }
}

// Blocks come back in order, each done once into its own slot, never more in flight than there
// are slots, on as many workers as asked for (none: the taker does them all); with the taker
// not helping, every block is a worker's.
TEST(Parallel, BlocksInOrderComeBackInOrderWithinTheirSlots) {
  for (const unsigned workers : {0u, 1u, 3u}) {
    for (const bool helps : {true, false}) {
      SCOPED_TRACE(testing::Message() << workers << " workers, taker helps " << helps);
      constexpr std::size_t kBlocks = 200;
      constexpr std::size_t kSlots = 3;
      std::vector<std::size_t> slots(kSlots, SIZE_MAX);
      std::vector<std::atomic<int>> runs(kBlocks);
      std::atomic<int> onTaker{0};
      std::atomic<long> inFlight{0};
      std::atomic<long> most{0};
      {
        platform::BlocksInOrder pool(workers, kSlots, [&](std::size_t b, unsigned thread) {
          const long now = ++inFlight;
          long seen = most.load();
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          ++runs[b];
          if (thread == 0) ++onTaker;
          slots[b % kSlots] = b;
        }, helps);
        EXPECT_EQ(pool.Workers(), workers);
        // Offered a few at a time, as the walk hands its blocks over.
        for (std::size_t b = 0; b < kBlocks; ++b) {
          if (b % 7 == 0) pool.Offer(std::min(kBlocks, b + 7));
          pool.Wait(b);
          EXPECT_TRUE(pool.Done(b));
          ASSERT_EQ(slots[b % kSlots], b);
          --inFlight;
          pool.Release(b);
        }
      }
      for (std::size_t b = 0; b < kBlocks; ++b) EXPECT_EQ(runs[b], 1) << b;
      EXPECT_LE(most, static_cast<long>(kSlots));
      if (workers == 0) {
        EXPECT_EQ(onTaker, static_cast<int>(kBlocks));
      } else if (!helps) {
        EXPECT_EQ(onTaker, 0);
      }
    }
  }
}

// The marks the taker passes to the workers, each seen where it is passed: a block begins only
// once it is offered and its slot's block before it is released, and then without waiting for
// anything else. Settle makes what may begin begin, whoever wins the race, so a mark one block
// off shows in every run.
TEST(Parallel, BlocksInOrderBeginWhatIsOfferedIntoFreeSlotsOnly) {
  for (const unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    constexpr std::size_t kSlots = 3;
    std::atomic<std::size_t> begun{0};
    platform::BlocksInOrder pool(workers, kSlots, [&](std::size_t, unsigned) { ++begun; }, false);
    ASSERT_EQ(pool.Workers(), workers);
    const struct {
      const char* step;
      std::function<void()> take;
      std::size_t begun;
    } steps[] = {
        {"nothing offered", [] {}, 0},
        {"2 offered", [&] { pool.Offer(2); }, 2},
        {"10 offered, 3 slots", [&] { pool.Offer(10); }, 3},
        {"0 and 1 taken, not released", [&] { pool.Wait(0), pool.Wait(1); }, 3},
        {"0 released", [&] { pool.Release(0); }, 4},
        {"1 released", [&] { pool.Release(1); }, 5},
        {"2 and 3 released together", [&] { pool.Wait(3), pool.Release(3); }, 7},
        {"all taken in turn",
         [&] {
           for (std::size_t b = 4; b < 10; ++b) pool.Wait(b), pool.Release(b);
         },
         10},
    };
    for (const auto& s : steps) {
      s.take();
      pool.Settle();
      // Past a wrong count a slot may hold the wrong block, and a wait for it would never end.
      ASSERT_EQ(begun.load(), s.begun) << s.step;
    }
  }
}

// A wait that could never end, and a release of a block still to be taken (its slot would take
// the next block while it is read), stop the program with a message in every run.
TEST(ParallelDeathTest, BlocksInOrderStopOnAWaitOrReleaseOutOfTurn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    void (*misuse)(platform::BlocksInOrder&);
    const char* told;
  } cases[] = {
      {"not offered", [](platform::BlocksInOrder& p) { p.Offer(2), p.Wait(2); },
       "block 2 is waited for but not offered"},
      {"slot held", [](platform::BlocksInOrder& p) { p.Offer(9), p.Wait(0), p.Wait(3); },
       "block 3 is waited for while its slot is held"},
      {"released", [](platform::BlocksInOrder& p) { p.Offer(2), p.Wait(0), p.Release(0), p.Wait(0); },
       "block 0 is waited for after it was released"},
      {"released before taken", [](platform::BlocksInOrder& p) { p.Offer(2), p.Wait(0), p.Release(1); },
       "block 1 is released before it was waited for"},
  };
  for (const unsigned workers : {0u, 2u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " workers");
      EXPECT_DEATH(
          {
            platform::BlocksInOrder pool(workers, 3, [](std::size_t, unsigned) {});
            c.misuse(pool);
          },
          c.told);
    }
    // At the edge of each: allowed.
    platform::BlocksInOrder pool(workers, 3, [](std::size_t, unsigned) {});
    pool.Offer(3);
    pool.Wait(0);
    pool.Wait(2);
    pool.Release(2);
  }
}

// What a block throws comes back once, to the taker waiting for that block, whoever did it;
// the blocks after it still come.
TEST(Parallel, BlocksInOrderThrowToTheTaker) {
  for (const unsigned workers : {0u, 2u}) {
    for (const bool helps : {true, false}) {
      SCOPED_TRACE(testing::Message() << workers << " workers, taker helps " << helps);
      platform::BlocksInOrder pool(
          workers, 4,
          [](std::size_t b, unsigned) {
            if (b == 5) throw std::runtime_error("block 5");
          },
          helps);
      pool.Offer(10);
      for (std::size_t b = 0; b < 10; ++b) {
        if (b == 5) {
          EXPECT_THROW(pool.Wait(b), std::runtime_error);
        }
        EXPECT_NO_THROW(pool.Wait(b)) << b;
        pool.Release(b);
      }
    }
  }
}

// On one CPU neither the reader nor the walk starts a thread, and the result is the same.
TEST(Parallel, OneCpuStartsNoThreads) {
  std::string text;
  for (int i = 0; i < 30000; ++i)
    text += "ci " + std::to_string(i) + " 2 3\r\n" + std::to_string(i) + " 0 1 1\r\n";
  const auto walk = [&](bool& handed) {
    TJGdata d;
    d.ParseTempText(std::u16string(text.begin(), text.end()));
    handed = false;
    platform::SetSeamForTests(&platform::Seams::escapeDown, [&] {
      handed = handed || engines::Walking(d);
      return false;
    });
    d.S_Init();
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    platform::SetSeamForTests(&platform::Seams::escapeDown, {});
    return std::vector<std::u16string>(d.t_Mem.begin(), d.t_Mem.begin() + d.t_MemN);
  };
  bool handed = false;
  const unsigned all = platform::UsableCpus();
  ASSERT_GE(all, 1u);
  const std::vector<std::u16string> many = walk(handed);
  EXPECT_EQ(handed, all > 1);
  {
    OneCpu one;
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(platform::UsableCpus(), 1u);
    TJGdata d;
    EXPECT_EQ(engines::AheadWorkers(d), 0u);
    EXPECT_EQ(walk(handed), many);
    EXPECT_FALSE(handed);
  }
  EXPECT_EQ(platform::UsableCpus(), all);
}

}  // namespace
