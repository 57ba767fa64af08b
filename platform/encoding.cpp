// The encodings: UTF-8 and UTF-16 here, the ANSI code page through the system's converter
// (platform/<system>/files.cpp) with its answers for single characters kept, and the encoding
// of lines for a file.
#include "platform/encoding.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/tuning.h"

namespace platform {
namespace {

// The length of the run of ASCII bytes at the start of p[0, n), eight at a time.
std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i + 8 <= n) {
    uint64_t word = 0;
    std::memcpy(&word, p + i, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// Copies the run of ASCII units at the start of s[0, n) to o as bytes, eight at a time, and
// returns its length.
std::size_t NarrowAscii(const char16_t* s, std::size_t n, char* o) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  while (i + 16 <= n) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    const __m128i over = _mm_and_si128(_mm_or_si128(a, b), high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(a, b));
    i += 16;
  }
#endif
  while (i + 8 <= n) {
    unsigned any = 0;
    for (std::size_t k = 0; k < 8; ++k) any |= s[i + k];
    if (any >= 0x80) break;
    for (std::size_t k = 0; k < 8; ++k) o[i + k] = static_cast<char>(s[i + k]);
    i += 8;
  }
  while (i < n && s[i] < 0x80) {
    o[i] = static_cast<char>(s[i]);
    ++i;
  }
  return i;
}

// Puts s at o: each run of ASCII as it stands, and each other character through
// other(p, n, i, o), which puts the character at p[i] (i is advanced past it) and returns the
// new end, or nullptr to give up. Returns the end, or nullptr.
template <class Other>
char* PutUnits(std::u16string_view s, char* o, Other&& other) {
  const char16_t* p = s.data();
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = NarrowAscii(p + i, n - i, o);
    o += run;
    i += run;
    if (i >= n) break;
    o = other(p, n, i, o);
    if (o == nullptr) return nullptr;
  }
  return o;
}

