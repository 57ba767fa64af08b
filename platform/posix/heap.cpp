// The region of the small-block heap: address space without access, made readable and
// writable a step at a time (so that only the part in use counts against the system's limit).
#include <sys/mman.h>

#include "platform/heap.h"

namespace platform::heap::detail {

void* ReserveRegion(std::size_t bytes) noexcept {
  void* const p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
  if (p == MAP_FAILED) return nullptr;
  return p;
}

bool CommitRegion(void* at, std::size_t bytes) noexcept {
  return mprotect(at, bytes, PROT_READ | PROT_WRITE) == 0;
}

}  // namespace platform::heap::detail
