// Whole text files: read with their encoding found from the byte-order mark, written through
// the safe replacement (platform/replace.h). A large file is read in pieces, and checked in
// parts, side by side (platform/parallel.h).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"

namespace platform {

// Reads a whole text file and decodes it as DecodeText does. Lines end at CR LF, CR or LF.
ReadResult ReadTextFile(const std::u16string& path, std::vector<std::u16string>& lines);
// The same, as one decoded text with its line ends, for readers that walk it with ForEachLine
// and so need no string per line.
ReadResult ReadTextFile(const std::u16string& path, std::u16string& text);

// Reads only the start of a text file, for a file that is of use only there (the settings): at
// most `most` bytes. A longer file is cut after the last line end within them, so that only
// whole lines are read (none, when the first line is longer); the lines are then decoded as
// ReadTextFile does. The memory it takes is bounded by `most`, however large the file. Where
// bytes is given, it gets the file's bytes when the file ended within the limit and was
// decoded, and is emptied otherwise.
ReadResult ReadTextFileHead(const std::u16string& path, std::size_t most,
                            std::vector<std::u16string>& lines, std::string* bytes = nullptr);

// Checks the bytes of a whole text file in storage as DecodeText does, without decoding them:
// text is then the part to split (behind the byte-order mark) and form its form. A UTF-16 file,
// and an ANSI one with a character the quick check does not know, are decoded by the system and
// put back into storage as UTF-8. Unlike DecodeText, a text that holds U+0000 fails too: no
// hand-over holds one, and a file of NULs is what a crash leaves. On failure storage is emptied
// and ok is false.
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
// Throws what reading it threw (no memory).
ReadResult ReadTextBytes(const std::u16string& path, TextBytes& storage, std::string_view& text,
                         ByteForm& form);

// Writes count lines, each followed by CR LF, in the given encoding, with its byte-order mark
// where it has one (see detail::EncodeLines). The file is replaced through ReplaceFileContent
// (platform/replace.h), so that no failure leaves a partial file; false on any failure.
// Where it must be written in place, it is written as a plain write would, or, with stubLine,
// behind that line (InPlace::kBehindStub): a line that the file's reader takes as "nothing to
// do" whatever follows it, encoded as long as the first line and different in one byte.
bool WriteTextFile(const std::u16string& path, const std::u16string* lines, std::size_t count,
                   Encoding encoding, const std::u16string* stubLine = nullptr);
bool WriteTextFile(const std::u16string& path, const std::pmr::u16string* lines,
                   std::size_t count, Encoding encoding, const std::u16string* stubLine = nullptr);
inline bool WriteTextFile(const std::u16string& path, const std::vector<std::u16string>& lines,
                          Encoding encoding) {
  return WriteTextFile(path, lines.data(), lines.size(), encoding);
}
// The bytes WriteTextFile writes for these lines, for a file small enough to hold at once (to
// tell whether writing it would change it); false where they cannot be converted (see
// detail::EncodeLines).
bool TextFileBytes(const std::vector<std::u16string>& lines, Encoding encoding, std::string& bytes);

namespace detail {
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
// The same in `pieces` pieces of about equal size, each but the first on a thread of its own.
bool ReadPieces(char* to, std::size_t size, const ReadAt& readAt, std::size_t pieces);
// check(p, n) on n bytes at data in at most `parts` parts side by side, each part from the line
// after a LF (platform::SplitAtLf): true when every part checks. In UTF-8 and in the ANSI code
// page a LF is never part of a longer character, so the parts check as the whole does.
bool CheckInParts(const char* data, std::size_t n, bool (*check)(const char*, std::size_t),
                  std::size_t parts);
}  // namespace detail

}  // namespace platform
