/*
 * Stateless helpers: plain arithmetic, and thin calls into the platform layer that turn away empty
 * file names first.
 */
#include "util/MyFunc.h"

#include <cmath>
#include <cstdint>

#include "platform/files.h"

double PointDist(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

// Red fills the lowest byte, then green, then blue: 1, 2, 3 gives 1 + 512 + 196608 = 197121.
int32_t RGBValue(int32_t r, int32_t g, int32_t b) {
  // Wrap like 32-bit arithmetic instead of overflowing for components outside 0..255.
  const uint32_t v = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                     static_cast<uint32_t>(b) * 65536u;
  return static_cast<int32_t>(v);
}

bool FileFound(const std::u16string& name) { return !name.empty() && platform::FileExists(name); }

bool FileRemove(const std::u16string& name) { return !name.empty() && platform::RemoveFile(name); }

bool EscPressed() { return platform::EscapeDown(); }
