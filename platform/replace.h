// Replacing the whole content of a file without ever leaving a partial one behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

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

// Replaces the whole content of the file at path with what produce puts.
// - The content goes to a temporary file beside the target, "<name>.~kelvo-XXXXXXXX.tmp" (eight
//   hexadecimal digits), which is flushed and then moved over the target: a crash, a kill or a
//   full disk never leaves a partial target.
// - A temporary name that is taken is skipped for the next one. Temporary files of this pattern
//   for this target that no running writer holds (left by a killed run) are removed first;
//   nothing else in the folder is touched.
// - Where the folder refuses a new file, or has no room for a second copy, but the target itself
//   can be written, the target is written in place, as a plain write would be. If that write
//   fails, the target is emptied rather than left partial.
// - A symbolic link is written through: the file it points to gets the content, the link stays.
// - A folder, or a file marked read-only, is never written.
// Returns false on any failure; no temporary file is left then, and the target holds its old
// content (or, only after a failed in-place write, nothing). LastReplaceError tells why.
// An exception from produce (no memory for the content) ends the write as a failure does, no
// temporary file left, and goes on to the caller: a failure to be told apart from the disk's.
// The target keeps its old content then, unless an in-place write had begun (emptied, as above).
// The check that the target is not read-only is made again at the move itself, as Windows'
// move makes it: a target marked read-only while the content was made is not replaced.
// InPlace::kNever: never the in-place write (where only it would do, false, the target as it
// was); for a content made ahead of time, which may still be given up.
enum class InPlace { kAllowed, kNever };
bool ReplaceFileContent(const std::u16string& path, const ContentProducer& produce,
                        InPlace inPlace = InPlace::kAllowed);

// Faults for the tests, standing in for a full disk, a failing disk or a folder without rights.
struct WriteFault {
  enum Kind {
    kNone,
    kFolderRefusesNewFile,  // creating the temporary file fails as in a folder without rights
    kIoErrorAfter,          // writing fails after afterBytes bytes of a file
    kDiskFullAfter,         // writing finds the disk full after afterBytes bytes of a file
    kStallAfter,            // writing stalls once, for stallMs, after afterBytes bytes (a test
                            // kills the program inside the write, or sees it go on after)
  };
  Kind kind = kNone;
  std::size_t afterBytes = 0;
  bool inPlaceToo = false;  // the *After kinds also hit the in-place write
  unsigned stallMs = 60000;
};
void SetWriteFaultForTests(const WriteFault& fault);  // WriteFault{}: no fault again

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
// The fault set for the tests (platform/replace.cpp).
WriteFault CurrentWriteFault();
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
// Lets the disk work while the rest of a large content is still being made: once the file
// passes a few megabytes, a second thread flushes what has been written so far every few
// megabytes, so the flush before the move, which alone decides, finds only the last few left.
// Small files get no thread.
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
  static constexpr std::size_t kStep = std::size_t{8} << 20;
  void Run();

  std::function<void()> flush_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::size_t written_ = 0;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace detail

}  // namespace platform
