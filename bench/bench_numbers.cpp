// The number format on the values a drawing is made of: coordinates on a grid (short
// decimals), and radii and corners as computed (all 17 digits of a double); the program's own
// conversions side by side with the standard library's, and the digits of a read number kept
// for its writing.
//
// Before any timing every candidate is checked against the program's own conversions on the
// same values and on a million random ones; a candidate that is not exact says so (and how
// often it differs), and the run fails when one that is meant to be exact differs once.
//
//   bench_numbers [google benchmark flags]   the check, then the timings, then a table of
//                                            per-number times and their ratio to our own
//   bench_numbers --check                    the check alone
//   bench_numbers --count                    each candidate 100 times over each set, for
//                                            valgrind --tool=callgrind (one function each)
//
// Side by side: taskset -c N bench_numbers --benchmark_repetitions=15
//   --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/NumberText.h"

namespace {

// ------------------------------------------------------------------------------- the values

std::vector<double> Values(bool computed) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-5000.0, 5000.0);
  std::vector<double> v(4096);
  for (double& x : v) x = computed ? d(rng) * 1.5 : std::round(d(rng) * 1e4) / 1e4;
  return v;
}

const std::vector<double>& Set(bool computed) {
  static const std::vector<double> grid = Values(false);
  static const std::vector<double> comp = Values(true);
  return computed ? comp : grid;
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The texts a hand-over file holds for a set: what the program writes for its values.
const std::vector<std::string>& Texts(bool computed) {
  static const auto make = [](bool c) {
    std::vector<std::string> t;
    for (const double x : Set(c)) t.push_back(Narrow(FloatToText(x)));
    return t;
  };
  static const std::vector<std::string> grid = make(false);
  static const std::vector<std::string> comp = make(true);
  return computed ? comp : grid;
}

// -------------------------------------------------------------- writers of the standard library

// Infinities, NaN and zeros as the program writes them; the candidates differ only after them.
std::size_t Special(char16_t* out, double v) {
  if (std::isnan(v)) {
    std::memcpy(out, u"NAN", 3 * sizeof(char16_t));
    return 3;
  }
  if (std::isinf(v)) {
    std::memcpy(out, v < 0 ? u"-INF" : u"INF", (v < 0 ? 4 : 3) * sizeof(char16_t));
    return v < 0 ? 4 : 3;
  }
  out[0] = u'0';
  return 1;
}

// std::to_chars in the general form with 15 digits ("%.15g"), its exponent "e-05" / "e+15"
// written as ours ("E-5", "E15"). It rounds the exact value to 15 digits once, where ours
// rounds to 18 digits first: so it differs where digits 16 to 18 round up to 500.
[[gnu::noinline]] std::size_t ToCharsGeneral15(char16_t* out, double v) {
  if (!std::isfinite(v) || v == 0.0) return Special(out, v);
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::size_t n = 0;
  for (const char* p = buf; p < r.ptr; ++p) {
    if (*p != 'e') {
      out[n++] = static_cast<char16_t>(*p);
      continue;
    }
    out[n++] = u'E';
    ++p;
    if (*p == '-') out[n++] = u'-';
    ++p;
    while (p + 1 < r.ptr && *p == '0') ++p;
    for (; p < r.ptr; ++p) out[n++] = static_cast<char16_t>(*p);
    break;
  }
  return n;
}

// The rule itself on the standard library: 18 digits from std::to_chars (scientific, 17 after
// the point), rounded to 15 by the 16th, laid out by our own layout.
[[gnu::noinline]] std::size_t ToCharsExact(char16_t* out, double v) {
  if (!std::isfinite(v) || v == 0.0) return Special(out, v);
  char buf[40];
  const double mag = std::fabs(v);
  const auto r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, 17);
  uint64_t r18 = static_cast<uint64_t>(buf[0] - '0');
  for (int k = 2; k < 19; ++k) r18 = r18 * 10 + static_cast<uint64_t>(buf[k] - '0');
  int exp10 = 0;
  std::from_chars(buf + 21, r.ptr, exp10);
  if (buf[20] == '-') exp10 = -exp10;
  uint64_t r15 = r18 / 1000 + (r18 % 1000 >= 500 ? 1 : 0);
  if (r15 == 1000000000000000ull) {
    r15 = 100000000000000ull;
    ++exp10;
  }
  return WriteDecimalText(out, v < 0, r15, exp10);
}

