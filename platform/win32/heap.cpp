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

// The system's own slot rather than thread_local, which MinGW builds on emulated storage at
// some four times the cost of a lookup.
namespace {
DWORD Slot() noexcept {
  static const DWORD slot = TlsAlloc();
  return slot;
}
}  // namespace

void* ThreadCache() noexcept {
  const DWORD slot = Slot();
  if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  // TlsGetValue clears the last error, which a caller may be about to read after a failed
  // call with an allocation in between.
  const DWORD error = GetLastError();
  void* const cache = TlsGetValue(slot);
  SetLastError(error);
  return cache;
}

bool SetThreadCache(void* cache) noexcept {
  const DWORD slot = Slot();
  const DWORD error = GetLastError();
  const bool set = slot != TLS_OUT_OF_INDEXES && TlsSetValue(slot, cache);
  SetLastError(error);
  return set;
}

}  // namespace detail

}  // namespace platform::heap
