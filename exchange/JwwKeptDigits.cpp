#include "exchange/JwwKeptDigits.h"

#include <bit>
#include <cmath>

#include "util/NumberText.h"

namespace jww {

namespace {

// The powers of ten that are exact doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kPow10Int[] = {1ull,
                                  10ull,
                                  100ull,
                                  1000ull,
                                  10000ull,
                                  100000ull,
                                  1000000ull,
                                  10000000ull,
                                  100000000ull,
                                  1000000000ull,
                                  10000000000ull,
                                  100000000000ull,
                                  1000000000000ull,
                                  10000000000000ull,
                                  100000000000000ull,
                                  1000000000000000ull};

// Kept digits: the integer m (below 10^15) in the low 50 bits, the count f of its digits after
// the point (0 … 22) above them, and the top bit set, so that nothing kept is 0.
constexpr int kFractionShift = 50;
constexpr uint64_t kKept = uint64_t{1} << 63;
constexpr uint64_t kDigitsMask = (uint64_t{1} << kFractionShift) - 1;

const char* GatherDigits(const char* p, const char* end, uint64_t& m) {
  // At most 19 digits fit; a longer run leaves p short of the end, which makes the word take
  // the general rule.
  for (int k = 0; p < end && k < 20; ++p, ++k) {
    const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (d > 9) break;
    m = m * 10 + d;
  }
  return p;
}

}  // namespace

double ReadKeptDigits(std::string_view word, uint64_t& kept) {
  kept = kNoDigits;
  // The reader's own fast path (AsciiToFloat), step for step, so that its double is the same:
  // at most 19 digits making at most 2^53, scaled by at most 10^22 in one division.
  const char* p = word.data();
  const char* const end = p + word.size();
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  const char* const first = p;
  uint64_t m = 0;
  p = GatherDigits(p, end, m);
  std::size_t digits = static_cast<std::size_t>(p - first);
  std::size_t fraction = 0;
  if (p < end && *p == '.') {
    const char* const dot = ++p;
    p = GatherDigits(p, end, m);
    fraction = static_cast<std::size_t>(p - dot);
    digits += fraction;
  }
  if (p == end && digits > 0 && digits <= 19 && fraction <= 22 && m <= (uint64_t{1} << 53)) {
    const double d = static_cast<double>(m) / kPow10[fraction];
    if (m != 0 && m < kPow10Int[15])
      kept = kKept | (static_cast<uint64_t>(fraction) << kFractionShift) | m;
    return neg ? -d : d;
  }
  return AsciiToFloat(word);
}

char* PutKeptDigits(char* out, double v, uint64_t kept) {
  if (kept == kNoDigits) return nullptr;
  const uint64_t m = kept & kDigitsMask;
  const int fraction = static_cast<int>((kept >> kFractionShift) & 0x1F);
  // Both exact, so the quotient is the double nearest m / 10^fraction: v is that number, or the
  // digits are not its own.
  const double mag = std::fabs(v);
  if (!(static_cast<double>(m) / kPow10[fraction] == mag)) return nullptr;
  // The digits as d1 … d15 (m has n of them), the first one's power of ten.
  // (m's bit width × log10 2 is its count of digits, or one more.)
  const int t = (static_cast<int>(std::bit_width(m)) * 1233) >> 12;
  const int n = t + 1 - (m < kPow10Int[t] ? 1 : 0);
  const uint64_t digits15 = m * kPow10Int[15 - n];
  return out + WriteDecimalText(out, v < 0, digits15, n - 1 - fraction);
}

}  // namespace jww
