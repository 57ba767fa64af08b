#include "platform/heap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform::heap {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kSizes = kLargest / kGranule;  // sizes 16, 32, ... kLargest: 1 ... kSizes
// Address space tried for the region, largest first; the region is made usable a step at a
// time as runs are taken, so only what is used costs memory.
constexpr std::size_t kRegionTries[] = {std::size_t{16} << 30, std::size_t{4} << 30,
                                        std::size_t{1} << 30};
constexpr std::size_t kMaxRegion = kRegionTries[0];
constexpr std::size_t kCommitStep = std::size_t{4} << 20;
constexpr std::size_t kAlign = std::size_t{64} << 10;

// The size of the blocks of each run (in granules; 0: not handed out yet).
uint8_t g_runSize[kMaxRegion / kRunBytes];

struct Region {
  char* base = nullptr;
  std::size_t size = 0;
};

std::atomic<int> g_state{0};  // 0 not tried, 1 being reserved, 2 done (base may be null)
Region g_region;
std::atomic<std::size_t> g_limit{kMaxRegion};

std::mutex g_claimMutex;
std::size_t g_claimed = 0;    // bytes of the region handed out as runs
std::size_t g_committed = 0;  // bytes of the region made usable

const Region& TheRegion() noexcept {
  if (g_state.load(std::memory_order_acquire) == 2) return g_region;
  int expected = 0;
  if (g_state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    for (const std::size_t bytes : kRegionTries) {
      void* const p = detail::ReserveRegion(bytes + kAlign);
      if (p == nullptr) continue;
      const auto at = reinterpret_cast<uintptr_t>(p);
      g_region.base = reinterpret_cast<char*>((at + kAlign - 1) & ~(uintptr_t{kAlign} - 1));
      g_region.size = bytes;
      break;
    }
    g_state.store(2, std::memory_order_release);
    return g_region;
  }
  while (g_state.load(std::memory_order_acquire) != 2) std::this_thread::yield();
  return g_region;
}

// What each thread keeps: per block size its freed blocks and what is left of its run.
struct Cache {
  void* freed[kSizes + 1];
  char* next[kSizes + 1];
  char* end[kSizes + 1];
  Cache* older;  // every thread's cache stays on one list: none is lost with its thread
};
std::atomic<Cache*> g_caches{nullptr};
// The calling thread's, made on its first block and, like its blocks, kept to the end; null
// when not even that can be had.
Cache* TheCache() noexcept {
  if (void* const c = detail::ThreadCache()) return static_cast<Cache*>(c);
  auto* const c = static_cast<Cache*>(std::calloc(1, sizeof(Cache)));
  if (c == nullptr) return nullptr;
  if (!detail::SetThreadCache(c)) {
    std::free(c);
    return nullptr;
  }
  c->older = g_caches.load(std::memory_order_relaxed);
  while (!g_caches.compare_exchange_weak(c->older, c, std::memory_order_release,
                                         std::memory_order_relaxed)) {
  }
  return c;
}

// The block size for n bytes (at most kLargest), in granules.
std::size_t Granules(std::size_t n) noexcept { return n == 0 ? 1 : (n + kGranule - 1) / kGranule; }

// A new run for blocks of this many granules, or false when the region has no more.
bool TakeRun(Cache& c, std::size_t granules) noexcept {
  const Region& r = TheRegion();
  if (r.base == nullptr) return false;
  char* run = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_claimMutex);
    const std::size_t limit = std::min(r.size, g_limit.load(std::memory_order_relaxed));
    if (g_claimed + kRunBytes > limit) return false;
    if (g_claimed + kRunBytes > g_committed) {
      const std::size_t step = std::min(kCommitStep, r.size - g_committed);
      if (!detail::CommitRegion(r.base + g_committed, step)) return false;
      g_committed += step;
    }
    run = r.base + g_claimed;
    g_runSize[g_claimed / kRunBytes] = static_cast<uint8_t>(granules);
    g_claimed += kRunBytes;
  }
  const std::size_t block = granules * kGranule;
  c.next[granules] = run;
  c.end[granules] = run + kRunBytes / block * block;
  return true;
}

}  // namespace

std::size_t BlockBytes(std::size_t n) noexcept {
  return n > kLargest ? 0 : Granules(n) * kGranule;
}

void* Allocate(std::size_t n) noexcept {
  if (n <= kLargest) {
    const std::size_t granules = Granules(n);
    if (Cache* const cache = TheCache()) {
      Cache& c = *cache;
      if (void* const p = c.freed[granules]) {
        c.freed[granules] = *static_cast<void**>(p);
        return p;
      }
      if (c.next[granules] != c.end[granules] || TakeRun(c, granules)) {
        char* const p = c.next[granules];
        c.next[granules] = p + granules * kGranule;
        return p;
      }
    }
  }
  return std::malloc(n == 0 ? 1 : n);
}

bool Owns(const void* p) noexcept {
  if (g_state.load(std::memory_order_acquire) != 2) return false;
  const auto at = reinterpret_cast<uintptr_t>(p);
  const auto base = reinterpret_cast<uintptr_t>(g_region.base);
  return g_region.base != nullptr && at >= base && at - base < g_region.size;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  if (!Owns(p)) {
    std::free(p);
    return;
  }
  const auto offset = static_cast<std::size_t>(static_cast<char*>(p) - g_region.base);
  const std::size_t granules = g_runSize[offset / kRunBytes];
  Cache* const c = TheCache();
  if (c == nullptr) return;  // kept unused: no list to put it on
  *static_cast<void**>(p) = c->freed[granules];
  c->freed[granules] = p;
}

void detail::LimitRegionForTests(std::size_t bytes) noexcept {
  g_limit.store(bytes, std::memory_order_relaxed);
}

}  // namespace platform::heap
