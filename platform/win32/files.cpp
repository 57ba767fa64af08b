// Win32 implementation of the OS services: the product's.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace platform {
namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

}  // namespace

namespace detail {

// A code page of one- and two-byte characters maps them one by one, and without best fit each
// UTF-16 unit on its own; UTF-8 as the ANSI code page (or any of longer characters) does not.
bool AnsiByUnits() {
  static const bool byUnits = [] {
    CPINFO info{};
    return GetACP() != CP_UTF8 && GetCPInfo(CP_ACP, &info) && info.MaxCharSize <= 2;
  }();
  return byUnits;
}

bool DecodeAnsiText(const char* p, std::size_t n, std::u16string& out) {
  if (n > 0x7FFFFFFF) return false;
  const int len = static_cast<int>(n);
  const int need = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, p, len, nullptr, 0);
  if (need <= 0) return false;
  const std::size_t base = out.size();
  out.resize(base + static_cast<std::size_t>(need));
  const int got = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, p, len,
                                      reinterpret_cast<wchar_t*>(out.data() + base), need);
  if (got != need) {
    out.resize(base);
    return false;
  }
  return true;
}

// Windows converts without opening anything.
unsigned long ConverterError() { return 0; }

bool EncodeAnsiText(std::u16string_view s, std::string& out) {
  if (s.empty()) return true;
  if (s.size() > 0x7FFFFFFF) return false;
  const auto* w = reinterpret_cast<const wchar_t*>(s.data());
  const int len = static_cast<int>(s.size());
  // No best fit: a character the code page lacks is a '?' for each of its UTF-16 units, never
  // a look-alike that would change the text's meaning (a backslash for a yen sign). A system
  // whose ANSI code page is UTF-8 takes neither the flag nor a default character, and lacks
  // nothing.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = utf8 ? nullptr : "?";
  const int need = WideCharToMultiByte(CP_ACP, flags, w, len, nullptr, 0, fallback, nullptr);
  // The system could not convert (no memory, say): the text would be lost, so the save fails.
  if (need <= 0) return false;
  const std::size_t base = out.size();
  out.resize(base + static_cast<std::size_t>(need));
  if (WideCharToMultiByte(CP_ACP, flags, w, len, out.data() + base, need, fallback, nullptr) !=
      need) {
    out.resize(base);
    return false;
  }
  return true;
}

bool WithFile(const std::u16string& path, std::string& error, const FileUse& use) {
  HANDLE h = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = "cannot open the file (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Closed however this ends: what use throws (no memory) must not leave the file open, where
  // it could be neither replaced nor deleted until the program ends.
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{h};
  // Only a file on a disk: a pipe or a device would be read until someone writes to it.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    error = "not a disk file";
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size) || size.QuadPart < 0 || size.QuadPart > 0x7FFFFFFF) {
    error = "cannot size the file";
    return false;
  }
  // A read at an offset of its own leaves the reads of other threads alone.
  const ReadAt readAt = [h, &error](std::size_t offset, char* to, std::size_t n) -> long long {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, DWORD{1} << 30));
    if (ReadFile(h, to, want, &got, &at)) return got;
    const DWORD e = GetLastError();
    if (e == ERROR_HANDLE_EOF) return 0;
    error = "read failed (error " + std::to_string(e) + ")";
    return -1;
  };
  return use(static_cast<std::size_t>(size.QuadPart), readAt);
}

std::u16string SystemProgramPath() {
  std::u16string buf(MAX_PATH, u'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buf.data()),
                                       static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    if (buf.size() >= 32768) return {};
    buf.resize(buf.size() * 2);
  }
}

bool SystemEscapeDown() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

}  // namespace detail

bool FileExists(const std::u16string& path) {
  // GetFileAttributes follows a symbolic link only for its own attributes, so open the file
  // to see whether the target is there.
  if (path.empty()) return false;
  const DWORD attr = GetFileAttributesW(W(path));
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  HANDLE h = CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool file = GetFileInformationByHandle(h, &info) &&
                    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(h);
  return file;
}

PathKind KindOfPath(const std::u16string& path) {
  if (path.empty()) return PathKind::kNone;
  const DWORD attr = GetFileAttributesW(W(path));
  if (attr == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? PathKind::kNone
                                                                   : PathKind::kOther;
  }
  if ((attr & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::kOther;
  // A link is followed: what it names decides (nothing at all is something all the same).
  HANDLE h = CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    // A file that is there but will not be opened now (in use, no rights) is still a file.
    if ((attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
        (e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED || e == ERROR_LOCK_VIOLATION))
      return PathKind::kRegularFile;
    return PathKind::kOther;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool file = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(h);
  return file ? PathKind::kRegularFile : PathKind::kOther;
}

bool RemoveFile(const std::u16string& path) {
  return !path.empty() && DeleteFileW(W(path)) != 0;
}

}  // namespace platform
