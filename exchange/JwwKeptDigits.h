// Numbers written back from the digits they were read from.
//
// Most numbers of a result come back exactly as they were read, and a decimal of at most 15
// significant digits survives the trip through a double: its double writes back (in the one
// number format, util/NumberText.h) as those very digits. Turning the double into its 15 digits
// again is most of the cost of writing it, so the reader keeps the digits of such a number
// beside it (8 bytes: the digits as an integer below 10^15 and the count of them after the
// point), and the writer lays them out instead.
//
// Kept digits are only a hint: the writer uses them only after checking that they are the
// number it is given (the integer divided by its power of ten, two exact doubles and one
// correctly rounded division, is that very double), so a number changed since it was read
// (a radius) or digits that belong to another number are written from the double as ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/JwwKindCodes.h"

namespace jww {

// No digits kept.
inline constexpr uint64_t kNoDigits = 0;

// The number of a word as the reader reads it (AsciiToFloat, the same double in every case),
// and in `kept` its digits where the word is a plain decimal of 1 to 15 significant digits
// ("-123.4567", "0.5", "12"; not 0), kNoDigits otherwise.
double ReadKeptDigits(std::string_view word, uint64_t& kept);

// Writes v at out from its kept digits and returns the end of its text, or nullptr (nothing
// written) when kept does not hold v's digits; the text is WriteFloatText's, and the room the
// same.
char* PutKeptDigits(char* out, double v, uint64_t kept);

// How many numbers a record of kind `code` keeps digits for: those of the line that writes it,
// in their order (a dimension: its line's four, then its text's four).
constexpr std::size_t KeptPerRecord(int32_t code) {
  switch (code) {
    case kEntLine: return 4;
    case kEntCirc: return 3;
    case kEntArc: return 7;
    case kEntText: return 4;
    case kEntPnt: return 2;
    case kEntMark: return 4;
    case kEntDim: return 8;
    case kEntSld2: return 4;
    case kEntSld3: return 6;
    case kEntSld4: return 8;
    case kEntSldC: return 7;
    case kEntSldE: return 7;
    case kEntSldO: return 8;
    case kEntSldG: return 8;
    default: return 0;  // a block writes no numbers back
  }
}

}  // namespace jww
