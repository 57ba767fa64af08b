// The message box of Windows, over the dialog while it is still on the screen.
#include <windows.h>

#include "platform/form.h"
#include "platform/message.h"

namespace platform {

void detail::SystemShowErrorMessage(const Form* owner, const std::u16string& caption,
                                    const std::u16string& text) {
  HWND h = owner != nullptr ? static_cast<HWND>(owner->Handle()) : nullptr;
  if (h != nullptr && !IsWindow(h)) h = nullptr;
  MessageBoxW(h, reinterpret_cast<const wchar_t*>(text.c_str()),
              reinterpret_cast<const wchar_t*>(caption.c_str()),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// Whatever is shown on the screen is the user's to read; nothing is kept.
std::vector<ShownMessage> TakeShownMessages() { return {}; }

}  // namespace platform
