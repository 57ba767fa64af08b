/*
 * Keeps one seam table and its mutex, each built on first use.
 */
#include "platform/seams.h"

namespace platform {

std::mutex& detail::SeamsMutex() {
  static std::mutex mutex;
  return mutex;
}

Seams& detail::TheSeams() {
  static Seams seams;
  return seams;
}

void SetSeamsForTests(Seams seams) {
  // Keeps Seam from copying a half-assigned entry.
  std::lock_guard<std::mutex> lock(detail::SeamsMutex());
  detail::TheSeams() = std::move(seams);
}

}  // namespace platform
