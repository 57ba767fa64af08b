// Operating-system services: whole text files with encodings, the program's path, file
// existence and deletion, and the Escape key. Paths are UTF-16 on every platform.
#pragma once

#include <cstddef>
#include <exception>
#include <condition_variable>
#include <functional>
#include <memory_resource>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

class ByteSink;  // platform/replace.h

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

// Reads a whole text file and decodes it as DecodeText does. Lines end at CR LF, CR or LF.
ReadResult ReadTextFile(const std::u16string& path, std::vector<std::u16string>& lines);
// The same, as one decoded text with its line ends, for readers that walk it with ForEachLine
// and so need no string per line.
ReadResult ReadTextFile(const std::u16string& path, std::u16string& text);

// ---- for readers that split the bytes of a text themselves
//
// The form of those bytes: UTF-8, or the ANSI code page as checked by CheckTextBytes. In both
// a byte below 0x40 (the blank, the tab, the double quote, the equals sign, CR, LF and every
// control character among them) only ever stands for itself, never for part of a longer
// character, and a run of bytes below 0x80 is that ASCII text; so lines and words can be split
// on the bytes and numbers read from them, and only the texts need decoding.
enum class ByteForm { Utf8, Ansi };

// Checks the bytes of a whole text file in storage as DecodeText does, without decoding them:
// text is then the part to split (behind the byte-order mark) and form its form. A UTF-16 file,
// and an ANSI one with a character the quick check does not know, are decoded by the system and
// put back into storage as UTF-8. On failure storage is emptied and ok is false.
ReadResult CheckTextBytes(std::string& storage, std::string_view& text, ByteForm& form);
// The bytes of a text file as read for splitting: the file's own bytes, read into room that is
// not filled first (a large file in pieces by several threads at once), or, where they had to
// be converted, the UTF-8 of the file's characters.
class TextBytes {
 public:
  // Room for n bytes, its contents undefined; the earlier contents are gone.
  char* Room(std::size_t n);
  const char* Data() const { return room_.get(); }
  std::size_t Size() const { return size_; }
  void FreeRoom();
  std::string& Converted() { return converted_; }
  void Clear();

 private:
  std::unique_ptr<char[]> room_;
  std::size_t size_ = 0;
  std::string converted_;
};

// Reads a whole file into storage and checks it as CheckTextBytes does; text views storage.
ReadResult ReadTextBytes(const std::u16string& path, TextBytes& storage, std::string_view& text,
                         ByteForm& form);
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

// Writes count lines, each followed by CR LF, in the given encoding, with its byte-order mark
// where it has one. In the ANSI code page every UTF-16 unit of a character that the code page
// lacks becomes one '?'; a character it has only a look-alike for (a backslash for a yen sign)
// counts as lacking. The file is replaced through ReplaceFileContent (platform/replace.h), so
// that no failure leaves a partial file; false on any failure.
bool WriteTextFile(const std::u16string& path, const std::u16string* lines, std::size_t count,
                   Encoding encoding);
bool WriteTextFile(const std::u16string& path, const std::pmr::u16string* lines,
                   std::size_t count, Encoding encoding);

// A text file written as WriteTextFile writes it while its lines are still being made, so that
// the disk works beside the making and little is left to write at the end. A thread of its own
// writes the lines that are final to a temporary file beside the target, and moves it over the
// target only when Finish comes; until then the target stays as it is, and Abandon (or the
// destructor) removes the temporary file again. It never writes the target in place: where only
// that would do, Finish is false and the caller writes the file as ever. What the thread throws
// (no memory) removes the temporary file and is thrown again by Finish.
//
// The thread reads the lines where the caller keeps them; the caller keeps them in place while
// the thread may read them (from Ready to CatchUp, and during Finish), and moves them only while
// it holds HoldLines.
class GrowingTextFile {
 public:
  // lines[0, ready) are final already. Throws what std::thread throws.
  GrowingTextFile(std::u16string path, Encoding encoding, const std::pmr::u16string* lines,
                  std::size_t ready);
  ~GrowingTextFile() { Abandon(); }
  GrowingTextFile(const GrowingTextFile&) = delete;
  GrowingTextFile& operator=(const GrowingTextFile&) = delete;

  const std::u16string& Path() const { return path_; }
  Encoding FileEncoding() const { return encoding_; }
  // lines[0, upTo) are final: they no longer change, and none of them is taken back.
  void Ready(std::size_t upTo);
  // While the lock is held the thread reads no line, so that the lines may move; Moved then
  // says where they are.
  std::unique_lock<std::mutex> HoldLines() { return std::unique_lock<std::mutex>(linesMutex_); }
  void Moved(const std::pmr::u16string* lines) { lines_ = lines; }
  // Waits until the thread has read every line that is ready; it reads none after it until
  // Finish, so that the lines may move or grow freely.
  void CatchUp();
  // The file is to hold lines[0, count), all final, now at lines. Waits for the thread; true
  // when the target now holds them, false when nothing was written there. Throws what the
  // thread threw.
  bool Finish(const std::pmr::u16string* lines, std::size_t count);
  // The target stays as it is. Waits for the thread.
  void Abandon() noexcept;

