// Puts the global operator new and delete on the small-block heap (platform/heap.h). Linked
// into the program and its benchmark only: builds with the sanitizers keep the library's, whose
// blocks those check.
//
// Every ordinary form is replaced, so that no form of the library's own is left to meet a
// block of ours; the aligned forms stay the library's, which keep to their own blocks.
#include <cstddef>
#include <new>

#include "platform/heap.h"

namespace {

void* AllocateOrThrow(std::size_t n) {
  for (;;) {
    if (void* const p = platform::heap::Allocate(n)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(std::size_t n) noexcept {
  try {
    return AllocateOrThrow(n);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n); }

void operator delete(void* p) noexcept { platform::heap::Release(p); }
void operator delete[](void* p) noexcept { platform::heap::Release(p); }
void operator delete(void* p, std::size_t) noexcept { platform::heap::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { platform::heap::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { platform::heap::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { platform::heap::Release(p); }
