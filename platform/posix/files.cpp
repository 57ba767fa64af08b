// POSIX implementation of the OS services: used by the native tests. The ANSI code page is
// CP932 (the host writes Japanese text), converted with iconv.
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/posix/paths.h"
#include "platform/seams.h"

namespace platform {
namespace {

using posix::FromUtf8Path;
using posix::ToUtf8Path;

// Whether the address space can still take what loading a converter module maps (the module
// and the libraries it needs, some 300 KB, at most a few aligned segments each).
bool RoomForAModule() {
  constexpr std::size_t kSpan = std::size_t{2} << 20;
  void* p = mmap(nullptr, kSpan, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, kSpan);
  return true;
}

// Why the converter could not be opened, at the last try on this thread.
thread_local unsigned long t_converterError = 0;

// iconv with the code page's own names, one converter per direction, opened when first needed.
// One that could not be opened is tried again at the next call, so that a moment without memory
// or a failing disk is not taken for the rest of the run. Where the C library lacked the memory
// for it, that throws std::bad_alloc, which fails the read or the save and tells why; where
// it could not load the converter's module (a failing disk, no file handle left), the read or
// the save fails with that reason (ConverterError); never a '?' in place of a character.
class Converter {
 public:
  constexpr Converter(const char* to, const char* from) : to_(to), from_(from) {}
  ~Converter() {
    if (opened_) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // The caller holds g_iconvMutex.
  bool Open() {
    int e = static_cast<int>(Seam(&Seams::converterFault));
    if (e == 0) {
      if (opened_) return Opened();
      const iconv_t cd = iconv_open(to_, from_);
      if (cd != reinterpret_cast<iconv_t>(-1)) {
        cd_ = cd;
        opened_ = true;
        return Opened();
      }
      e = errno;
    }
    // The C library knows both names: "not supported" means that the module for them could
    // not be loaded, whose own reason it does not pass on. Where the address space has no room
    // for a module and its libraries, memory is what ran short; otherwise it is the module's
    // file (an I/O error, no file handle left).
    if (e == EINVAL && !RoomForAModule()) e = ENOMEM;
    if (e == ENOMEM) throw std::bad_alloc();
    t_converterError = static_cast<unsigned long>(e == EINVAL ? ELIBACC : e);
    return false;
  }
  iconv_t get() const { return cd_; }

 private:
  static bool Opened() {
    t_converterError = 0;
    return true;
  }
  const char* to_;
  const char* from_;
  iconv_t cd_ = nullptr;
  bool opened_ = false;
};

std::mutex g_iconvMutex;
Converter g_toUnicode("UTF-16LE", "CP932");
Converter g_fromUnicode("CP932", "UTF-16LE");

// Runs a conversion of n bytes from in to out (which must be large enough); false when the
// input is not valid in the source encoding or incomplete. The caller holds g_iconvMutex and
// has opened the converter.
bool Convert(Converter& conv, const char* in, std::size_t n, std::string& out) {
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in);
  std::size_t inLeft = n;
  char* o = out.data();
  std::size_t outLeft = out.size();
  if (iconv(conv.get(), &ip, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return false;
  if (iconv(conv.get(), nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1))
    return false;
  out.resize(out.size() - outLeft);
  return inLeft == 0;
}

}  // namespace

namespace detail {

// CP932 is a code page of one- and two-byte characters, and EncodeAnsiText goes unit by unit.
bool AnsiByUnits() { return true; }

bool DecodeAnsiText(const char* p, std::size_t n, std::u16string& out) {
  std::lock_guard<std::mutex> lock(g_iconvMutex);
  if (!g_toUnicode.Open()) return false;
  std::string buf(n * 2 + 16, '\0');
  if (!Convert(g_toUnicode, p, n, buf)) return false;
  out.reserve(out.size() + buf.size() / 2);
  for (std::size_t i = 0; i + 1 < buf.size(); i += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[i]) |
                                        (static_cast<unsigned char>(buf[i + 1]) << 8)));
  }
  return true;
}

bool EncodeAnsiText(std::u16string_view s, std::string& out) {
  std::lock_guard<std::mutex> lock(g_iconvMutex);
  if (!std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; })) {
    if (!g_fromUnicode.Open() || !g_toUnicode.Open()) return false;
  }
  // One UTF-16 unit at a time, as Windows converts without best fit: a unit that does not come
  // back as itself (none at all, or only a look-alike such as a backslash for a yen sign) is
  // one '?'. CP932 has no character outside the basic plane, so each half of a surrogate pair
  // becomes a '?' of its own.
  for (const char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const char unit[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    std::string bytes(8, '\0');
    std::string again(8, '\0');
    const bool same = Convert(g_fromUnicode, unit, 2, bytes) &&
                      Convert(g_toUnicode, bytes.data(), bytes.size(), again) &&
                      again.size() == 2 && again[0] == unit[0] && again[1] == unit[1];
    if (same) {
      out += bytes;
    } else {
      out.push_back('?');
    }
  }
  return true;
}

unsigned long ConverterError() { return t_converterError; }


bool WithFile(const std::u16string& path, std::string& error, const FileUse& use) {
  const std::string p = ToUtf8Path(path);
  // Without O_NONBLOCK, opening a FIFO waits for a writer, forever; only a regular file is read,
  // and for one the flag changes nothing.
  const int fd = open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // Closed however this ends: what use throws (no memory) must not leave the file open.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  const ReadAt readAt = [fd, &error](std::size_t offset, char* to, std::size_t n) -> long long {
    for (;;) {
      const ssize_t got = pread(fd, to, n, static_cast<off_t>(offset));
      if (got >= 0) return got;
      if (errno != EINTR) {
        error = std::strerror(errno);
        return -1;
      }
    }
  };
  return use(static_cast<std::size_t>(st.st_size), readAt);
}

std::u16string SystemProgramPath() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return {};
  buf.resize(static_cast<std::size_t>(n));
  return FromUtf8Path(buf);
}

// Headless: no keyboard, so the key is up unless a test says otherwise.
bool SystemEscapeDown() { return false; }

}  // namespace detail

bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return stat(ToUtf8Path(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

PathKind KindOfPath(const std::u16string& path) {
  if (path.empty()) return PathKind::kNone;
  const std::string p = ToUtf8Path(path);
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return errno == ENOENT ? PathKind::kNone : PathKind::kOther;
  // A link that names nothing is something all the same: it is not ours to replace.
  if (S_ISLNK(st.st_mode) && stat(p.c_str(), &st) != 0) return PathKind::kOther;
  return S_ISREG(st.st_mode) ? PathKind::kRegularFile : PathKind::kOther;
}

bool RemoveFile(const std::u16string& path) {
  if (path.empty()) return false;
  std::string p;
  try {
    p = ToUtf8Path(path);
  } catch (const std::bad_alloc&) {
    return false;  // as promised: a failure, never an exception
  }
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // Windows refuses to delete a read-only file; so do we, so that a file marked read-only
  // stays as it is, here as there.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return unlink(p.c_str()) == 0;
}

}  // namespace platform