constexpr std::array<uint64_t, 16> kTens = [] {
  std::array<uint64_t, 16> t{};
  t[0] = 1;
  for (std::size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
  return t;
}();

// The shortest text that reads back as the same double (std::to_chars without a precision).
// Where it has at most 15 digits, those are the 15-digit rule's digits (two decimals of at
// most 15 digits are farther apart than a double's spacing, so the 15-digit rounding of the
// double is that one text; not so below the normal doubles, whose spacing is wider); otherwise
// our own writer.
[[gnu::noinline]] std::size_t ToCharsShortest(char16_t* out, double v) {
  if (!std::isfinite(v) || v == 0.0) return Special(out, v);
  if (std::fabs(v) < std::numeric_limits<double>::min()) return WriteFloatText(out, v);
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  uint64_t m = static_cast<uint64_t>(buf[0] - '0');
  int digits = 1;
  const char* p = buf + 1;
  if (*p == '.') {
    for (++p; *p != 'e'; ++p, ++digits) m = m * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (digits > 15) return WriteFloatText(out, v);
  int exp10 = 0;
  std::from_chars(p + 2, r.ptr, exp10);
  if (p[1] == '-') exp10 = -exp10;
  return WriteDecimalText(out, v < 0, m * kTens[static_cast<std::size_t>(15 - digits)], exp10);
}

[[gnu::noinline]] std::size_t Own(char16_t* out, double v) { return WriteFloatText(out, v); }

// --------------------------------------------------------------- readers of the standard library

// std::from_chars under the same grammar: blanks first, then an optional "+" (which from_chars
// does not take) or "-", digits with at most one point, an optional exponent, nothing after;
// "inf", "nan" and any value beyond a double's range read 0.
[[gnu::noinline]] double FromChars(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end && *p == ' ') ++p;
  if (p < end && *p == '+') {
    ++p;
    if (p < end && *p == '-') return 0.0;
  }
  const char* q = p < end && *p == '-' ? p + 1 : p;
  if (q == end || (*q != '.' && static_cast<unsigned>(*q - '0') > 9u)) return 0.0;
  double v = 0.0;
  const auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != end) return 0.0;
  return v;
}

[[gnu::noinline]] double OwnRead(std::string_view s) { return AsciiToFloat(s); }

// -------------------------------------------------------------- digits kept from the input

// A number read from a text of at most 15 significant digits is written back as those digits
// (a 15-digit decimal survives its trip through a double). Two ways to keep them:
//  - packed: the 15 digits, the exponent and the sign in one 64-bit word beside the double,
//    written by the layout without the rounding (the word is 0 where nothing is kept);
//  - text: the word's own bytes where they are already what the writer would write (no "+",
//    no leading or trailing zeros, no exponent), copied back as they are.
uint64_t Pack(uint64_t digits15, int exp10, bool neg) {
  return digits15 | (static_cast<uint64_t>(exp10 + 512) << 50) | (uint64_t{neg} << 60) |
         (uint64_t{1} << 61);
}

// The decimal length of 0 < m < 10^15.
int DecimalLength(uint64_t m) {
  const int t = (static_cast<int>(std::bit_width(m)) * 1233) >> 12;  // floor(log10 m) or one more
  return t - (m < kTens[static_cast<std::size_t>(t)] ? 1 : 0) + 1;
}

