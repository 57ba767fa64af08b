// libfail_alloc.so: makes the Nth allocation of a process fail, for the memory tests of
// tests/faults/run.sh. Loaded with LD_PRELOAD, it stands in for malloc and its kin; operator new
// reaches it through malloc, and so does what the C library allocates for itself (iconv, stdio,
// dlopen).
//
//   KELVO_FAIL_ALLOC=N       the Nth allocation (from 1, counted from the start of the process)
//                            returns null, with errno ENOMEM; every other one succeeds. 0 or
//                            unset: none fails.
//   KELVO_ALLOC_REPORT=FILE  at the end of the process, FILE gets "allocations A failed F":
//                            how many were counted, and the number that failed (0: none).
//
// Counting starts once the library is loaded and has read its settings, so that the same run
// counts the same allocations every time (a small file is read and written on one thread).
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>

// glibc's own allocator, under the names it exports for those who replace malloc.
extern "C" {
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t count, std::size_t n);
void* __libc_realloc(void* p, std::size_t n);
void* __libc_memalign(std::size_t alignment, std::size_t n);
void __libc_free(void* p);
}

namespace {

std::atomic<long> g_count{0};
std::atomic<long> g_failed{0};
std::atomic<bool> g_started{false};
long g_failAt = 0;

// Reads the settings, and only then counts: getenv allocates nothing. What the system allocates
// for itself before (the loader, the C library's start) is not counted.
[[gnu::constructor(101)]] void Start() {
  if (const char* at = getenv("KELVO_FAIL_ALLOC")) g_failAt = strtol(at, nullptr, 10);
  g_started.store(true);
}

[[gnu::destructor(101)]] void Report() {
  const char* path = getenv("KELVO_ALLOC_REPORT");
  if (path == nullptr) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[64];
  const int n = snprintf(line, sizeof line, "allocations %ld failed %ld\n", g_count.load(),
                         g_failed.load());
  if (n > 0) {
    [[maybe_unused]] const ssize_t put = write(fd, line, static_cast<std::size_t>(n));
  }
  close(fd);
}

// Counts one allocation; true when it is the one to fail.
bool Fails() {
  if (!g_started.load(std::memory_order_relaxed)) return false;
  const long n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n != g_failAt) return false;
  g_failed.store(n, std::memory_order_relaxed);
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

void* malloc(std::size_t n) { return Fails() ? nullptr : __libc_malloc(n); }

void* calloc(std::size_t count, std::size_t n) {
  return Fails() ? nullptr : __libc_calloc(count, n);
}

void* realloc(void* p, std::size_t n) {
  // Shrinking to nothing frees; it allocates nothing that could fail.
  if (p != nullptr && n == 0) return __libc_realloc(p, n);
  return Fails() ? nullptr : __libc_realloc(p, n);
}

void* reallocarray(void* p, std::size_t count, std::size_t n) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, n, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, bytes);
}

void free(void* p) { __libc_free(p); }

void* memalign(std::size_t alignment, std::size_t n) {
  return Fails() ? nullptr : __libc_memalign(alignment, n);
}

void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }

int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (Fails()) return ENOMEM;
  void* p = __libc_memalign(alignment, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(std::size_t n) { return memalign(static_cast<std::size_t>(getpagesize()), n); }

void* pvalloc(std::size_t n) {
  const auto page = static_cast<std::size_t>(getpagesize());
  return memalign(page, (n + page - 1) / page * page);
}

}  // extern "C"
