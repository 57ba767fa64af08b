#include "platform/parallel.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

namespace platform {

void SideBySide(std::size_t parts, const std::function<void(std::size_t)>& part) {
  std::vector<std::exception_ptr> errors(parts);
  const auto run = [&](std::size_t k) {
    try {
      part(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;
  try {
    threads.reserve(parts > 0 ? parts - 1 : 0);
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (...) {
    // The parts that got no thread are done here.
  }
  if (parts > 0) run(0);
  for (std::size_t k = started; k < parts; ++k) run(k);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

bool BesideThread::Start(std::function<void()> work) noexcept {
  Join();
  try {
    thread_ = std::thread(std::move(work));
    return true;
  } catch (...) {
    return false;
  }
}

void BesideThread::Join() noexcept {
  if (thread_.joinable()) thread_.join();
}

std::vector<std::size_t> SplitAtLf(std::string_view text, std::size_t parts) {
  std::vector<std::size_t> from{0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t at = std::max(from.back(), text.size() / parts * k);
    const void* lf = at < text.size() ? std::memchr(text.data() + at, '\n', text.size() - at)
                                      : nullptr;
    if (lf == nullptr) break;
    from.push_back(static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1);
  }
  from.push_back(text.size());
  return from;
}

}  // namespace platform