// The reader's fast form ("-123.4567", at most 19 digits) once more, keeping its digits.
[[gnu::noinline]] double ReadPacked(std::string_view s, uint64_t& kept) {
  kept = 0;
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  const char* const first = p;
  uint64_t m = 0;
  for (; p < end && static_cast<unsigned>(*p - '0') <= 9u; ++p)
    m = m * 10 + static_cast<unsigned>(*p - '0');
  std::size_t digits = static_cast<std::size_t>(p - first);
  std::size_t fraction = 0;
  if (p < end && *p == '.') {
    const char* const dot = ++p;
    for (; p < end && static_cast<unsigned>(*p - '0') <= 9u; ++p)
      m = m * 10 + static_cast<unsigned>(*p - '0');
    fraction = static_cast<std::size_t>(p - dot);
    digits += fraction;
  }
  if (p == end && digits > 0 && digits <= 19 && fraction <= 22 && m <= (uint64_t{1} << 53)) {
    if (m != 0 && m < 1000000000000000ull) {
      const int sig = DecimalLength(m);
      kept = Pack(m * kTens[static_cast<std::size_t>(15 - sig)],
                  sig - 1 - static_cast<int>(fraction), neg);
    }
    const double d = static_cast<double>(m) / std::array<double, 23>{
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22}[fraction];
    return neg ? -d : d;
  }
  return AsciiToFloat(s);
}

[[gnu::noinline]] std::size_t WritePacked(char16_t* out, double v, uint64_t kept) {
  if (kept == 0) return WriteFloatText(out, v);
  return WriteDecimalText(out, ((kept >> 60) & 1) != 0, kept & ((uint64_t{1} << 50) - 1),
                          static_cast<int>((kept >> 50) & 0x3FF) - 512);
}

// A kept text: at most 23 bytes and their count.
struct KeptText {
  uint8_t size = 0;
  char bytes[23];
};

// Whether the word is the writer's own text for its value (at most 15 significant digits, the
// fixed form): "-"? ("0" | [1-9][0-9]*) ("." [0-9]*[1-9])?, with at most three zeros after
// "0." and no "-0".
bool IsOwnText(std::string_view s) {
  std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  const std::size_t intFrom = i;
  while (i < s.size() && static_cast<unsigned>(s[i] - '0') <= 9u) ++i;
  const std::size_t intDigits = i - intFrom;
  if (intDigits == 0 || (intDigits > 1 && s[intFrom] == '0')) return false;
  const bool zeroInt = s[intFrom] == '0';
  if (i == s.size()) return !(zeroInt && intFrom == 1) && intDigits <= 15;
  if (s[i] != '.') return false;
  const std::size_t fracFrom = ++i;
  while (i < s.size() && static_cast<unsigned>(s[i] - '0') <= 9u) ++i;
  if (i != s.size() || i == fracFrom || s[i - 1] == '0') return false;
  std::size_t sig = zeroInt ? 0 : intDigits;
  std::size_t k = fracFrom;
  if (zeroInt) {
    while (s[k] == '0') ++k;
    if (k - fracFrom > 3) return false;  // below 1e-4: the scientific form
  }
  sig += i - k;
  return sig <= 15;
}

[[gnu::noinline]] double ReadText(std::string_view s, KeptText& kept) {
  const double v = AsciiToFloat(s);
  kept.size = 0;
  if (s.size() <= sizeof kept.bytes && IsOwnText(s)) {
    kept.size = static_cast<uint8_t>(s.size());
    // The whole slot: no length-dependent copy.
    std::memcpy(kept.bytes, s.data(), sizeof kept.bytes);
  }
  return v;
}

[[gnu::noinline]] std::size_t WriteText(char16_t* out, double v, const KeptText& kept) {
  if (kept.size == 0) return WriteFloatText(out, v);
  // 16 bytes widened at once (SSE2 on x86-64), the rest one by one.
  for (std::size_t k = 0; k < 23; ++k) out[k] = static_cast<unsigned char>(kept.bytes[k]);
  return kept.size;
}

// ------------------------------------------------------------------------------- the check

struct Mismatch {
  long count = 0;
  std::string example;
};

std::string Utf8(const char16_t* p, std::size_t n) { return std::string(p, p + n); }

