// The result written while its lines are still being made: a thread of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory_resource>
#include <mutex>
#include <string>
#include <thread>

#include "platform/encoding.h"

namespace platform {

class ByteSink;  // platform/replace.h

// A text file written as WriteTextFile (platform/text_file.h) writes it while its lines are still being made, so that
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
}  // namespace platform
