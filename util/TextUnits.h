// Slicing, searching and classifying texts, as the hand-over reader's tokeniser and the command
// writers use them. Texts are UTF-16; positions and lengths count code units, zero-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

int32_t TextLen(std::u16string_view s);
// The code unit at a zero-based position as a one-unit text; empty when outside the text.
std::u16string TextChar(std::u16string_view s, int32_t pos);
// Position of the first occurrence of sub in s; -1 when absent or when either text is empty.
int32_t TextPos(std::u16string_view sub, std::u16string_view s);
std::u16string TextFrom(std::u16string_view s, int32_t pos);
std::u16string TextMid(std::u16string_view s, int32_t pos, int32_t count);
// Without blanks, ideographic blanks and control characters.
std::u16string StripBlanks(std::u16string_view s);
bool IsHalfWidth(std::u16string_view s);
// 1 high surrogate, 2 low surrogate, 0 otherwise (also for the empty text).
int32_t SurrogateKind(std::u16string_view s);
