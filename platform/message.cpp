// The part of the message box that does not depend on a window system: the tests' handler.
#include "platform/message.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {
std::mutex g_mutex;
MessageHandler g_handler;
}  // namespace

void ShowErrorMessage(const Form* owner, const std::u16string& caption, const std::u16string& text) {
  MessageHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    handler = g_handler;
  }
  if (handler) {
    handler(caption, text);
  } else {
    detail::SystemShowErrorMessage(owner, caption, text);
  }
}

void SetMessageHandlerForTests(MessageHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handler = std::move(handler);
}

}  // namespace platform
