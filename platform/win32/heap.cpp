// The region of the small-block heap: reserved address space, committed a step at a time.
#include <windows.h>

#include "platform/heap.h"

namespace platform::heap::detail {

void* ReserveRegion(std::size_t bytes) noexcept {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitRegion(void* at, std::size_t bytes) noexcept {
  return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

}  // namespace platform::heap::detail