template <class F>
Mismatch CompareWriter(F candidate, const std::vector<double>& values) {
  Mismatch m;
  char16_t a[kFloatTextMax + 8], b[kFloatTextMax + 8];
  for (const double v : values) {
    const std::size_t na = WriteFloatText(a, v);
    const std::size_t nb = candidate(b, v);
    if (na != nb || std::memcmp(a, b, na * sizeof(char16_t)) != 0) {
      if (m.count++ == 0) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%a", v);
        m.example = std::string(hex) + ": ours " + Utf8(a, na) + ", its " + Utf8(b, nb);
      }
    }
  }
  return m;
}

std::vector<double> RandomDoubles(std::size_t n, bool anyBits) {
  std::mt19937_64 rng(33);
  std::uniform_real_distribution<double> d(-1e5, 1e5);
  std::vector<double> v;
  v.reserve(n);
  while (v.size() < n) {
    double x = 0;
    if (anyBits) {
      const uint64_t bits = rng();
      std::memcpy(&x, &bits, sizeof x);
      if (!std::isfinite(x)) continue;
    } else {
      x = d(rng);
    }
    v.push_back(x);
  }
  return v;
}

// Random decimals of 1 to 15 significant digits, as a host could write them: the point
// anywhere, a few zeros before or after.
std::vector<std::string> ShortDecimals(std::size_t n) {
  std::mt19937_64 rng(15);
  std::vector<std::string> t;
  t.reserve(n);
  while (t.size() < n) {
    const int digits = 1 + static_cast<int>(rng() % 15);
    std::string s = (rng() & 1) ? "-" : "";
    std::string d;
    for (int k = 0; k < digits; ++k) d.push_back(static_cast<char>('0' + rng() % 10));
    // -4 … digits
    const int point = static_cast<int>(rng() % static_cast<uint64_t>(digits + 5)) - 4;
    if (point <= 0) {
      s += "0." + std::string(static_cast<std::size_t>(-point), '0') + d;
    } else if (point >= digits) {
      s += d;
    } else {
      s += d.substr(0, static_cast<std::size_t>(point)) + "." +
           d.substr(static_cast<std::size_t>(point));
    }
    t.push_back(s);
  }
  return t;
}

