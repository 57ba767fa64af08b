// Whole text files around the system's byte access (platform/<system>/files.cpp).
#include "platform/text_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/parallel.h"
#include "platform/replace.h"
#include "platform/tuning.h"

namespace platform {

ReadResult ReadTextFile(const std::u16string& path, std::u16string& text) {
  text.clear();
  ReadResult r;
  std::string bytes;
  if (!detail::ReadAllBytes(path, bytes, r.error)) return r;
  return DecodeText(bytes, text);
}

ReadResult ReadTextFile(const std::u16string& path, std::vector<std::u16string>& lines) {
  lines.clear();
  std::u16string text;
  ReadResult r = ReadTextFile(path, text);
  if (r.ok) ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
  return r;
}

namespace {

// The length of the bytes up to and with the last line end in them (CR or LF, as a unit of its
// own in UTF-16); 0 when there is none.
std::size_t WholeLines(std::string_view b) {
  const auto at = [&](std::size_t k) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[k]));
  };
  const bool le = b.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE;
  const bool be = b.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF;
  if (le || be) {
    for (std::size_t k = (b.size() - 2) / 2 * 2 + 2; k >= 4; k -= 2) {
      const unsigned unit = le ? at(k - 2) | at(k - 1) << 8 : at(k - 2) << 8 | at(k - 1);
      if (unit == u'\r' || unit == u'\n') return k;
    }
    return 0;
  }
  // In UTF-8 and the ANSI code page a CR or LF byte is never part of a longer character.
  const std::size_t end = b.find_last_of("\r\n");
  return end == std::string_view::npos ? 0 : end + 1;
}

}  // namespace

ReadResult ReadTextFileHead(const std::u16string& path, std::size_t most,
                            std::vector<std::u16string>& lines, std::string* whole) {
  lines.clear();
  if (whole != nullptr) whole->clear();
  ReadResult r;
  std::string bytes;
  bool cut = false;
  const bool read = detail::WithFile(path, r.error, [&](std::size_t, const detail::ReadAt& readAt) {
    // One byte more than is read tells whether the file goes on.
    bytes.assign(most + 1, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const long long got = readAt(done, bytes.data() + done, bytes.size() - done);
      if (got < 0) return false;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    cut = done > most;
    bytes.resize(cut ? WholeLines(std::string_view(bytes).substr(0, most)) : done);
    return true;
  });
  if (!read) return r;
  std::u16string text;
  r = DecodeText(bytes, text);
  if (!r.ok) return r;
  ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
  if (whole != nullptr && !cut) *whole = std::move(bytes);
  return r;
}

namespace {

// check(p, n) on a text, in parts side by side where it is large.
bool CheckInParts(const char* data, std::size_t n, bool (*check)(const char*, std::size_t)) {
  const unsigned parts = n < tuning::kPartsFrom ? 1 : tuning::Parts(UsableCpus());
  if (parts < 2) return check(data, n);
  return detail::CheckInParts(data, n, check, parts);
}

// The checks of the parts: strict, and no NUL. A NUL byte is U+0000 in both forms (never part
// of a longer character), and no text file this program reads holds one: a file of NULs is
// what a crash leaves, not text.
bool Utf8WithoutNul(const char* p, std::size_t n) {
  return std::memchr(p, 0, n) == nullptr && detail::IsUtf8(p, n);
}
bool AnsiWithoutNul(const char* p, std::size_t n) {
  return std::memchr(p, 0, n) == nullptr && detail::IsSplittableAnsi(p, n);
}

// The check of CheckTextBytes on n bytes at data. When ok, either text views the bytes to split
// (within data) or, with converted set, decoded holds the characters, which the caller puts
// back as UTF-8.
ReadResult CheckBytes(const char* data, std::size_t n, std::string_view& text, ByteForm& form,
                      bool& converted, std::u16string& decoded) {
  ReadResult r;
  text = {};
  form = ByteForm::Utf8;
  converted = false;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(data[k]); };
  bool ok = false;
  if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    r.encoding = Encoding::Utf8;
    if (CheckInParts(data + 3, n - 3, Utf8WithoutNul)) {
      r.ok = true;
      text = std::string_view(data + 3, n - 3);
      return r;
    }
  } else if (n >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    r.encoding = at(0) == 0xFF ? Encoding::Utf16LE : Encoding::Utf16BE;
    ok = detail::DecodeUtf16(data + 2, n - 2, r.encoding == Encoding::Utf16BE, decoded);
  } else {
    r.encoding = Encoding::Ansi;
    if (CheckInParts(data, n, AnsiWithoutNul)) {
      r.ok = true;
      form = ByteForm::Ansi;
      text = std::string_view(data, n);
      return r;
    }
    // What the tables cannot vouch for, the converter decides on the whole text.
    ok = detail::DecodeAnsiText(data, n, decoded);
  }
  if (!ok) {
    r.error = "the file is not valid in its encoding";
    return r;
  }
  if (decoded.find(u'\0') != std::u16string::npos) {
    r.error = "the file holds a NUL character";
    return r;
  }
  // UTF-16, and ANSI text the tables do not cover, are split as the UTF-8 of their characters.
  r.ok = true;
  converted = true;
  return r;
}

}  // namespace

ReadResult CheckTextBytes(std::string& storage, std::string_view& text, ByteForm& form) {
  bool converted = false;
  std::u16string decoded;
  ReadResult r = CheckBytes(storage.data(), storage.size(), text, form, converted, decoded);
  if (!r.ok) {
    storage.clear();
  } else if (converted) {
    std::string().swap(storage);
    detail::EncodeUtf8(decoded, storage);
    text = storage;
  }
  return r;
}

