// Operating-system services: whole text files with encodings, the program's path, file
// existence and deletion, and the Escape key. Paths are UTF-16 on every platform.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Encoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct ReadResult {
  bool ok = false;             // the file was read and decoded completely
  Encoding encoding = Encoding::Ansi;
  std::string error;           // why reading failed (for tests and diagnostics only)
};

// Reads a whole text file. The byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE and is
// skipped; without one the ANSI code page is used (CP932 on POSIX). Decoding is strict: a byte
// sequence that is not valid in the encoding fails the read. Lines end at CR LF, CR or LF.
ReadResult ReadTextFile(const std::u16string& path, std::vector<std::u16string>& lines);
// The same, as one decoded text with its line ends, for readers that walk it with ForEachLine
// and so need no string per line.
ReadResult ReadTextFile(const std::u16string& path, std::u16string& text);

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

// Writes count lines, each followed by CR LF, as UTF-8 with byte-order mark (utf8) or in the
// ANSI code page (characters it cannot represent become '?'), through ReplaceFileContent
// (platform/replace.h): never a partial file, false on any failure.
bool WriteTextFile(const std::u16string& path, const std::u16string* lines, std::size_t count,
                   bool utf8);
inline bool WriteTextFile(const std::u16string& path, const std::vector<std::u16string>& lines,
                          bool utf8) {
  return WriteTextFile(path, lines.data(), lines.size(), utf8);
}

// Full path of the running program (tests may replace it).
std::u16string ProgramPath();
void SetProgramPathForTests(std::u16string path);  // empty: the real one again

// True when a file (not a folder) exists; a link counts when its target exists.
bool FileExists(const std::u16string& path);
// Deletes a file; false on any failure, never throws.
bool RemoveFile(const std::u16string& path);

// Current physical state of the Escape key (tests may replace the probe).
bool EscapeDown();
void SetEscapeProbeForTests(std::function<bool()> probe);  // empty: the real key again

// Encoding helpers shared by both implementations (platform/textfile.cpp).
namespace detail {
bool DecodeUtf8(const char* p, std::size_t n, std::u16string& out);
bool DecodeUtf16(const char* p, std::size_t n, bool bigEndian, std::u16string& out);
void EncodeUtf8(std::u16string_view s, std::string& out);
// Per platform: the ANSI code page.
bool DecodeAnsi(const char* p, std::size_t n, std::u16string& out);
void EncodeAnsi(std::u16string_view s, std::string& out);
// Per platform: raw bytes of a file.
bool ReadAllBytes(const std::u16string& path, std::string& bytes, std::string& error);
}  // namespace detail

}  // namespace platform