 private:
  static constexpr std::size_t kNoEnd = static_cast<std::size_t>(-1);
  bool Produce(ByteSink& sink);
  void Run();

  const std::u16string path_;
  const Encoding encoding_;
  std::mutex linesMutex_;
  const std::pmr::u16string* lines_;  // under linesMutex_
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable read_;  // the thread has read more lines, or has ended
  std::size_t ready_;            // the rest under mutex_
  std::size_t end_ = kNoEnd;
  std::size_t wantAt_ = 0;       // the thread waits until ready_ reaches this
  std::size_t done_ = 0;         // lines the thread has read
  bool catchUp_ = false;         // the caller waits for the thread to read every ready line
  bool waiting_ = false;
  bool abandoned_ = false;
  bool ended_ = false;
  bool written_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};
inline bool WriteTextFile(const std::u16string& path, const std::vector<std::u16string>& lines,
                          Encoding encoding) {
  return WriteTextFile(path, lines.data(), lines.size(), encoding);
}

// Full path of the running program (tests may replace it).
std::u16string ProgramPath();
void SetProgramPathForTests(std::u16string path);  // empty: the real one again

// True when a file (not a folder) exists; a link counts when its target exists. False for an
// empty path.
bool FileExists(const std::u16string& path);
// Deletes a file; false on any failure (an empty path, a folder, no such file, access denied,
// the file in use), never throws.
bool RemoveFile(const std::u16string& path);

// Whether waking a thread that waits for work is a call into the system that costs as much as
// a good deal of the work itself: on Windows it goes through the kernel, and under Wine, where
// the product is tested, through the Wine server. Threads there hand each other larger pieces.
#ifdef _WIN32
inline constexpr bool kCostlyWakeUps = true;
#else
inline constexpr bool kCostlyWakeUps = false;
#endif

// Current physical state of the Escape key (tests may replace the probe).
bool EscapeDown();
void SetEscapeProbeForTests(std::function<bool()> probe);  // empty: the real key again

// Shared by both implementations (platform/files.cpp).
namespace detail {
bool DecodeUtf8(const char* p, std::size_t n, std::u16string& out);
bool DecodeUtf16(const char* p, std::size_t n, bool bigEndian, std::u16string& out);
void EncodeUtf8(std::u16string_view s, std::string& out);
void EncodeUtf16(std::u16string_view s, bool bigEndian, std::string& out);
bool DecodeAnsi(const char* p, std::size_t n, std::u16string& out);
void EncodeAnsi(std::u16string_view s, std::string& out);
// The bytes WriteTextFile writes for these lines, handed to put in pieces of at most 256 KB
// (a longer line goes whole); stops with false as soon as put returns false.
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
  static constexpr std::size_t kPiece = std::size_t{1} << 18;
  bool Flush();
  bool Append(std::string_view bytes);

  Encoding encoding_;
  std::function<bool(std::string_view)> put_;
  std::string piece_;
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
// rule of WriteTextFile.
bool DecodeAnsiText(const char* p, std::size_t n, std::u16string& out);
void EncodeAnsiText(std::u16string_view s, std::string& out);
// Reads up to n bytes of an open file at offset into to: the bytes read, 0 at its end, -1 on
// an error (which it describes). Threads may read side by side.
using ReadAt = std::function<long long(std::size_t offset, char* to, std::size_t n)>;
using FileUse = std::function<bool(std::size_t size, const ReadAt& readAt)>;
// Per platform: opens a regular file for reading and calls use with its size and a way to read
// it; false (and error) when the file cannot be opened, else what use returned.
bool WithFile(const std::u16string& path, std::string& error, const FileUse& use);
// Raw bytes of a file.
bool ReadAllBytes(const std::u16string& path, std::string& bytes, std::string& error);
// The same into storage's room; a file of some megabytes is read in pieces at once, each by a
// thread of its own, so that the copying and the first touch of the memory go side by side.
bool ReadAllBytes(const std::u16string& path, TextBytes& storage, std::string& error);
// Reads [0, size) to `to` in pieces, on several threads where size is large. False unless every
// piece was read whole.
bool ReadPieces(char* to, std::size_t size, const ReadAt& readAt);
// The system's answers where tests have not replaced them.
std::u16string SystemProgramPath();
bool SystemEscapeDown();
}  // namespace detail

}  // namespace platform