bool Check(bool print) {
  const std::vector<double> special = {0.0,     -0.0,    100,     1500,    12.5,   -2.25,
                                       0.001,   0.00123, 0.0001,  0.00001, 0.000012345,
                                       -0.00000015, 1.0 / 3, 2.0 / 3, 0.1 + 0.2,
                                       99999.99999999999, 123456789012345.0,
                                       999999999999999.9, 1234567890123456.0, 1e100,
                                       5e-324, 1.7976931348623157e308, 1e15, 1e-5, 9.5e-5};
  const std::vector<double> anyBits = RandomDoubles(1000000, true);
  const std::vector<double> drawing = RandomDoubles(1000000, false);
  struct Named {
    const char* name;
    const std::vector<double>* values;
  };
  const Named sets[] = {{"table", &special},       {"grid", &Set(false)},
                      {"computed", &Set(true)},  {"±1e5 random", &drawing},
                      {"any bits", &anyBits}};
  struct Candidate {
    const char* name;
    std::size_t (*write)(char16_t*, double);
    bool exact;  // meant to be exact: one difference fails the run
  };
  const Candidate writers[] = {{"to_chars general 15", ToCharsGeneral15, false},
                               {"to_chars 18 digits + our rounding", ToCharsExact, true},
                               {"to_chars shortest, else ours", ToCharsShortest, true}};
  bool ok = true;
  if (print) std::printf("Writers against WriteFloatText (texts that differ):\n");
  for (const Candidate& c : writers) {
    for (const Named& s : sets) {
      const Mismatch m = CompareWriter(c.write, *s.values);
      if (m.count != 0 && c.exact) ok = false;
      if (print) {
        std::printf("  %-34s %-12s %7ld of %7zu%s%s\n", c.name, s.name, m.count, s.values->size(),
                    m.count != 0 ? "  e.g. " : "", m.example.c_str());
      }
    }
  }

  // Readers: every text of the sets, 17-digit texts, short decimals and the grammar's cases.
  std::vector<std::string> texts = {"", " 1.5", "1.5 ", "1,5", "-.5e1", "1e", ".5", "5.", "-",
                                    ".", "E5", "+1", "+-1", "-+1", "inf", "nan", "-inf",
                                    "infinity", "0x10", "1e400", "-1e400", "1e-400", "1E-5",
                                    "1.79769313486232E308", "1.7976931348623157E308", "00012",
                                    "  -0", "1.5e+3", "1.5E-3", "12345678901234567890",
                                    "0.000000000000000000000000001", "4.9e-324",
                                    "2.2250738585072011e-308"};
  for (const Named& s : sets)
    for (const double v : *s.values) {
      texts.push_back(Narrow(FloatToText(v)));
      char buf[40];
      const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
      texts.emplace_back(buf, r.ptr);
    }
  const std::vector<std::string> shortTexts = ShortDecimals(1000000);
  texts.insert(texts.end(), shortTexts.begin(), shortTexts.end());
  long readDiff = 0;
  std::string readExample;
  for (const std::string& t : texts) {
    const double a = AsciiToFloat(t), b = FromChars(t);
    if (std::memcmp(&a, &b, sizeof a) != 0 && readDiff++ == 0) readExample = t;
  }
  if (readDiff != 0) ok = false;
  if (print) {
    std::printf("Reader std::from_chars against AsciiToFloat: %ld of %zu texts differ%s%s\n",
                readDiff, texts.size(), readDiff != 0 ? ", e.g. " : "", readExample.c_str());
  }

  // Kept digits: read, then written back unchanged, must be what the writer writes for the
  // value read.
  long packedDiff = 0, textDiff = 0, packedKept = 0, textKept = 0;
  std::string packedExample, textExample;
  for (const std::string& t : texts) {
    const double v = AsciiToFloat(t);
    char16_t want[kFloatTextMax + 8], got[kFloatTextMax + 8];
    const std::size_t nw = WriteFloatText(want, v);
    uint64_t packed = 0;
    const double vp = ReadPacked(t, packed);
    packedKept += packed != 0 ? 1 : 0;
    std::size_t ng = WritePacked(got, vp, packed);
    if ((ng != nw || std::memcmp(want, got, nw * 2) != 0 || std::memcmp(&v, &vp, sizeof v) != 0) &&
        packedDiff++ == 0)
      packedExample = t + " as " + Utf8(got, ng);
    KeptText kept;
    const double vt = ReadText(t, kept);
    textKept += kept.size != 0 ? 1 : 0;
    ng = WriteText(got, vt, kept);
    if ((ng != nw || std::memcmp(want, got, nw * 2) != 0) && textDiff++ == 0)
      textExample = t + " as " + Utf8(got, ng);
  }
  if (packedDiff != 0 || textDiff != 0) ok = false;
  if (print) {
    std::printf("Digits kept, read then written: packed %ld differ (%ld of %zu kept)%s%s; "
                "text %ld differ (%ld kept)%s%s\n",
                packedDiff, packedKept, texts.size(), packedDiff ? ", e.g. " : "",
                packedExample.c_str(), textDiff, textKept, textDiff ? ", e.g. " : "",
                textExample.c_str());
    std::printf("%s\n\n", ok ? "Every exact candidate is exact." : "AN EXACT CANDIDATE DIFFERS.");
  }
  return ok;
}

// ------------------------------------------------------------------------------- the timings

// Every benchmark is one pass over a set of 4,096 numbers; its time per number is the figure.

