// POSIX implementation of the safe file replacement. It follows what Windows does where the two
// differ (a file without write permission is read-only and is not replaced), so that the native
// tests see the product's behaviour.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/posix/paths.h"
#include "platform/replace.h"

namespace platform {
namespace {

using posix::FromUtf8Path;
using posix::ToUtf8Path;

// Writes everything to fd at its current offset; errno tells why when it fails.
class FdSink final : public detail::FileSink {
 public:
  FdSink(int fd, bool inPlace) : FileSink(inPlace), fd_(fd) {}
  int error() const { return error_; }

 private:
  bool WriteAll(const char* p, std::size_t n) override {
    const auto at = static_cast<off_t>(written());
    const auto len = static_cast<off_t>(n);
    while (n > 0) {
      const ssize_t put = write(fd_, p, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      p += put;
      n -= static_cast<std::size_t>(put);
    }
#ifdef __linux__
    // Each piece goes to the disk as soon as it is written, so that the flush before the move
    // finds little left (platform/tuning.h: no thread of flushes beside it).
    sync_file_range(fd_, at, len, SYNC_FILE_RANGE_WRITE);
#else
    static_cast<void>(at), static_cast<void>(len);
#endif
    return true;
  }
  void FailAs(bool diskFull) override { error_ = errno = diskFull ? ENOSPC : EIO; }

  int fd_;
  int error_ = 0;
};

// Failures that mean "no new file here" rather than "this cannot be written at all".
bool RefusesNewFile(int err) {
  return err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT;
}

// Windows' read-only attribute: no write permission for anyone.
bool Writable(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

// Through a symbolic link to the file it names, as a plain write goes; a link that names
// nothing is replaced by the file.
std::string ThroughLink(std::string target) {
  struct stat lst {};
  if (lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = realpath(target.c_str(), nullptr)) {
      target = real;
      free(real);
    }
  }
  return target;
}

std::string FolderOf(const std::string& target) {
  const std::size_t sep = target.find_last_of('/');
  return sep == std::string::npos ? "." : (sep == 0 ? "/" : target.substr(0, sep));
}

std::u16string NameOf(const std::string& target) {
  const std::size_t sep = target.find_last_of('/');
  return FromUtf8Path(sep == std::string::npos ? target : target.substr(sep + 1));
}

// Removes the temporary files of ours for this target that no running writer holds: a writer
// holds a lock on its temporary file for as long as it lives, a killed one holds none.
void RemoveLeftoversIn(const std::string& dir, const std::u16string& name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  struct Closer {
    DIR* d;
    ~Closer() { closedir(d); }
  } closer{d};
  while (const dirent* e = readdir(d)) {
    if (!detail::IsTempFileName(FromUtf8Path(e->d_name), name)) continue;
    const std::string p = dir + "/" + e->d_name;
    const int fd = open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    struct stat now {};
    // Only a plain file that is still the one under that name, and only when unlocked.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(p.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
      unlink(p.c_str());
    }
    close(fd);
  }
}

// Creates a new temporary file for the target and locks it. -1 with the reason in err when no
// name could be had; a taken name (a file, a folder, anything) is skipped.
int CreateTemp(const std::u16string& target, std::string& tmp, int mode, int& err) {
  const WriteFault fault = Seam(&Seams::writeFault);
  if (fault.kind == WriteFault::kFolderRefusesNewFile || fault.noNewFile) {
    err = EACCES;
    return -1;
  }
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    tmp = ToUtf8Path(detail::TempFileName(target, attempt));
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
    if (fd < 0) {
      if (errno == EEXIST || errno == EISDIR || errno == ELOOP) continue;
      err = errno;
      return -1;
    }
    // Lock it before anyone can mistake it for a leftover, and make sure nobody removed it in
    // the moment between.
    struct stat mine {};
    struct stat there {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
        lstat(tmp.c_str(), &there) == 0 && mine.st_ino == there.st_ino &&
        mine.st_dev == there.st_dev) {
      return fd;
    }
    close(fd);
  }
  err = EEXIST;
  return -1;
}

// Why a write that gave up failed: the sink's reason, else the producer's own giving up.
int WhyGivenUp(const FdSink& sink) {
  return sink.error() != 0 ? sink.error() : static_cast<int>(detail::WhyNotMade());
}

int OpenPlainForWriting(const std::string& target, int& err);

// Owns the file: what is still open when it goes is closed.
class FdInPlace final : public detail::InPlaceFile {
 public:
  FdInPlace(int fd, std::string target) : fd_(fd), target_(std::move(target)) {}
  ~FdInPlace() {
    if (fd_ >= 0) close(fd_);
  }
  FdInPlace(const FdInPlace&) = delete;
  FdInPlace& operator=(const FdInPlace&) = delete;
  bool Close() override {
    // The descriptor is gone whatever close says.
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || close(fd) == 0 || Fail();
  }
  bool Reopen() override {
    if (fd_ >= 0) return true;
    int err = 0;
    fd_ = OpenPlainForWriting(target_, err);
    return fd_ >= 0 || Fail(err);
  }
  bool Size(std::uint64_t& size) override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return Fail();
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
  }
  bool ReadAt(std::uint64_t at, char* p, std::size_t n) override {
    while (n > 0) {
      const ssize_t got = pread(fd_, p, n, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Fail();
      if (got == 0) return Fail(EIO);  // shorter than it said
      p += got, n -= static_cast<std::size_t>(got), at += static_cast<std::uint64_t>(got);
    }
    return true;
  }
  bool WriteAt(std::uint64_t at, const char* p, std::size_t n) override {
    while (n > 0) {
      const ssize_t put = pwrite(fd_, p, n, static_cast<off_t>(at));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return Fail();
      p += put, n -= static_cast<std::size_t>(put), at += static_cast<std::uint64_t>(put);
    }
    return true;
  }
  bool Reserve(std::uint64_t from, std::uint64_t to) override {
    const int e = posix_fallocate(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from));
    return e == 0 || Fail(e);
  }
  bool Truncate(std::uint64_t size) override {
    return ftruncate(fd_, static_cast<off_t>(size)) == 0 || Fail();
  }
  bool Sync() override { return fsync(fd_) == 0 || Fail(); }
  bool WriteFrom(std::uint64_t at, const std::function<bool(ByteSink&)>& put,
                 std::size_t& written) override {
    if (lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) return Fail();
    FdSink sink(fd_, true);
    const bool ok = put(sink);
    written = sink.written();
    return ok || (sink.error() != 0 && Fail(sink.error()));
  }
  unsigned long Error() const override { return static_cast<unsigned long>(error_); }
  unsigned long DiskFullError() const override { return ENOSPC; }
  unsigned long IoError() const override { return EIO; }

