// The headless message box: nobody to show it to, so it is kept for whoever asks.
#include <mutex>
#include <utility>

#include "platform/message.h"

namespace platform {
namespace {
std::mutex g_mutex;
std::vector<ShownMessage> g_shown;
}  // namespace

void detail::SystemShowErrorMessage(const Form*, const std::u16string& caption,
                                    const std::u16string& text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_shown.push_back({caption, text});
}

std::vector<ShownMessage> TakeShownMessages() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_shown, {});
}

}  // namespace platform
