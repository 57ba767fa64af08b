// POSIX implementation of the OS services: used by the native tests. The ANSI code page is
// CP932 (the host writes Japanese text), converted with iconv.
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "platform/files.h"

namespace platform {
namespace {

std::string ToUtf8Path(const std::u16string& path) {
  std::string s;
  detail::EncodeUtf8(path, s);
  return s;
}

std::u16string FromUtf8(const std::string& s) {
  std::u16string r;
  if (!detail::DecodeUtf8(s.data(), s.size(), r)) r.assign(s.begin(), s.end());
  return r;
}

// iconv with the code page's own names; the descriptor is made once per direction.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

std::mutex g_iconvMutex;

std::mutex g_overrideMutex;
std::u16string g_programPath;
std::function<bool()> g_escapeProbe;

bool IsAscii(std::u16string_view s) {
  for (const char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

namespace detail {

bool DecodeAnsi(const char* p, std::size_t n, std::u16string& out) {
  bool ascii = true;
  for (std::size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(p[i]) < 0x80;
  if (ascii) {
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(p[i]));
    return true;
  }
  std::lock_guard<std::mutex> lock(g_iconvMutex);
  static Converter conv("UTF-16LE", "CP932");
  if (!conv.valid()) return false;
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  std::string buf(n * 2 + 16, '\0');
  char* in = const_cast<char*>(p);
  std::size_t inLeft = n;
  char* o = buf.data();
  std::size_t outLeft = buf.size();
  if (iconv(conv.get(), &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return false;
  if (iconv(conv.get(), nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1))
    return false;
  const std::size_t produced = buf.size() - outLeft;
  out.reserve(out.size() + produced / 2);
  for (std::size_t i = 0; i + 1 < produced; i += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[i]) |
                                        (static_cast<unsigned char>(buf[i + 1]) << 8)));
  }
  return true;
}

void EncodeAnsi(std::u16string_view s, std::string& out) {
  if (IsAscii(s)) {
    for (const char16_t c : s) out.push_back(static_cast<char>(c));
    return;
  }
  std::lock_guard<std::mutex> lock(g_iconvMutex);
  static Converter conv("CP932", "UTF-16LE");
  // Convert one character at a time so that one that CP932 lacks becomes '?' on its own.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    std::size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF)
      units = 2;
    char in[4];
    for (std::size_t k = 0; k < units; ++k) {
      in[2 * k] = static_cast<char>(s[i + k] & 0xFF);
      in[2 * k + 1] = static_cast<char>(s[i + k] >> 8);
    }
    char res[8];
    char* ip = in;
    std::size_t inLeft = units * 2;
    char* op = res;
    std::size_t outLeft = sizeof res;
    bool done = false;
    if (conv.valid()) {
      iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
      done = iconv(conv.get(), &ip, &inLeft, &op, &outLeft) != static_cast<std::size_t>(-1) &&
             inLeft == 0;
    }
    if (done) {
      out.append(res, static_cast<std::size_t>(op - res));
    } else {
      out.push_back('?');
    }
    i += units - 1;
  }
}

bool ReadAllBytes(const std::u16string& path, std::string& bytes, std::string& error) {
  const std::string p = ToUtf8Path(path);
  const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    close(fd);
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
}

}  // namespace detail

std::u16string ProgramPath() {
  {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    if (!g_programPath.empty()) return g_programPath;
  }
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return {};
  buf.resize(static_cast<std::size_t>(n));
  return FromUtf8(buf);
}

void SetProgramPathForTests(std::u16string path) {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  g_programPath = std::move(path);
}

bool FileExists(const std::u16string& path) {
  struct stat st {};
  return stat(ToUtf8Path(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::u16string& path) {
  const std::string p = ToUtf8Path(path);
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // Windows refuses to delete a read-only file; so do we, so that a file marked read-only
  // stays as it is, here as there.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return unlink(p.c_str()) == 0;
}

bool EscapeDown() {
  std::function<bool()> probe;
  {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    probe = g_escapeProbe;
  }
  // Headless: no keyboard, so the key is up unless a test says otherwise.
  return probe ? probe() : false;
}

void SetEscapeProbeForTests(std::function<bool()> probe) {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  g_escapeProbe = std::move(probe);
}

}  // namespace platform
