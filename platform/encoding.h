// The encodings of text files, with no system call of their own: UTF-8 and UTF-16 here, the
// ANSI code page through the system's converter (per platform), its answers for single
// characters kept. Decoding is strict: bytes that are not valid in the encoding fail.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>

namespace platform {

// How a text file is stored. Reading tells which one a file uses; writing takes it back.
enum class Encoding {
  Ansi,     // the system's ANSI code page, no byte-order mark (CP932 on POSIX)
  Utf8,     // UTF-8 with byte-order mark
  Utf16LE,  // UTF-16 little-endian with byte-order mark
  Utf16BE,  // UTF-16 big-endian with byte-order mark
};

struct ReadResult {
  bool ok = false;             // the file was read and decoded completely
  Encoding encoding = Encoding::Ansi;
  std::string error;           // why reading failed (for tests and diagnostics only)
};

// Decodes the bytes of a whole text file. The byte-order mark selects UTF-8, UTF-16 LE or
// UTF-16 BE and is skipped; without one the ANSI code page is used. Decoding is strict: a byte
// sequence that is not valid in the encoding fails, and text is then empty.
ReadResult DecodeText(std::string_view bytes, std::u16string& text);

// ---- for readers that split the bytes of a text themselves
//
// The form of those bytes: UTF-8, or the ANSI code page as checked by CheckTextBytes. In both
// a byte below 0x40 (the blank, the tab, the double quote, the equals sign, CR, LF and every
// control character among them) only ever stands for itself, never for part of a longer
// character, and a run of bytes below 0x80 is that ASCII text; so lines and words can be split
// on the bytes and numbers read from them, and only the texts need decoding.
enum class ByteForm { Utf8, Ansi };

// Appends the UTF-16 of checked bytes (a run of whole characters of a text that was checked).
void DecodeBytes(ByteForm form, std::string_view bytes, std::u16string& out);

// Calls f(std::u16string_view) for each line of text. Lines end at CR LF, CR or LF; a line end
// after the last line does not start another, empty line.
template <class F>
void ForEachLine(std::u16string_view text, F&& f) {
  std::size_t start = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      f(text.substr(start, i - start));
      i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2u : 1u;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) f(text.substr(start));
}

namespace detail {
bool DecodeUtf8(const char* p, std::size_t n, std::u16string& out);
bool DecodeUtf16(const char* p, std::size_t n, bool bigEndian, std::u16string& out);
void EncodeUtf8(std::u16string_view s, std::string& out);
void EncodeUtf16(std::u16string_view s, bool bigEndian, std::string& out);
bool DecodeAnsi(const char* p, std::size_t n, std::u16string& out);
// False (out then holds part of it) when the text could not be converted at all: the system's
// converter could not be had. A character the code page lacks is no failure: it is '?'.
bool EncodeAnsi(std::u16string_view s, std::string& out);
// The bytes WriteTextFile writes for these lines (each followed by CR LF, the byte-order mark
// first where the encoding has one; in the ANSI code page every UTF-16 unit of a character that
// the code page lacks becomes one '?'), handed to put in pieces of at most 256 KB (a longer
// line goes whole); stops with false as soon as put returns false, or as soon as a line cannot
// be converted at all (see EncodeAnsi).
bool EncodeLines(const std::u16string* lines, std::size_t count, Encoding encoding,
                 const std::function<bool(std::string_view)>& put);
bool EncodeLines(const std::pmr::u16string* lines, std::size_t count, Encoding encoding,
                 const std::function<bool(std::string_view)>& put);
// The same a line at a time: the byte-order mark first, Finish after the last line. Every call
// is false once put has returned false.
class LineEncoder {
 public:
  LineEncoder(Encoding encoding, std::function<bool(std::string_view)> put);
  bool Add(std::u16string_view line);
  bool Finish() { return Flush(); }

 private:
  bool Flush();
  bool Append(std::string_view bytes);

  Encoding encoding_;
  std::function<bool(std::string_view)> put_;
  // Not filled first: only what a line writes is touched (a settings file of 50 bytes takes one
  // page of it, not 64).
  std::unique_ptr<char[]> piece_;
  std::size_t used_ = 0;
  std::size_t perUnit_ = 0;  // at most this many bytes per unit, where a line is put in place
  std::string other_;        // a line that is not put in place
  bool failed_ = false;
};

// Strict checks without decoding: UTF-8, and ANSI text whose every character the converter's
// kept answers cover (false also where the code page does not map characters one by one).
bool IsUtf8(const char* p, std::size_t n);
bool IsSplittableAnsi(const char* p, std::size_t n);

// Per platform (platform/<system>/files.cpp).
// Whether the ANSI code page maps each character on its own, a UTF-16 unit to at most two
// bytes and back, so that the converter's answers for single characters can be kept.
bool AnsiByUnits();
// The ANSI code page for text that is not plain ASCII: strict decoding, and encoding by the
// rule of WriteTextFile. Both are false where the system's converter cannot be had (see
// ConverterError), and throw std::bad_alloc where it lacked the memory for it.
bool DecodeAnsiText(const char* p, std::size_t n, std::u16string& out);
bool EncodeAnsiText(std::u16string_view s, std::string& out);
// Why the system's converter could not be had at the last try on this thread, as the system's
// error code; 0 where it could (or the system needs none opened). A write whose content was
// given up for it tells this reason.
unsigned long ConverterError();
}  // namespace detail

}  // namespace platform
