// Telling the user of an error: a message box over the program's window.
#pragma once

#include <string>
#include <vector>

#include "platform/seams.h"

namespace platform {

class Form;

// Shows text under caption in a modal message box with the error icon and an OK button, over
// owner's window (none: on its own), and returns once the user has closed it. Tests may take
// the messages instead of the screen (Seams::message).
void ShowErrorMessage(const Form* owner, const std::u16string& caption, const std::u16string& text);

struct ShownMessage {
  std::u16string caption;
  std::u16string text;
};
// The headless build has no screen: it keeps every message it was asked to show, for the tests
// (and the native test programs that print them), until they are taken.
std::vector<ShownMessage> TakeShownMessages();

namespace detail {
// Per platform: the message on the screen (headless: kept for TakeShownMessages).
void SystemShowErrorMessage(const Form* owner, const std::u16string& caption,
                            const std::u16string& text);
}  // namespace detail

}  // namespace platform
