// Parts of one piece of work side by side, on the CPUs this process may use.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace platform {

// The CPUs this process may run on (its affinity mask: `taskset -c 0` gives 1), at least 1.
unsigned UsableCpus();

// Runs part(k) for every k in [0, parts): part 0, and every part for which no thread could be
// started, on the calling thread, the others each on a thread of its own; returns when all have
// ended. What a part throws is thrown again here, once every part has ended (the first one's,
// when several throw).
void SideBySide(std::size_t parts, const std::function<void(std::size_t)>& part);

// Where text splits into at most `parts` parts of about equal size, each but the first
// beginning just past a LF (a LF is never part of a longer character, in UTF-8 and in the ANSI
// code page alike): the offsets of the parts' starts, then text.size(). Fewer parts where the
// text has fewer LFs.
std::vector<std::size_t> SplitAtLf(std::string_view text, std::size_t parts);

}  // namespace platform
