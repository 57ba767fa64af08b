// The small-block heap, and the global operator new on it (every test program runs on it
// where it is built in: these tests check it directly).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/heap.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using platform::heap::Allocate;
using platform::heap::BlockBytes;
using platform::heap::Owns;
using platform::heap::Release;

// Fills a block with a pattern of its own, and checks it.
void Fill(void* p, std::size_t n, uint8_t seed) {
  auto* b = static_cast<uint8_t*>(p);
  for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<uint8_t>(seed + k * 7);
}
bool Holds(const void* p, std::size_t n, uint8_t seed) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (std::size_t k = 0; k < n; ++k)
    if (b[k] != static_cast<uint8_t>(seed + k * 7)) return false;
  return true;
}

TEST(Heap, BlocksOfEverySizeAreAlignedWholeAndApart) {
  struct Block {
    void* p;
    std::size_t n;
  };
  std::vector<Block> blocks;
  for (std::size_t n = 0; n <= platform::heap::kLargest + 40; ++n) {
    for (int k = 0; k < 3; ++k) {
      void* const p = Allocate(n);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
      EXPECT_EQ(Owns(p), n <= platform::heap::kLargest) << n;
      Fill(p, n, static_cast<uint8_t>(blocks.size()));
      blocks.push_back({p, n});
    }
  }
  // No block overlaps another: each still holds its own pattern, and the region's blocks lie
  // at least their size apart.
  std::set<uintptr_t> starts;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(Holds(blocks[i].p, blocks[i].n, static_cast<uint8_t>(i))) << blocks[i].n;
    starts.insert(reinterpret_cast<uintptr_t>(blocks[i].p));
  }
  EXPECT_EQ(starts.size(), blocks.size());
  for (const Block& b : blocks) {
    if (!Owns(b.p)) continue;
    const auto at = reinterpret_cast<uintptr_t>(b.p);
    const auto next = starts.upper_bound(at);
    if (next != starts.end() && Owns(reinterpret_cast<void*>(*next))) {
      EXPECT_GE(*next - at, BlockBytes(b.n)) << b.n;
    }
  }
  for (const Block& b : blocks) Release(b.p);
}

TEST(Heap, BlockSizes) {
  const struct {
    std::size_t n, bytes;
  } cases[] = {{0, 16},     {1, 16},     {16, 16},    {17, 32},  {40, 48},
               {82, 96},    {1008, 1008}, {1009, 1024}, {1024, 1024}, {1025, 0}};
  for (const auto& c : cases) EXPECT_EQ(BlockBytes(c.n), c.bytes) << c.n;
}

TEST(Heap, AFreedBlockIsTakenAgainForItsSizeOnly) {
  void* const a = Allocate(40);
  void* const b = Allocate(100);
  Release(a);
  Release(b);
  EXPECT_EQ(Allocate(100), b);  // the last freed of its size comes first
  EXPECT_EQ(Allocate(33), a);   // 33 and 40 bytes take blocks of the same size
  void* const c = Allocate(40);
  EXPECT_NE(c, a);
  Release(a);
  Release(b);
  Release(c);
  Release(nullptr);  // nothing
}

TEST(Heap, BlocksGoBetweenThreads) {
  // Blocks made on some threads are freed on others and made again there: every block keeps
  // what was written into it, and the blocks made last are all distinct.
  constexpr int kThreads = 4;
  constexpr std::size_t kEach = 20000;
  std::vector<std::vector<std::pair<void*, std::size_t>>> made(kThreads);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&made, t] {
        for (std::size_t k = 0; k < kEach; ++k) {
          const std::size_t n = (k * 37 + static_cast<std::size_t>(t) * 11) % 300;
          void* const p = Allocate(n);
          Fill(p, n, static_cast<uint8_t>(k));
          made[static_cast<std::size_t>(t)].push_back({p, n});
        }
      });
    for (std::thread& th : threads) th.join();
  }
  std::vector<std::vector<std::pair<void*, std::size_t>>> again(kThreads);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&made, &again, t] {
        auto& theirs = made[static_cast<std::size_t>((t + 1) % kThreads)];
        for (std::size_t k = 0; k < theirs.size(); ++k) {
          EXPECT_TRUE(Holds(theirs[k].first, theirs[k].second, static_cast<uint8_t>(k)));
          Release(theirs[k].first);
        }
        for (std::size_t k = 0; k < kEach; ++k) {
          const std::size_t n = k % 300;
          void* const p = Allocate(n);
          Fill(p, n, static_cast<uint8_t>(k + 3));
          again[static_cast<std::size_t>(t)].push_back({p, n});
        }
      });
    for (std::thread& th : threads) th.join();
  }
  std::set<void*> distinct;
  for (const auto& blocks : again)
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      EXPECT_TRUE(Holds(blocks[k].first, blocks[k].second, static_cast<uint8_t>(k + 3)));
      distinct.insert(blocks[k].first);
      Release(blocks[k].first);
    }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads) * kEach);
}

TEST(Heap, AUsedUpRegionLeavesBlocksToTheSystemHeap) {
  // No new run from now on: sizes this thread has no room for come from the system heap, and
  // the blocks of the region and of the system heap are freed each where they belong.
  platform::heap::detail::LimitRegionForTests(0);
  std::vector<void*> blocks;
  bool system = false;
  for (std::size_t n = 1; n <= platform::heap::kLargest; n += 16) {
    for (int k = 0; k < 2000; ++k) {
      void* const p = Allocate(n);
      ASSERT_NE(p, nullptr);
      Fill(p, n, 5);
      system = system || !Owns(p);
      blocks.push_back(p);
    }
  }
  platform::heap::detail::LimitRegionForTests(SIZE_MAX);
  EXPECT_TRUE(system);
  for (void* p : blocks) Release(p);
  // The region goes on as before.
  void* const p = Allocate(24);
  EXPECT_TRUE(Owns(p));
  Release(p);
}

// Builds with the sanitizers keep the library's operator new: there is nothing to check.
#ifdef KELVO_OWN_HEAP_BUILT_IN
TEST(Heap, OperatorNewIsOnIt) {
  auto text = std::make_unique<std::u16string>(40, u'x');
  EXPECT_TRUE(Owns(text.get()));
  EXPECT_TRUE(Owns(text->data()));
  auto* many = new int[10];
  EXPECT_TRUE(Owns(many));
  delete[] many;
  auto* nothrow = new (std::nothrow) char[2000];
  EXPECT_FALSE(Owns(nothrow));  // a large block: the system heap's
  delete[] nothrow;
  ::operator delete(::operator new(48), 48);
}
#endif

#ifdef _WIN32
// A failed call's error survives a block made before it is read, also a thread's first one.
TEST(Heap, TheLastErrorSurvivesABlock) {
  std::thread([] {
    SetLastError(ERROR_FILE_NOT_FOUND);
    void* const first = Allocate(40);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SetLastError(ERROR_ACCESS_DENIED);
    Release(first);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }).join();
}
#endif

}  // namespace
