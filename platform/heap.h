// The program's own heap for small blocks.
//
// A large drawing keeps a million and more small texts at once: its lines in the command
// buffer and the texts of its entities. The system's heaps give each block a header of its own,
// take a lock or a dozen steps per block, and under Wine serialise every thread through one
// lock. Here blocks of up to kLargest bytes come from one large reserved region instead:
//
// - the region is cut into runs of kRunBytes, each run holding blocks of one size only (a
//   multiple of 16 bytes), so a block needs no header: a table gives each run its size;
// - every thread takes whole runs for itself and keeps its own list of freed blocks per size,
//   so allocating and freeing take no lock (a thread's freed blocks are its own to reuse,
//   whoever allocated them);
// - larger blocks, and every block once the region is used up or cannot be had, come from the
//   system's heap as before. Nothing is ever given back to the system before the process ends.
//
// The program and its benchmark put the global operator new and delete on it (own_heap.cpp);
// builds with the sanitizers keep the system's, so that those still check every block.
#pragma once

#include <cstddef>

namespace platform::heap {

inline constexpr std::size_t kLargest = 1024;
inline constexpr std::size_t kRunBytes = std::size_t{16} << 10;

// A block of at least n bytes, aligned to 16 bytes; nullptr when no memory is to be had.
void* Allocate(std::size_t n) noexcept;
// Gives back a block of Allocate (nullptr is nothing).
void Release(void* p) noexcept;
// Whether p lies in the region of small blocks (else it is the system heap's).
bool Owns(const void* p) noexcept;
// The bytes a block of n bytes takes in the region (0: it would come from the system heap).
std::size_t BlockBytes(std::size_t n) noexcept;

// A large block that is about to be filled from its start: where the system has large pages
// (Linux), its whole 2 MB parts take them, so filling it takes one page fault per 2 MB instead
// of 512. Only the part [p, p + bytes) that will surely be filled should be given: a large page
// counts whole in the memory the moment it is touched.
void PreferLargePages(void* p, std::size_t bytes) noexcept;

namespace detail {
// Tests: from now on no more than this many bytes of the region are handed out as runs.
void LimitRegionForTests(std::size_t bytes) noexcept;
// The system's part: reserves address space for the region (nullptr if none can be had), and
// makes a part of it usable (false: no memory).
void* ReserveRegion(std::size_t bytes) noexcept;
bool CommitRegion(void* at, std::size_t bytes) noexcept;
// The calling thread's own pointer for the heap (null until it is set); false: it cannot be.
void* ThreadCache() noexcept;
bool SetThreadCache(void* cache) noexcept;
}  // namespace detail

}  // namespace platform::heap
