// The result written to the hand-over file while the walk still makes it: a thread of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/encoding.h"

namespace platform {
class ByteSink;  // platform/replace.h
}

namespace jww {

// The bytes of a result file (the command buffer's, exchange/JwwCommandLines.h) written as the
// save would write them while more of them are still being made, so that the disk works beside
// the walk and little is left to write at the end. The thread writes the bytes it is given to a
// temporary file beside the target and moves it over the target only when Finish comes; until
// then the target stays as it is, and Abandon (or the destructor) removes the temporary file
// again. It never writes the target in place: where only that would do, Finish is false and the
// caller writes the file as ever. What the thread throws (no memory) removes the temporary file
// and is thrown again by Finish.
class ResultAhead {
 public:
  // Starts the thread; throws what std::thread throws. The byte-order mark of encoding comes
  // first.
  ResultAhead(std::u16string path, platform::Encoding encoding);
  ~ResultAhead() { Abandon(); }
  ResultAhead(const ResultAhead&) = delete;
  ResultAhead& operator=(const ResultAhead&) = delete;

  const std::u16string& Path() const { return path_; }
  platform::Encoding FileEncoding() const { return encoding_; }
  // The next bytes of the file: final, and kept where they are until Finish or Abandon.
  void Add(std::string_view bytes);
  // Everything is added: waits for the thread; true when the target now holds it, false when
  // nothing was written there. Throws what the thread threw.
  bool Finish();
  // The target stays as it is. Waits for the thread.
  void Abandon() noexcept;

 private:
  bool Produce(platform::ByteSink& sink);
  void Run();

  const std::u16string path_;
  const platform::Encoding encoding_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::string_view> spans_;  // added, not yet written (under mutex_)
  std::size_t pending_ = 0;              // their bytes
  bool waiting_ = false;
  bool ended_ = false;      // Finish came
  bool abandoned_ = false;
  bool written_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace jww
