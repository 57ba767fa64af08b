// The one number format of every file the program reads or writes: FloatToText / TextToFloat /
// IntToText / TextToInt, and the forms of the same rules that the hand-over reader and the
// command writers use on their own buffers.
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
// The significant digits of every number a file holds.
inline constexpr int kFileDigits = 15;
// General form with at most 15 significant digits ("12.5", "1E-5", "1.23456789012346E15"); with
// fewer, the number rounded to that many and written in the same form, fixed below 1e15 (the
// status line's short forms: 15000 stays 15000, 1/3 with 4 digits is 0.3333).
std::u16string FloatToText(double v, int digits = kFileDigits);
// The same two readers on the bytes of an ASCII-compatible encoding (UTF-8, CP932), for the
// reader of the hand-over file: any byte above 0x7F makes the text malformed, as any
// character beyond ASCII does in the UTF-16 forms.
int32_t AsciiToInt(std::string_view s);
double AsciiToFloat(std::string_view s);

// Appending forms for writers that build a whole line in one buffer.
void AppendIntText(std::u16string& out, int32_t v);
void AppendFloatText(std::u16string& out, double v);
// The text of FloatToText written at out, which has room for kFloatTextMax units; returns its
// length. Every number of a result runs through the first form, the files' 15 digits; the
// second takes any count (1 … 15, others clamped), 15 giving the first form's text.
inline constexpr std::size_t kFloatTextMax = 40;
std::size_t WriteFloatText(char16_t* out, double v);
std::size_t WriteFloatText(char16_t* out, double v, int digits);
// The files' text as bytes (it is ASCII), for writers that make the bytes of a file at once.
std::size_t WriteFloatText(char* out, double v);
// The same text for a decimal whose 15 digits are already known: digits15 holds d1…d15 (d1 not
// 0, trailing zeros allowed, below 10^15) and the value is ±d1.d2…d15 × 10^exp10. Room as above.
std::size_t WriteDecimalText(char16_t* out, bool negative, uint64_t digits15, int exp10);
