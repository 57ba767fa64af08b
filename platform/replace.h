// Replacing the whole content of a file without ever leaving a partial one behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/parallel.h"
#include "platform/seams.h"

namespace platform {

// Receives the new content of a file, piece by piece.
class ByteSink {
 public:
  virtual bool Put(const char* p, std::size_t n) = 0;

 protected:
  ~ByteSink() = default;
};

// Puts the whole new content into the sink, in pieces of any size; false gives up. It may be
// called a second time (for the in-place write below) and must then put the same bytes again.
using ContentProducer = std::function<bool(ByteSink&)>;

// How the target is written where no new file can be made beside it (a folder that refuses new
// files, no room for a second copy; on Windows also a target that another program holds so that
// it cannot be replaced, but may be written).
struct InPlace {
  enum Form {
    // Not at all: false, the target as it was. For a content made ahead of time, which may still
    // be given up.
    kNever,
    // As a plain write would: a kill inside it leaves part of the content, a failure an empty
    // target. Only for a file that nobody acts upon (the settings).
    kPlain,
    // Behind a stub, so that a kill at any moment leaves the old content, the new one, or the
    // stub followed by anything; a failure leaves the old content or the stub alone (see
    // ReplaceFileContent).
    kBehindStub,
  };
  InPlace(Form f = kPlain, std::string s = {}) : form(f), stub(std::move(s)) {}  // NOLINT
  Form form;
  // kBehindStub: the file's first bytes while the rest of the content is written. Whoever reads
  // the file must take it as "nothing to do" whatever follows them (a line of its own), and they
  // should differ from the content's own first bytes in one byte only, so that even a write of
  // those bytes cut short leaves one or the other. The content is at least as long.
  std::string stub;
};

// Replaces the whole content of the file at path with what produce puts.
// - The content goes to a temporary file beside the target, "<name>.~kelvo-XXXXXXXX.tmp" (eight
//   hexadecimal digits), which is flushed and then moved over the target: a crash, a kill or a
//   full disk never leaves a partial target.
// - A temporary name that is taken is skipped for the next one. Temporary files of this pattern
//   for this target that no running writer holds (left by a killed run) are removed first;
//   nothing else in the folder is touched.
// - Where the folder refuses a new file, or has no room for a second copy, but the target itself
//   can be written, the target is written in place in the form inPlace gives. Behind a stub:
//   the content is made once only to learn its length and first bytes; the stub goes over the
//   target's first bytes and to the disk; the target is given room for the whole content (where
//   there is none, its first bytes are put back: the old content, and false); the content but
//   its first bytes goes behind the stub, the length is set, all of it to the disk; and only
//   then the content's own first bytes go over the stub, and to the disk, and the file is
//   closed. A failure once the content has begun to go behind the stub leaves the stub alone
//   (the stub followed by nothing). A failure after the first bytes were written (their sync,
//   the close) puts the stub back over them, and to the disk: the failure is told only where
//   the file then starts with the stub; where the stub cannot be put back the file holds the
//   complete content, and the write counts as done.
// - A symbolic link is written through: the file it points to gets the content, the link stays.
// - A folder, or a file marked read-only, is never written; nor is anything but a plain file
//   (a device, a pipe), neither through a link nor by replacing the link.
// Returns false on any failure; no temporary file is left then, and the target holds its old
// content (or, only after a failed in-place write, what the form above says). LastReplaceError
// tells why.
// An exception from produce (no memory for the content) ends the write as a failure does, no
// temporary file left, and goes on to the caller: a failure to be told apart from the disk's.
// The check that the target is not read-only is made again at the move itself, as Windows'
// move makes it: a target marked read-only while the content was made is not replaced.
bool ReplaceFileContent(const std::u16string& path, const ContentProducer& produce,
                        const InPlace& inPlace = InPlace());


// Why the last ReplaceFileContent on this thread returned false: the system's error code (errno
// on POSIX, GetLastError's on Windows); 0 after one that succeeded.
unsigned long LastReplaceError();
// The system's own words for such a code, followed by the code, in the user's language where
// the system has it.
std::u16string SystemErrorText(unsigned long code);

// Removes the temporary files of ours for the target at path that no running writer holds, by
// the rule ReplaceFileContent follows before it writes: what a killed run left goes at the next
// run, whether that one writes or not.
void RemoveLeftoverTempFiles(const std::u16string& path);

namespace detail {
// The temporary name tried at a given attempt (0, 1, …) for the target at path: by this
// process, or by the process of that id.
std::u16string TempFileName(const std::u16string& path, unsigned attempt);
std::u16string TempFileName(const std::u16string& path, unsigned attempt, unsigned long pid);
// Record why ReplaceFileContent fails and return false, or that it did not and return true.
bool Failed(unsigned long code);
bool Succeeded();
// Per platform: the leftovers of the target at path (see RemoveLeftoverTempFiles).
void RemoveLeftovers(const std::u16string& path);
// Whether a folder entry is one of our temporary names for the target file named `name`.
bool IsTempFileName(const std::u16string& entry, const std::u16string& name);
// Per platform: the code for a content whose producer gave up.
unsigned long WhyNotMade();
// Per platform: the process id that makes the temporary names of one process its own.
unsigned long CurrentProcessId();

// A sink over an open file that plays the fault set for the tests (platform/replace.cpp); each
// system gives the plain write and the error code a fault stands for.
class FileSink : public ByteSink {
 public:
  bool Put(const char* p, std::size_t n) final;
  std::size_t written() const { return written_; }

