// The CPUs this process may use, from its affinity mask.
#include <windows.h>

#include <bit>
#include <cstdint>

#include "platform/parallel.h"

namespace platform {

unsigned UsableCpus() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  const int n = std::popcount(static_cast<uint64_t>(process));
  return n > 0 ? static_cast<unsigned>(n) : 1u;
}

}  // namespace platform