char* TextBytes::Room(std::size_t n) {
  FreeRoom();
  room_.reset(new char[n == 0 ? 1 : n]);
  size_ = n;
  return room_.get();
}

void TextBytes::FreeRoom() {
  room_.reset();
  size_ = 0;
}

void TextBytes::Clear() {
  FreeRoom();
  std::string().swap(converted_);
}

ReadResult ReadTextBytes(const std::u16string& path, TextBytes& storage, std::string_view& text,
                         ByteForm& form) {
  storage.Clear();
  text = {};
  form = ByteForm::Utf8;
  ReadResult r;
  if (!detail::ReadAllBytes(path, storage, r.error)) return r;
  bool converted = false;
  std::u16string decoded;
  r = CheckBytes(storage.Data(), storage.Size(), text, form, converted, decoded);
  if (!r.ok) {
    storage.Clear();
  } else if (converted) {
    storage.FreeRoom();
    detail::EncodeUtf8(decoded, storage.Converted());
    text = storage.Converted();
  }
  return r;
}

namespace detail {

bool ReadAllBytes(const std::u16string& path, std::string& bytes, std::string& error) {
  return WithFile(path, error, [&bytes](std::size_t size, const ReadAt& readAt) {
    // Read straight into a buffer of the file's size; a file that grew since is read to its
    // end through a small buffer.
    bytes.assign(size, '\0');
    std::size_t done = 0;
    char more[4096];
    for (;;) {
      const bool inside = done < bytes.size();
      char* const to = inside ? bytes.data() + done : more;
      const std::size_t room = inside ? bytes.size() - done : sizeof more;
      const long long got = readAt(done, to, room);
      if (got < 0) return false;
      if (got == 0) break;
      if (!inside) bytes.append(more, static_cast<std::size_t>(got));
      done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return true;
  });
}

bool ReadAllBytes(const std::u16string& path, TextBytes& storage, std::string& error) {
  bool whole = false;
  const bool opened = WithFile(path, error, [&](std::size_t size, const ReadAt& readAt) {
    char past = 0;
    whole = ReadPieces(storage.Room(size), size, readAt) && readAt(size, &past, 1) == 0;
    return true;
  });
  if (!opened) return false;
  if (whole) return true;
  // An error, or a file that changed its size while it was read: read again from the start in
  // one go, which reads a grown file to its end and reports an error as it is.
  std::string bytes;
  if (!ReadAllBytes(path, bytes, error)) {
    storage.Clear();
    return false;
  }
  std::memcpy(storage.Room(bytes.size()), bytes.data(), bytes.size());
  return true;
}

bool CheckInParts(const char* data, std::size_t n, bool (*check)(const char*, std::size_t),
                  std::size_t parts) {
  const std::vector<std::size_t> from = SplitAtLf(std::string_view(data, n), parts);
  std::vector<char> good(from.size() - 1, 0);  // one byte each, unlike vector<bool>
  SideBySide(good.size(), [&](std::size_t k) {
    good[k] = check(data + from[k], from[k + 1] - from[k]) ? 1 : 0;
  });
  return std::all_of(good.begin(), good.end(), [](char g) { return g != 0; });
}

bool ReadPieces(char* to, std::size_t size, const ReadAt& readAt) {
  return ReadPieces(to, size, readAt,
                    size < tuning::kPartsFrom ? 1 : tuning::Parts(UsableCpus()));
}

bool ReadPieces(char* to, std::size_t size, const ReadAt& readAt, std::size_t pieces) {
  pieces = std::max<std::size_t>(pieces, 1);
  std::vector<char> whole(pieces, 0);  // piece k read whole (one byte each, unlike vector<bool>)
  SideBySide(pieces, [&](std::size_t k) {
    std::size_t from = size / pieces * k;
    const std::size_t end = k + 1 == pieces ? size : size / pieces * (k + 1);
    while (from < end) {
      const long long got = readAt(from, to + from, end - from);
      if (got <= 0) return;
      from += static_cast<std::size_t>(got);
    }
    whole[k] = 1;
  });
  return std::all_of(whole.begin(), whole.end(), [](char w) { return w != 0; });
}

}  // namespace detail

namespace {

template <class LineT>
bool WriteAll(const std::u16string& path, const LineT* lines, std::size_t count,
              Encoding encoding, const std::u16string* stubLine) {
  InPlace inPlace;
  if (stubLine != nullptr) {
    inPlace.form = InPlace::kBehindStub;
    // The stub's bytes as the file's first line would be written, byte-order mark included.
    detail::EncodeLines(stubLine, 1, encoding, [&inPlace](std::string_view piece) {
      inPlace.stub += piece;
      return true;
    });
  }
  return ReplaceFileContent(path, [&](ByteSink& sink) {
    return detail::EncodeLines(lines, count, encoding, [&sink](std::string_view piece) {
      return sink.Put(piece.data(), piece.size());
    });
  }, inPlace);
}

}  // namespace

bool TextFileBytes(const std::vector<std::u16string>& lines, Encoding encoding,
                   std::string& bytes) {
  bytes.clear();
  return detail::EncodeLines(lines.data(), lines.size(), encoding,
                             [&bytes](std::string_view piece) {
                               bytes += piece;
                               return true;
                             });
}

bool WriteTextFile(const std::u16string& path, const std::u16string* lines, std::size_t count,
                   Encoding encoding, const std::u16string* stubLine) {
  return WriteAll(path, lines, count, encoding, stubLine);
}

bool WriteTextFile(const std::u16string& path, const std::pmr::u16string* lines,
                   std::size_t count, Encoding encoding, const std::u16string* stubLine) {
  return WriteAll(path, lines, count, encoding, stubLine);
}

}  // namespace platform