// Puts the UTF-8 of s at o, which has room for three bytes per unit; returns the end. A lone
// surrogate has no UTF-8 form and becomes U+FFFD.
char* PutUtf8(std::u16string_view s, char* o) {
  return PutUnits(s, o, [](const char16_t* p, std::size_t n, std::size_t& i, char* out) {
    uint32_t cp = p[i++];
    if (cp >= 0xD800 && cp <= 0xDBFF && i < n && p[i] >= 0xDC00 && p[i] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(p[i++]) - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
  });
}

// The code point of the UTF-8 sequence of more than one byte at p (n bytes left, n > 0) and
// its length; 0 for a byte sequence that is not one character: a bad lead or trail byte, a cut
// sequence, an overlong form, a surrogate or a value above U+10FFFF.
std::size_t Utf8Sequence(const unsigned char* p, std::size_t n, uint32_t& cp) {
  const unsigned c = p[0];
  std::size_t need = 0;
  uint32_t min = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (n <= need) return 0;
  for (std::size_t k = 1; k <= need; ++k) {
    const unsigned t = p[k];
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return need + 1;
}

// The system's converter, asked once per character and its answer kept: a hand-over file has
// millions of characters but only a few hundred different ones, and one call per character
// costs far more than the rest of its reading and writing. Only used where the code page maps
// characters one by one (detail::AnsiByUnits). The entries are atomic so that the tables can
// be shared without a lock; an answer is the same whoever asks first.
//   decoding, per byte and per pair of bytes: kOne | unit, or kNone (not one character)
//   encoding, per UTF-16 unit: kOne | length << 16 | bytes, or kNone (asked every time)
constexpr uint32_t kOne = 1u << 24;
constexpr uint32_t kNone = 2u << 24;
std::atomic<uint32_t> g_byteChar[256];
std::atomic<uint32_t> g_pairChar[128 * 256];  // lead byte 0x80 … 0xFF, trail byte
std::atomic<uint32_t> g_unitBytes[65536];

uint32_t AskDecode(const char* p, std::size_t n) {
  std::u16string u;
  return detail::DecodeAnsiText(p, n, u) && u.size() == 1 ? kOne | u[0] : kNone;
}

uint32_t ByteChar(unsigned char b) {
  uint32_t e = g_byteChar[b].load(std::memory_order_relaxed);
  if (e == 0) {
    const char c = static_cast<char>(b);
    e = AskDecode(&c, 1);
    g_byteChar[b].store(e, std::memory_order_relaxed);
  }
  return e;
}

uint32_t PairChar(unsigned char lead, unsigned char trail) {
  std::atomic<uint32_t>& slot = g_pairChar[(lead - 0x80u) * 256u + trail];
  uint32_t e = slot.load(std::memory_order_relaxed);
  if (e == 0) {
    const char c[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    e = AskDecode(c, 2);
    slot.store(e, std::memory_order_relaxed);
  }
  return e;
}

uint32_t UnitBytes(char16_t unit) {
  std::atomic<uint32_t>& slot = g_unitBytes[unit];
  uint32_t e = slot.load(std::memory_order_relaxed);
  if (e == 0) {
    std::string b;
    // No converter: nothing is kept, and the caller asks again and fails.
    if (!detail::EncodeAnsiText(std::u16string_view(&unit, 1), b)) return kNone;
    e = kNone;
    if (b.size() == 1) e = kOne | 1u << 16 | static_cast<unsigned char>(b[0]);
    if (b.size() == 2) {
      e = kOne | 2u << 16 | static_cast<unsigned char>(b[0]) |
          static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8;
    }
    slot.store(e, std::memory_order_relaxed);
  }
  return e;
}

// Puts the ANSI bytes of s at o, which has room for two bytes per unit, through the kept
// answers alone; returns the end, or nullptr where a unit has no kept answer (the caller then
// asks the converter). Only where the code page maps characters one by one.
char* PutAnsiByUnits(std::u16string_view s, char* o) {
  return PutUnits(s, o, [](const char16_t* p, std::size_t, std::size_t& i, char* out) -> char* {
    const uint32_t e = UnitBytes(p[i++]);
    if (e == kNone) return nullptr;
    *out++ = static_cast<char>(e & 0xFF);
    if (((e >> 16) & 0xFF) == 2) *out++ = static_cast<char>((e >> 8) & 0xFF);
    return out;
  });
}

// Walks ANSI bytes character by character through the tables; f(unit) for each character.
// False when a character is not one the tables know (an invalid byte, a lead byte at the end,
// or a trail byte below 0x40, which a split on blanks, quotes and line ends could cut).
template <class F>
bool WalkAnsi(const char* text, std::size_t n, F&& f) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = AsciiRun(p + i, n - i);
    for (std::size_t k = 0; k < run; ++k) f(static_cast<char16_t>(p[i + k]));
    i += run;
    if (i >= n) break;
    const unsigned char b = p[i];
    const uint32_t one = ByteChar(b);
    if (one != kNone) {
      f(static_cast<char16_t>(one & 0xFFFF));
      ++i;
      continue;
    }
    if (i + 1 >= n || p[i + 1] < 0x40) return false;
    const uint32_t two = PairChar(b, p[i + 1]);
    if (two == kNone) return false;
    f(static_cast<char16_t>(two & 0xFFFF));
    i += 2;
  }
  return true;
}

}  // namespace

namespace detail {

bool DecodeUtf8(const char* p, std::size_t n, std::u16string& out) {
  out.reserve(out.size() + n);
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  std::size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      // Hand-over files are mostly ASCII: copy the whole run at once.
      const std::size_t j = i + AsciiRun(s + i, n - i);
      const std::size_t base = out.size();
      out.resize(base + (j - i));
      char16_t* o = out.data() + base;
      for (std::size_t k = i; k < j; ++k) *o++ = static_cast<char16_t>(s[k]);
      i = j;
      continue;
    }
    uint32_t cp = 0;
    const std::size_t len = Utf8Sequence(s + i, n - i, cp);
    if (len == 0) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return true;
}

