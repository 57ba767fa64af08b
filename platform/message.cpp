// The part of the message box that does not depend on a window system: the tests' handler.
#include "platform/message.h"

namespace platform {

void ShowErrorMessage(const Form* owner, const std::u16string& caption,
                      const std::u16string& text) {
  if (const MessageHandler handler = Seam(&Seams::message)) {
    handler(caption, text);
  } else {
    detail::SystemShowErrorMessage(owner, caption, text);
  }
}

}  // namespace platform
