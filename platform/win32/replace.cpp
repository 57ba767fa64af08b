// Win32 implementation of the safe file replacement: the product's.
#include <windows.h>

#include <string>
#include <utility>

#include "platform/replace.h"

namespace platform {
namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

class HandleSink final : public detail::FileSink {
 public:
  HandleSink(HANDLE h, bool inPlace)
      : FileSink(inPlace), h_(h), early_([h] { FlushFileBuffers(h); }) {}
  DWORD error() const { return error_; }
  // The content is complete (or given up): no flush of our own runs after this.
  void Done() { early_.Stop(); }

 private:
  bool WriteAll(const char* p, std::size_t n) override {
    const std::size_t end = written() + n;
    while (n > 0) {
      const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
      DWORD put = 0;
      if (!WriteFile(h_, p, chunk, &put, nullptr) || put == 0) {
        error_ = GetLastError();
        if (error_ == ERROR_SUCCESS) error_ = ERROR_WRITE_FAULT;
        return false;
      }
      p += put;
      n -= put;
    }
    early_.Wrote(end);
    return true;
  }
  void FailAs(bool diskFull) override {
    error_ = diskFull ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
  }

  HANDLE h_;
  DWORD error_ = ERROR_SUCCESS;
  detail::EarlyFlush early_;
};

bool DiskFull(DWORD e) { return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL; }

// A file in use by another program (an indexer or a virus scanner, typically, for a moment).
bool InUse(DWORD e) {
  return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION || e == ERROR_ACCESS_DENIED;
}

std::size_t NameStart(const std::u16string& path) {
  const std::size_t sep = path.find_last_of(u"\\/");
  return sep == std::u16string::npos ? 0 : sep + 1;
}

// Removes the temporary files of ours for this target that no running writer holds: a writer
// keeps its temporary file open without sharing, so deleting one in use fails.
void RemoveLeftoversOf(const std::u16string& target) {
  const std::size_t start = NameStart(target);
  const std::u16string dir = target.substr(0, start);
  const std::u16string name = target.substr(start);
  WIN32_FIND_DATAW fd{};
  const std::u16string pattern = target + u".~kelvo-*.tmp";
  HANDLE f = FindFirstFileExW(W(pattern), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
  if (f == INVALID_HANDLE_VALUE) return;
  do {
    if ((fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    const std::u16string entry(reinterpret_cast<const char16_t*>(fd.cFileName));
    if (!detail::IsTempFileName(entry, name)) continue;
    const std::u16string p = dir + entry;
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
      SetFileAttributesW(W(p), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(W(p));
  } while (FindNextFileW(f, &fd));
  FindClose(f);
}

// The file a symbolic link names, so that the content goes through the link as a plain write's
// would; the path itself for anything else, and for a link that names nothing.
std::u16string ThroughLinks(const std::u16string& path) {
  const DWORD attr = GetFileAttributesW(W(path));
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  HANDLE h = CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::u16string r(MAX_PATH, u'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, reinterpret_cast<wchar_t*>(r.data()),
                                              static_cast<DWORD>(r.size()), FILE_NAME_NORMALIZED);
    if (n == 0) {
      r = path;
      break;
    }
    if (n < r.size()) {
      r.resize(n);
      break;
    }
    r.resize(n + 1);
  }
  CloseHandle(h);
  return r;
}

// Why a write that gave up failed: the sink's reason, else the producer's own giving up.
DWORD WhyGivenUp(const HandleSink& sink) {
  return sink.error() != ERROR_SUCCESS ? sink.error() : detail::WhyNotMade();
}

HANDLE OpenForWriting(const std::u16string& target) {
  return CreateFileW(W(target), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Owns the handle: what is still open when it goes is closed.
class HandleInPlace final : public detail::InPlaceFile {
 public:
  HandleInPlace(HANDLE h, std::u16string target) : h_(h), target_(std::move(target)) {}
  ~HandleInPlace() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  HandleInPlace(const HandleInPlace&) = delete;
  HandleInPlace& operator=(const HandleInPlace&) = delete;
  bool Close() override {
    const HANDLE h = std::exchange(h_, INVALID_HANDLE_VALUE);
    return h == INVALID_HANDLE_VALUE || CloseHandle(h) || Fail();
  }
  bool Reopen() override {
    if (h_ != INVALID_HANDLE_VALUE) return true;
    h_ = OpenForWriting(target_);
    if (h_ == INVALID_HANDLE_VALUE) return Fail();
    if (GetFileType(h_) == FILE_TYPE_DISK) return true;
    CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE));
    return Fail(ERROR_ACCESS_DENIED);
  }
  bool Size(std::uint64_t& size) override {
    LARGE_INTEGER n{};
    if (!GetFileSizeEx(h_, &n)) return Fail();
    size = static_cast<std::uint64_t>(n.QuadPart);
    return true;
  }
  bool ReadAt(std::uint64_t at, char* p, std::size_t n) override {
    while (n > 0) {
      OVERLAPPED o = At(at);
      const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
      DWORD got = 0;
      if (!ReadFile(h_, p, chunk, &got, &o)) return Fail();
      if (got == 0) return Fail(ERROR_HANDLE_EOF);  // shorter than it said
      p += got, n -= got, at += got;
    }
    return true;
  }
  bool WriteAt(std::uint64_t at, const char* p, std::size_t n) override {
    while (n > 0) {
      OVERLAPPED o = At(at);
      const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
      DWORD put = 0;
      if (!WriteFile(h_, p, chunk, &put, &o)) return Fail();
      if (put == 0) return Fail(ERROR_WRITE_FAULT);
      p += put, n -= put, at += put;
    }
    return true;
  }
  // Setting the length allocates the room (and finds the disk full) where the system does so;
  // where it does not, the write behind the stub finds it.
  bool Reserve(std::uint64_t, std::uint64_t to) override { return Truncate(to); }
  bool Truncate(std::uint64_t size) override {
    LARGE_INTEGER n{};
    n.QuadPart = static_cast<LONGLONG>(size);
    return (SetFilePointerEx(h_, n, nullptr, FILE_BEGIN) && SetEndOfFile(h_)) || Fail();
  }
  bool Sync() override { return FlushFileBuffers(h_) || Fail(); }
  bool WriteFrom(std::uint64_t at, const std::function<bool(ByteSink&)>& put,
                 std::size_t& written) override {
    LARGE_INTEGER n{};
    n.QuadPart = static_cast<LONGLONG>(at);
    if (!SetFilePointerEx(h_, n, nullptr, FILE_BEGIN)) return Fail();
    HandleSink sink(h_, true);
    bool ok = false;
    try {
      ok = put(sink);
    } catch (...) {
      sink.Done();
      throw;
    }
    sink.Done();
    written = sink.written();
    return ok || (sink.error() != ERROR_SUCCESS && Fail(sink.error()));
  }
  unsigned long Error() const override { return error_; }
  unsigned long DiskFullError() const override { return ERROR_DISK_FULL; }
  unsigned long IoError() const override { return ERROR_WRITE_FAULT; }

 private:
  static OVERLAPPED At(std::uint64_t at) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(at);
    o.OffsetHigh = static_cast<DWORD>(at >> 32);
    return o;
  }
  bool Fail(DWORD e = GetLastError()) {
    error_ = e != ERROR_SUCCESS ? e : ERROR_WRITE_FAULT;
    return false;
  }
  HANDLE h_;
  const std::u16string target_;
  DWORD error_ = ERROR_SUCCESS;
};

// The write where no temporary file can be had: the target's own bytes are replaced.
bool WriteInPlace(const std::u16string& target, const ContentProducer& produce,
                  const InPlace& inPlace) {
  HANDLE h = OpenForWriting(target);
  if (h == INVALID_HANDLE_VALUE) return detail::Failed(GetLastError());
  // A plain file only: a device or a pipe is not ours to write.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return detail::Failed(ERROR_ACCESS_DENIED);
  }
  if (inPlace.form == InPlace::kBehindStub) {
    HandleInPlace file(h, target);
    return detail::WriteBehindStub(file, produce, inPlace.stub);
  }
  // Empties the file: half old and half new content would be carried out as if it were a
  // result.
  const auto empty = [h] {
    LARGE_INTEGER zero{};
    if (SetFilePointerEx(h, zero, nullptr, FILE_BEGIN)) SetEndOfFile(h);
  };
  HandleSink sink(h, true);
  bool ok = false;
  try {
    ok = produce(sink);
  } catch (...) {
    sink.Done();
    if (sink.written() > 0) empty();  // untouched while nothing was written
    CloseHandle(h);
    throw;
  }
  sink.Done();
  DWORD why = ok ? ERROR_SUCCESS : WhyGivenUp(sink);
  if (ok && !(SetEndOfFile(h) && FlushFileBuffers(h))) ok = false, why = GetLastError();
  if (!ok) empty();
  if (!CloseHandle(h) && ok) ok = false, why = GetLastError();
  return ok ? detail::Succeeded() : detail::Failed(why);
}

}  // namespace

unsigned long detail::CurrentProcessId() { return GetCurrentProcessId(); }

unsigned long detail::WhyNotMade() { return ERROR_CANCELLED; }

void detail::RemoveLeftovers(const std::u16string& path) { RemoveLeftoversOf(ThroughLinks(path)); }

std::u16string SystemErrorText(unsigned long code) {
  const auto c = static_cast<DWORD>(code);
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, c, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string r;
  if (n > 0 && text != nullptr) r.assign(reinterpret_cast<const char16_t*>(text), n);
  if (text != nullptr) LocalFree(text);
  // The system's text ends with a line end (and sometimes a blank).
  while (!r.empty() && (r.back() == u'\r' || r.back() == u'\n' || r.back() == u' '))
    r.pop_back();
  if (!r.empty()) r += u' ';
  for (const char ch : "(" + std::to_string(c) + ")") r.push_back(static_cast<char16_t>(ch));
  return r;
}

bool ReplaceFileContent(const std::u16string& path, const ContentProducer& produce,
                        const InPlace& inPlace) {
  const bool mayInPlace = inPlace.form != InPlace::kNever;
  if (path.empty()) return detail::Failed(ERROR_INVALID_NAME);
  const std::u16string target = ThroughLinks(path);
  const DWORD attr = GetFileAttributesW(W(target));
  const bool exists = attr != INVALID_FILE_ATTRIBUTES;
  if (exists && (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return detail::Failed(ERROR_ACCESS_DENIED);

  RemoveLeftoversOf(target);

  std::u16string tmp;
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD err = ERROR_FILE_EXISTS;
  const WriteFault fault = Seam(&Seams::writeFault);
  const bool refuseForTests = fault.kind == WriteFault::kFolderRefusesNewFile || fault.noNewFile;
  if (refuseForTests) err = ERROR_ACCESS_DENIED;
  for (unsigned attempt = 0; attempt < 64 && !refuseForTests; ++attempt) {
    tmp = detail::TempFileName(target, attempt);
    // No sharing: while this runs, nobody can take the file for a leftover and delete it.
    h = CreateFileW(W(tmp), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    err = GetLastError();
    // A name that is there in any form (a file in use, a folder) is taken; anything else
    // means the folder takes no new file.
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ||
        GetFileAttributesW(W(tmp)) != INVALID_FILE_ATTRIBUTES)
      continue;
    break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    const bool refused = err == ERROR_ACCESS_DENIED || DiskFull(err) ||
                         err == ERROR_WRITE_PROTECT;
    if (mayInPlace && exists && refused) return WriteInPlace(target, produce, inPlace);
    return detail::Failed(err);
  }

  HandleSink sink(h, false);
  bool ok = false;
  try {
    ok = produce(sink);
  } catch (...) {
    sink.Done();
    CloseHandle(h);
    DeleteFileW(W(tmp));
    throw;
  }
  sink.Done();
  DWORD why = ok ? ERROR_SUCCESS : WhyGivenUp(sink);
  if (ok && !FlushFileBuffers(h)) ok = false, why = GetLastError();
  if (!CloseHandle(h) && ok) ok = false, why = GetLastError();
  // A target marked read-only while the content was made is not replaced: Windows' move
  // refuses it, and Wine's, which would replace it, is not asked. Nothing is written in place.
  bool refused = false;
  if (ok) {
    const DWORD now = GetFileAttributesW(W(target));
    if (now != INVALID_FILE_ATTRIBUTES &&
        (now & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      ok = false;
      refused = true;
      why = ERROR_ACCESS_DENIED;
    }
  }
  if (ok) {
    // The result is an ordinary file, not a temporary one.
    SetFileAttributesW(W(tmp), FILE_ATTRIBUTE_NORMAL);
    // A target that another program holds for a moment is waited for, up to about a second.
    for (int tries = 0;; ++tries) {
      if (MoveFileExW(W(tmp), W(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return detail::Succeeded();
      why = GetLastError();
      if (!InUse(why) || tries >= 20) break;
      Sleep(50);
    }
  }
  DeleteFileW(W(tmp));
  // No room for a second copy, or a target that cannot be replaced but may be written.
  if (!refused && mayInPlace && exists && (DiskFull(why) || InUse(why)))
    return WriteInPlace(target, produce, inPlace);
  return detail::Failed(why);
}

}  // namespace platform