 protected:
  // The in-place write sees a fault only where the test asks for it there too.
  explicit FileSink(bool inPlace);
  ~FileSink() = default;
  // Writes all n bytes; false on failure, with the system's reason kept by the system's sink.
  virtual bool WriteAll(const char* p, std::size_t n) = 0;
  // Records the reason of a fault: a full disk, else a failing one.
  virtual void FailAs(bool diskFull) = 0;

 private:
  bool Write(const char* p, std::size_t n);

  WriteFault fault_;
  std::size_t written_ = 0;
  bool stalled_ = false;
};
// A stall of the tests' fault (WriteFault::kStallAtStep), where it is at step `step` of the write
// in place.
void StallAtStep(unsigned step);

// The target opened for the write in place, per system; each call false on failure, with the
// system's reason kept (Error). The file is closed at the latest when the object goes.
class InPlaceFile {
 public:
  // Closes the file; false where the system says the close failed (it is closed all the same).
  virtual bool Close() = 0;
  // Opens the target again for reading and writing, after Close.
  virtual bool Reopen() = 0;
  virtual bool Size(std::uint64_t& size) = 0;
  virtual bool ReadAt(std::uint64_t at, char* p, std::size_t n) = 0;  // all n bytes
  virtual bool WriteAt(std::uint64_t at, const char* p, std::size_t n) = 0;
  // Room on the disk for the file to grow from `from` to `to` bytes; its length may become `to`.
  virtual bool Reserve(std::uint64_t from, std::uint64_t to) = 0;
  virtual bool Truncate(std::uint64_t size) = 0;
  virtual bool Sync() = 0;
  // Writes what put puts from offset at on, through the system's FileSink (faults for the tests
  // included); written gets the count of bytes put.
  virtual bool WriteFrom(std::uint64_t at, const std::function<bool(ByteSink&)>& put,
                         std::size_t& written) = 0;
  virtual unsigned long Error() const = 0;
  // The system's code for "no room" (given where the room is found short for the tests), and
  // for a failing disk (given for the faults of the tests).
  virtual unsigned long DiskFullError() const = 0;
  virtual unsigned long IoError() const = 0;

 protected:
  ~InPlaceFile() = default;
};
// The write in place behind a stub (see InPlace::kBehindStub), the file closed at its end;
// records why it fails.
bool WriteBehindStub(InPlaceFile& file, const ContentProducer& produce, const std::string& stub);

// Lets the disk work while the rest of a large content is still being made: once the file
// passes a few megabytes, a second thread flushes what has been written so far every few
// megabytes, so that the flush before the move, which alone decides, finds only the last few
// left. Small files get no thread (platform/tuning.h). Only where each piece is not handed to
// the disk as it is written (Windows).
class EarlyFlush {
 public:
  // flush writes what the file has so far to the disk; it may run beside the writes.
  explicit EarlyFlush(std::function<void()> flush) : flush_(std::move(flush)) {}
  EarlyFlush(const EarlyFlush&) = delete;
  EarlyFlush& operator=(const EarlyFlush&) = delete;
  ~EarlyFlush() { Stop(); }

  // The file now has `end` bytes.
  void Wrote(std::size_t end);
  // Waits for a flush under way; none starts after. Must come before the file is closed.
  void Stop();

 private:
  void Run();

  std::function<void()> flush_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::size_t written_ = 0;
  bool stopped_ = false;
  BesideThread thread_;
};

}  // namespace detail

}  // namespace platform
