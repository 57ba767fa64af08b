// Number and text helpers shared by the dialog and the drawing exchange.
//
// FloatToText / TextToFloat / IntToText / TextToInt are the one number format of every file
// the program reads or writes. Texts are UTF-16; positions and lengths count code units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decimal or "$"/"x"/"0x" hexadecimal 32-bit integer; 0 for empty, malformed or out-of-range text.
int32_t TextToInt(std::u16string_view s);
// Plain decimal text of an integer.
std::u16string IntToText(int32_t v);
// Strict decimal number; 0 for empty, malformed or out-of-range text.
double TextToFloat(std::u16string_view s);
// General form with at most 15 significant digits ("12.5", "1E-5", "1.23456789012346E15").
std::u16string FloatToText(double v);
// The same two readers on the bytes of an ASCII-compatible encoding (UTF-8, CP932), for the
// reader of the hand-over file: any byte above 0x7F makes the text malformed, as any
// character beyond ASCII does in the UTF-16 forms.
int32_t AsciiToInt(std::string_view s);
double AsciiToFloat(std::string_view s);

// Appending forms for writers that build a whole line in one buffer.
void AppendIntText(std::u16string& out, int32_t v);
void AppendFloatText(std::u16string& out, double v);
// The text of FloatToText written at out, which has room for kFloatTextMax units; returns its
// length.
inline constexpr std::size_t kFloatTextMax = 40;
std::size_t WriteFloatText(char16_t* out, double v);

double PointDist(double x1, double y1, double x2, double y2);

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

// File existence (a folder does not count), deletion and the Escape key, as the dialog and the
// exchange ask for them; the system side lives in platform/files.h. Both give false for an
// empty name.
bool FileFound(const std::u16string& name);
bool FileRemove(const std::u16string& name);
bool EscPressed();

int32_t RGBValue(int32_t r, int32_t g, int32_t b);