 private:
  bool Fail(int e = errno) {
    error_ = e;
    return false;
  }
  int fd_;
  const std::string target_;
  int error_ = 0;
};

// A file that may be written, opened for it: a plain file only (not a device or a pipe, which
// is not even opened for writing, nor a folder), and not one marked read-only, also where the
// system would let us (as root). -1 with the reason in err otherwise.
int OpenPlainForWriting(const std::string& target, int& err) {
  const int fd = open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    err = errno == ENXIO ? EACCES : errno;  // a FIFO nobody reads
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Writable(st)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    return -1;
  }
  return fd;
}

// The write where no temporary file can be had: the target's own bytes are replaced.
bool WriteInPlace(const std::string& target, const ContentProducer& produce,
                  const InPlace& inPlace) {
  int err = 0;
  const int fd = OpenPlainForWriting(target, err);
  if (fd < 0) return detail::Failed(static_cast<unsigned long>(err));
  if (inPlace.form == InPlace::kBehindStub) {
    FdInPlace file(fd, target);
    return detail::WriteBehindStub(file, produce, inPlace.stub);
  }
  FdSink sink(fd, true);
  bool ok = false;
  try {
    ok = produce(sink);
  } catch (...) {
    // Untouched while nothing was written; half old and half new content would be carried out
    // as if it were a result.
    if (sink.written() > 0 && ftruncate(fd, 0) == 0) fsync(fd);
    close(fd);
    throw;
  }
  int why = ok ? 0 : WhyGivenUp(sink);
  if (ok && ftruncate(fd, static_cast<off_t>(sink.written())) != 0) ok = false, why = errno;
  if (ok && fsync(fd) != 0) ok = false, why = errno;
  if (!ok && ftruncate(fd, 0) == 0) fsync(fd);
  if (close(fd) != 0 && ok) ok = false, why = errno;
  return ok ? detail::Succeeded() : detail::Failed(static_cast<unsigned long>(why));
}

}  // namespace

