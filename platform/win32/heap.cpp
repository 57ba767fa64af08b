// The region of the small-block heap: reserved address space, committed a step at a time.
#include <windows.h>

#include "platform/heap.h"

namespace platform::heap {

// Large pages on Windows need a right that users do not have: nothing to do.
void PreferLargePages(void*, std::size_t) noexcept {}

namespace detail {

void* ReserveRegion(std::size_t bytes) noexcept {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitRegion(void* at, std::size_t bytes) noexcept {
  return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

}  // namespace detail

}  // namespace platform::heap
