// The CPUs this process may use, from its affinity mask.
#include <sched.h>

#include <algorithm>
#include <thread>

#include "platform/parallel.h"

namespace platform {

unsigned UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A machine of more CPUs than the set holds refuses it: it has at least as many as the set.
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return std::max(1u, std::thread::hardware_concurrency());
  const int n = CPU_COUNT(&set);
  return n > 0 ? static_cast<unsigned>(n) : 1u;
}

}  // namespace platform