unsigned long detail::CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

// A content is given up where the converter could not be had; that is the reason then.
unsigned long detail::WhyNotMade() {
  const unsigned long e = detail::ConverterError();
  return e != 0 ? e : ECANCELED;
}

void detail::RemoveLeftovers(const std::u16string& path) {
  const std::string target = ThroughLink(ToUtf8Path(path));
  // Only beside a plain file (or none) are there leftovers of ours: a link to a device is never
  // written, and its folder is not ours to clear.
  struct stat st {};
  if (!target.empty() && (stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)))
    RemoveLeftoversIn(FolderOf(target), NameOf(target));
}

std::u16string SystemErrorText(unsigned long code) {
  char buf[256] = {};
  const int e = static_cast<int>(code);
  // GNU's strerror_r may return its own static text instead of filling buf.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  const char* text = strerror_r(e, buf, sizeof buf);
#else
  const char* text = strerror_r(e, buf, sizeof buf) == 0 ? buf : "";
#endif
  std::u16string r;
  const std::string s = std::string(text) + " (" + std::to_string(code) + ")";
  for (const char c : s) r.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return r;
}

bool ReplaceFileContent(const std::u16string& path, const ContentProducer& produce,
                        const InPlace& inPlace) {
  const bool mayInPlace = inPlace.form != InPlace::kNever;
  const std::string target = ThroughLink(ToUtf8Path(path));
  if (target.empty()) return detail::Failed(ENOENT);

  int mode = 0644;
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists) {
    // A folder is never replaced, and neither is a file marked read-only (no write bit), just
    // as Windows refuses to move a file over a read-only one; nor anything but a plain file (a
    // device, a pipe), which a new file would take the place of.
    if (S_ISDIR(st.st_mode)) return detail::Failed(EISDIR);
    if (!S_ISREG(st.st_mode)) return detail::Failed(ENOTSUP);
    if (!Writable(st)) return detail::Failed(EACCES);
    mode = static_cast<int>(st.st_mode & 0777);
  }

  RemoveLeftoversIn(FolderOf(target), NameOf(target));

  std::string tmp;
  int err = 0;
  const int fd = CreateTemp(FromUtf8Path(target), tmp, mode, err);
  if (fd < 0) {
    if (mayInPlace && exists && RefusesNewFile(err)) return WriteInPlace(target, produce, inPlace);
    return detail::Failed(static_cast<unsigned long>(err));
  }

  // The replaced file keeps its permissions and, where we may, its owner (where we may not,
  // it becomes ours, as with any other program's save).
  if (exists) {
    fchmod(fd, static_cast<mode_t>(mode));
    [[maybe_unused]] const int owned = fchown(fd, st.st_uid, st.st_gid);
  }
  FdSink sink(fd, false);
  bool ok = false;
  try {
    ok = produce(sink);
  } catch (...) {
    close(fd);
    unlink(tmp.c_str());
    throw;
  }
  int why = ok ? 0 : WhyGivenUp(sink);
  if (ok && fsync(fd) != 0) ok = false, why = errno;
  if (close(fd) != 0 && ok) ok = false, why = errno;
  // The target may have been marked read-only (or become a folder) while the content was made:
  // the move is where Windows refuses it, and so do we. Nothing is written in place then.
  bool refused = false;
  struct stat now {};
  if (ok && stat(target.c_str(), &now) == 0 &&
      (S_ISDIR(now.st_mode) || !S_ISREG(now.st_mode) || !Writable(now))) {
    ok = false;
    refused = true;
    why = S_ISDIR(now.st_mode) ? EISDIR : !S_ISREG(now.st_mode) ? ENOTSUP : EACCES;
  }
  // The old file's blocks are freed inside the move (platform/tuning.h: no thread for it).
  if (ok && rename(tmp.c_str(), target.c_str()) == 0) return detail::Succeeded();
  if (ok) why = errno;
  unlink(tmp.c_str());
  // No room for a second copy, or a folder that lets us create but not replace: the target
  // itself may still take the content.
  if (!refused && mayInPlace && exists && RefusesNewFile(why))
    return WriteInPlace(target, produce, inPlace);
  return detail::Failed(static_cast<unsigned long>(why));
}

}  // namespace platform