bool DecodeUtf16(const char* p, std::size_t n, bool bigEndian, std::u16string& out) {
  if (n % 2 != 0) return false;
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  out.reserve(out.size() + n / 2);
  for (std::size_t i = 0; i < n; i += 2) {
    const unsigned a = s[i];
    const unsigned b = s[i + 1];
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  // A lone surrogate is not a character: refuse it rather than pass on something that cannot
  // be written back.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t c = out[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= out.size() || out[i + 1] < 0xDC00 || out[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

void EncodeUtf8(std::u16string_view s, std::string& out) {
  const std::size_t base = out.size();
  out.resize(base + 3 * s.size());
  out.resize(static_cast<std::size_t>(PutUtf8(s, out.data() + base) - out.data()));
}

void EncodeUtf16(std::u16string_view s, bool bigEndian, std::string& out) {
  out.reserve(out.size() + 2 * s.size());
  const auto put = [&](char16_t c) {
    const char lo = static_cast<char>(c & 0xFF);
    const char hi = static_cast<char>(c >> 8);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      put(c);
      put(s[++i]);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      put(0xFFFD);  // a lone surrogate, as in UTF-8: the file must read back
    } else {
      put(c);
    }
  }
}

bool DecodeAnsi(const char* p, std::size_t n, std::u16string& out) {
  bool ascii = true;
  for (std::size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(p[i]) < 0x80;
  if (ascii) {
    // Every ANSI code page agrees with ASCII; no need to ask the system.
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(p[i]));
    return true;
  }
  return DecodeAnsiText(p, n, out);
}

bool EncodeAnsi(std::u16string_view s, std::string& out) {
  // Every ANSI code page agrees with ASCII, so runs of it are copied at once, and only the
  // other characters go through the converter's kept answers (or the converter itself).
  const std::size_t base = out.size();
  if (AnsiByUnits()) {
    out.resize(base + 2 * s.size());
    if (char* end = PutAnsiByUnits(s, out.data() + base)) {
      out.resize(static_cast<std::size_t>(end - out.data()));
      return true;
    }
    out.resize(base);
  }
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t at = out.size();
    out.resize(at + (n - i));
    const std::size_t run = NarrowAscii(s.data() + i, n - i, out.data() + at);
    out.resize(at + run);
    i += run;
    if (i >= n) break;
    if (!AnsiByUnits()) return EncodeAnsiText(s.substr(i), out);
    const char16_t c = s[i++];
    const uint32_t e = UnitBytes(c);
    if (e == kNone) {
      if (!EncodeAnsiText(std::u16string_view(&c, 1), out)) return false;
    } else {
      out.push_back(static_cast<char>(e & 0xFF));
      if (((e >> 16) & 0xFF) == 2) out.push_back(static_cast<char>((e >> 8) & 0xFF));
    }
  }
  return true;
}

bool IsUtf8(const char* text, std::size_t n) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    i += AsciiRun(s + i, n - i);
    if (i >= n) break;
    uint32_t cp = 0;
    const std::size_t len = Utf8Sequence(s + i, n - i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool IsSplittableAnsi(const char* p, std::size_t n) {
  return AnsiByUnits() && WalkAnsi(p, n, [](char16_t) {});
}

}  // namespace detail

ReadResult DecodeText(std::string_view bytes, std::u16string& text) {
  text.clear();
  ReadResult r;
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  bool decoded = false;
  if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    r.encoding = Encoding::Utf8;
    decoded = detail::DecodeUtf8(p + 3, n - 3, text);
  } else if (n >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
    r.encoding = Encoding::Utf16LE;
    decoded = detail::DecodeUtf16(p + 2, n - 2, false, text);
  } else if (n >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
    r.encoding = Encoding::Utf16BE;
    decoded = detail::DecodeUtf16(p + 2, n - 2, true, text);
  } else {
    r.encoding = Encoding::Ansi;
    decoded = detail::DecodeAnsi(p, n, text);
  }
  if (!decoded) {
    text.clear();
    r.error = "the file is not valid in its encoding";
    return r;
  }
  r.ok = true;
  return r;
}

