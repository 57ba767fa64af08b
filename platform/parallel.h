// Parts of one piece of work side by side, on the CPUs this process may use.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

// The CPUs this process may run on (its affinity mask: `taskset -c 0` gives 1), at least 1.
unsigned UsableCpus();

// Runs part(k) for every k in [0, parts): part 0, and every part for which no thread could be
// started, on the calling thread, the others each on a thread of its own; returns when all have
// ended. What a part throws is thrown again here, once every part has ended (the first one's,
// when several throw).
void SideBySide(std::size_t parts, const std::function<void(std::size_t)>& part);

// One piece of work on a thread of its own beside the caller's, until Join (or the end of the
// object).
class BesideThread {
 public:
  BesideThread() = default;
  BesideThread(const BesideThread&) = delete;
  BesideThread& operator=(const BesideThread&) = delete;
  ~BesideThread() { Join(); }

  // Starts work, once the one started before has ended. False where no thread could be started
  // (no memory for it, no thread left): nothing runs then, and the caller does without.
  bool Start(std::function<void()> work) noexcept;
  bool Running() const { return thread_.joinable(); }
  void Join() noexcept;

 private:
  std::thread thread_;
};

// Where text splits into at most `parts` parts of about equal size, each but the first
// beginning just past a LF (a LF is never part of a longer character, in UTF-8 and in the ANSI
// code page alike): the offsets of the parts' starts, then text.size(). Fewer parts where the
// text has fewer LFs.
std::vector<std::size_t> SplitAtLf(std::string_view text, std::size_t parts);

}  // namespace platform
