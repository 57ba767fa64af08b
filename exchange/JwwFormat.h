// The one table of the hand-over format: every record a line can be (settings, layer names,
// attributes, structure, indicated points, entities), each one row with its keyword, how the
// keyword is tested, the word counts it comes with and the rule that takes it into the model.
//
// The rows stand in the order in which the tests are made: the first row whose test and word
// count hold decides what a line is. The tape of the reader (JwwTape.h) classifies every
// line once by this table, on whichever thread makes its block; the model's reading then takes
// the row's rule (JwwReadRules.h), one call a record. For the entity rows the table also names
// the words read as numbers, integers and texts: those numbers are read on the tape, and a
// rule that asks a word its row does not name stops the program at once (LineReader), in the
// smallest test as in the largest file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "exchange/JwwKindCodes.h"
#include "platform/encoding.h"

namespace jww {

class Reading;
// A row's rule: takes the line the tape is at into the model.
using RecordRule = void (*)(Reading&);

// Words of a record as bits: bit k stands for word k (word 0 is the keyword).
constexpr uint16_t WordBits(std::initializer_list<int> words) {
  uint16_t bits = 0;
  for (const int k : words) bits = static_cast<uint16_t>(bits | (1u << k));
  return bits;
}
// Entity kinds as bits: bit k stands for the kind of code k.
static_assert(kEntKinds < 32);
constexpr uint32_t KindBits(std::initializer_list<int32_t> kinds) {
  uint32_t bits = 0;
  for (const int32_t k : kinds) bits |= 1u << k;
  return bits;
}

// How a row tests the first word of a line against its keyword (case-sensitive).
enum class KeyTest : uint8_t {
  kContains,  // the keyword stands anywhere in the word
  kIs,        // the word is the keyword
  kBegins,    // the word begins with the keyword
  kAnyWord,   // any word: the line of four numbers, the last row
};

struct Record {
  KeyTest test;
  char key[6];  // ASCII
  uint16_t minWords;
  uint16_t maxWords;
  RecordRule rule;
  // The entity kinds its rule may store (0: a record of no entity). Three and four corners may
  // make a solid of fewer, and a "cs" text may complete a dimension.
  uint32_t kinds;
  // An entity record: its words read on the tape as numbers, as integers (an int32_t is exact
  // in a double), and kept as texts. Any other record keeps all its words, which its rule reads
  // as it needs them.
  uint16_t numbers;
  uint16_t integers;
  uint16_t texts;
  int8_t textCode;  // a text record: its code 0..9 (ch cv cs cr co cp ct ck cz c2); else -1
};

// Every word an entity record reads lies below this (a line on the tape keeps this many
// numbers).
inline constexpr std::size_t kRecordWords = 9;

// Every row, in the order of its tests.
std::span<const Record> Records();
// The row of the line whose first word is w0 (its bytes, in form) and which has n words;
// nullptr for a line that is no record (it means nothing). A line of one empty word is none.
const Record* Classify(std::string_view w0, std::size_t n, platform::ByteForm form);
// The line of four numbers (the last row).
const Record& LineRecord();
// The entity kinds that a line whose first word is exactly w (two bytes) may store: the kinds
// of the rows of that keyword.
uint32_t KindsOfKeyword(std::string_view w);
// The keyword of text code `code` (0..9; any other: the first, "ch").
const char16_t* TextKeyword(int32_t code);

}  // namespace jww
