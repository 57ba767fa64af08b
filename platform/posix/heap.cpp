// The region of the small-block heap: address space without access, made readable and
// writable a step at a time (so that only the part in use counts against the system's limit).
#include <sys/mman.h>

#include <cstdint>

#include "platform/heap.h"

namespace platform::heap {

void PreferLargePages(void* p, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  if (bytes < 4 * kLarge) return;  // the heap's own blocks are left alone
  const auto from = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
  const auto to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLarge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

namespace detail {

void* ReserveRegion(std::size_t bytes) noexcept {
  void* const p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
  if (p == MAP_FAILED) return nullptr;
  return p;
}

bool CommitRegion(void* at, std::size_t bytes) noexcept {
  return mprotect(at, bytes, PROT_READ | PROT_WRITE) == 0;
}

namespace {
thread_local void* t_cache = nullptr;
}  // namespace

void* ThreadCache() noexcept { return t_cache; }
bool SetThreadCache(void* cache) noexcept {
  t_cache = cache;
  return true;
}

}  // namespace detail

}  // namespace platform::heap