void Format(benchmark::State& state, bool computed) {
  const std::vector<double>& v = Set(computed);
  std::u16string line;
  for (auto _ : state) {
    line.clear();
    for (const double x : v) {
      line.push_back(u' ');
      AppendFloatText(line, x);
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}

// A writer alone, into a buffer of its own.
template <std::size_t (*W)(char16_t*, double)>
void Write(benchmark::State& state) {
  const std::vector<double>& v = Set(state.range(0) != 0);
  char16_t buf[kFloatTextMax + 8];
  for (auto _ : state) {
    std::size_t n = 0;
    for (const double x : v) {
      n += W(buf, x);
      benchmark::DoNotOptimize(buf);
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}

template <double (*R)(std::string_view)>
void Read(benchmark::State& state) {
  const std::vector<std::string>& t = Texts(state.range(0) != 0);
  for (auto _ : state) {
    double sum = 0.0;
    for (const std::string& s : t) sum += R(s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

void BM_ParseText(benchmark::State& state) {
  std::vector<std::u16string> t;
  // Widens the very texts BM_ParseBytes reads, so the two benchmarks differ in character type and
  // parser but not in input.
  for (const std::string& s : Texts(state.range(0) != 0)) t.emplace_back(s.begin(), s.end());
  for (auto _ : state) {
    double sum = 0.0;
    for (const std::u16string& s : t) sum += TextToFloat(s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

// Kept digits: what reading costs with the keeping, and what writing an unchanged number costs.
void ReadKeptPacked(benchmark::State& state) {
  const std::vector<std::string>& t = Texts(state.range(0) != 0);
  std::vector<uint64_t> kept(t.size());
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t k = 0; k < t.size(); ++k) sum += ReadPacked(t[k], kept[k]);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(kept.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

void ReadKeptText(benchmark::State& state) {
  const std::vector<std::string>& t = Texts(state.range(0) != 0);
  std::vector<KeptText> kept(t.size());
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t k = 0; k < t.size(); ++k) sum += ReadText(t[k], kept[k]);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(kept.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

void WriteKeptPacked(benchmark::State& state) {
  const std::vector<std::string>& t = Texts(state.range(0) != 0);
  std::vector<uint64_t> kept(t.size());
  std::vector<double> v(t.size());
  for (std::size_t k = 0; k < t.size(); ++k) v[k] = ReadPacked(t[k], kept[k]);
  char16_t buf[kFloatTextMax + 8];
  for (auto _ : state) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
      n += WritePacked(buf, v[k], kept[k]);
      benchmark::DoNotOptimize(buf);
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

void WriteKeptText(benchmark::State& state) {
  const std::vector<std::string>& t = Texts(state.range(0) != 0);
  std::vector<KeptText> kept(t.size());
  std::vector<double> v(t.size());
  for (std::size_t k = 0; k < t.size(); ++k) v[k] = ReadText(t[k], kept[k]);
  char16_t buf[kFloatTextMax + 8];
  for (auto _ : state) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
      n += WriteText(buf, v[k], kept[k]);
      benchmark::DoNotOptimize(buf);
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

void BM_FormatGridCoordinate(benchmark::State& state) { Format(state, false); }
void BM_FormatComputedValue(benchmark::State& state) { Format(state, true); }

// Arg 0: grid coordinates, 1: computed values.
BENCHMARK(BM_FormatGridCoordinate);
BENCHMARK(BM_FormatComputedValue);
BENCHMARK(Write<Own>)->Name("Write/own")->Arg(0)->Arg(1);
BENCHMARK(Write<ToCharsGeneral15>)->Name("Write/to_chars_general15")->Arg(0)->Arg(1);
BENCHMARK(Write<ToCharsExact>)->Name("Write/to_chars_exact")->Arg(0)->Arg(1);
BENCHMARK(Write<ToCharsShortest>)->Name("Write/to_chars_shortest")->Arg(0)->Arg(1);
BENCHMARK(WriteKeptPacked)->Name("Write/kept_packed")->Arg(0)->Arg(1);
BENCHMARK(WriteKeptText)->Name("Write/kept_text")->Arg(0)->Arg(1);
BENCHMARK(Read<OwnRead>)->Name("Read/own")->Arg(0)->Arg(1);
BENCHMARK(Read<FromChars>)->Name("Read/from_chars")->Arg(0)->Arg(1);
BENCHMARK(ReadKeptPacked)->Name("Read/kept_packed")->Arg(0)->Arg(1);
BENCHMARK(ReadKeptText)->Name("Read/kept_text")->Arg(0)->Arg(1);
BENCHMARK(BM_ParseText)->Arg(0)->Arg(1);

// The table after the timings: each candidate's time per number (median of the repetitions
// where there are some) and its ratio to our own on the same set.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      const auto ips = r.counters.find("items_per_second");
      if (ips == r.counters.end() || ips->second.value <= 0) continue;
      const std::string name = r.run_name.str();
      if (median || !medians_.count(name)) ns_[name] = 1e9 / ips->second.value;
      if (median) medians_[name] = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Table() const {
    std::printf(
        "\nns per number, and the ratio to our own on the same set (0 grid, 1 computed):\n");
    for (const auto& [name, ns] : ns_) {
      const std::size_t slash = name.find('/');
      const std::size_t last = name.rfind('/');
      if (slash == std::string::npos || slash == last) continue;
      const std::string own = name.substr(0, slash) + "/own" + name.substr(last);
      const auto o = ns_.find(own);
      if (o == ns_.end()) continue;
      std::printf("  %-30s %7.2f ns   %5.2f x own\n", name.c_str(), ns, ns / o->second);
    }
  }

 private:
  std::map<std::string, double> ns_;
  std::map<std::string, bool> medians_;
};

// For callgrind: each candidate over each set 100 times, one function per candidate, so that
// --toggle-collect or the inclusive cost of that function gives its instructions per number
// (divide by 819,200).
template <class F>
[[gnu::noinline]] std::size_t CountLoop(F f) {
  std::size_t n = 0;
  for (int round = 0; round < 100; ++round)
    for (int set = 0; set < 2; ++set) n += f(set != 0);
  return n;
}

std::size_t CountAll() {
  std::size_t total = 0;
  char16_t buf[kFloatTextMax + 8];
  const auto writes = [&](std::size_t (*w)(char16_t*, double)) {
    return CountLoop([&](bool c) {
      std::size_t n = 0;
      for (const double x : Set(c)) n += w(buf, x);
      return n;
    });
  };
  total += writes(Own);
  total += writes(ToCharsGeneral15);
  total += writes(ToCharsExact);
  total += writes(ToCharsShortest);
  const auto reads = [&](double (*r)(std::string_view)) {
    return CountLoop([&](bool c) {
      double sum = 0;
      for (const std::string& s : Texts(c)) sum += r(s);
      return static_cast<std::size_t>(sum != 0);
    });
  };
  total += reads(OwnRead);
  total += reads(FromChars);
  std::vector<uint64_t> packed(4096);
  std::vector<KeptText> text(4096);
  std::vector<double> v(4096);
  total += CountLoop([&](bool c) {
    const std::vector<std::string>& t = Texts(c);
    for (std::size_t k = 0; k < t.size(); ++k) v[k] = ReadPacked(t[k], packed[k]);
    std::size_t n = 0;
    for (std::size_t k = 0; k < t.size(); ++k) n += WritePacked(buf, v[k], packed[k]);
    return n;
  });
  total += CountLoop([&](bool c) {
    const std::vector<std::string>& t = Texts(c);
    for (std::size_t k = 0; k < t.size(); ++k) v[k] = ReadText(t[k], text[k]);
    std::size_t n = 0;
    for (std::size_t k = 0; k < t.size(); ++k) n += WriteText(buf, v[k], text[k]);
    return n;
  });
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  bool checkOnly = false, count = false;
  for (int k = 1; k < argc; ++k) {
    checkOnly = checkOnly || std::strcmp(argv[k], "--check") == 0;
    count = count || std::strcmp(argv[k], "--count") == 0;
  }
  if (count) {
    std::printf("%zu\n", CountAll());
    return 0;
  }
  if (!Check(true)) return 1;
  if (checkOnly) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Table();
  benchmark::Shutdown();
  return 0;
}
