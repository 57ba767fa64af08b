// A value box's text read the way the user typed it: blanks at both ends taken away, full-width
// digits, signs, point and exponent read as their half-width forms, then the number format of
// every file (TextToFloat). What is still no number is told as such, never taken as 0.
#pragma once

#include <string>
#include <string_view>

enum class TValueState {
  Number,      // value holds it
  Empty,       // nothing but blanks
  NotANumber,  // letters, a comma, digit grouping and the like
  TooLarge,    // a number beyond the range of a double
};

struct TValueRead {
  TValueState state = TValueState::Number;
  // The number; 0 for a text that is none, which is what the settings file keeps of it.
  double value = 0.0;
};

// The text with its blanks (blank, ideographic blank, no-break blank, tab) at both ends taken
// away and the full-width forms of digits, "+", "-", "." and "E"/"e", and the minus sign U+2212,
// made half-width.
std::u16string NormalizedValueText(std::u16string_view text);

TValueRead ReadValueText(std::u16string_view text);