void DecodeBytes(ByteForm form, std::string_view bytes, std::u16string& out) {
  if (form == ByteForm::Utf8) {
    detail::DecodeUtf8(bytes.data(), bytes.size(), out);
  } else {
    WalkAnsi(bytes.data(), bytes.size(), [&out](char16_t c) { out.push_back(c); });
  }
}

// Lines are encoded straight into a piece of fixed size, which is handed on whenever the next
// line might not fit: a result of millions of lines never needs its bytes all at once.
detail::LineEncoder::LineEncoder(Encoding encoding, std::function<bool(std::string_view)> put)
    : encoding_(encoding), put_(std::move(put)), piece_(new char[tuning::kWritePiece]) {
  if (encoding == Encoding::Utf8) perUnit_ = 3;
  if (encoding == Encoding::Ansi && detail::AnsiByUnits()) perUnit_ = 2;
  switch (encoding) {
    case Encoding::Ansi: break;
    case Encoding::Utf8: Append("\xEF\xBB\xBF"); break;
    case Encoding::Utf16LE: Append("\xFF\xFE"); break;
    case Encoding::Utf16BE: Append("\xFE\xFF"); break;
  }
}

bool detail::LineEncoder::Flush() {
  const bool ok = !failed_ && (used_ == 0 || put_(std::string_view(piece_.get(), used_)));
  used_ = 0;
  failed_ = !ok;
  return ok;
}

bool detail::LineEncoder::Append(std::string_view b) {
  if (used_ + b.size() > tuning::kWritePiece && !Flush()) return false;
  if (b.size() > tuning::kWritePiece) {
    failed_ = !put_(b);
    return !failed_;
  }
  std::memcpy(piece_.get() + used_, b.data(), b.size());
  used_ += b.size();
  return true;
}

bool detail::LineEncoder::Add(std::u16string_view line) {
  static const std::u16string kLineEnd = u"\r\n";
  if (failed_) return false;
  // At most perUnit_ bytes per unit, where the line is put in place.
  const std::size_t most = perUnit_ * line.size() + 2;
  if (perUnit_ != 0 && most <= tuning::kWritePiece) {
    if (used_ + most > tuning::kWritePiece && !Flush()) return false;
    char* const at = piece_.get() + used_;
    char* end = encoding_ == Encoding::Utf8 ? PutUtf8(line, at) : PutAnsiByUnits(line, at);
    if (end != nullptr) {
      *end++ = '\r';
      *end++ = '\n';
      used_ = static_cast<std::size_t>(end - piece_.get());
      return true;
    }
  }
  other_.clear();
  switch (encoding_) {
    case Encoding::Ansi:
      if (!detail::EncodeAnsi(line, other_)) {
        failed_ = true;
        return false;
      }
      other_ += "\r\n";
      break;
    case Encoding::Utf8:
      detail::EncodeUtf8(line, other_);
      other_ += "\r\n";
      break;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
      detail::EncodeUtf16(line, encoding_ == Encoding::Utf16BE, other_);
      detail::EncodeUtf16(kLineEnd, encoding_ == Encoding::Utf16BE, other_);
      break;
  }
  return Append(other_);
}

namespace {

template <class LineT>
bool EncodeAll(const LineT* lines, std::size_t count, Encoding encoding,
               const std::function<bool(std::string_view)>& put) {
  detail::LineEncoder encoder(encoding, put);
  for (std::size_t i = 0; i < count; ++i)
    if (!encoder.Add(lines[i])) return false;
  return encoder.Finish();
}

}  // namespace

bool detail::EncodeLines(const std::u16string* lines, std::size_t count, Encoding encoding,
                         const std::function<bool(std::string_view)>& put) {
  return EncodeAll(lines, count, encoding, put);
}

bool detail::EncodeLines(const std::pmr::u16string* lines, std::size_t count, Encoding encoding,
                         const std::function<bool(std::string_view)>& put) {
  return EncodeAll(lines, count, encoding, put);
}

}  // namespace platform
