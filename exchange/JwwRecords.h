// The entity records of the hand-over file, in one table: each record's keyword, the word counts
// it comes with, and which of its words are read as numbers, as integers and as texts.
//
// Everything that knows an entity record goes through this table: the tape of records the reader
// makes (the numbers of each record are read there, on whichever thread makes the block), the
// keyword lists, the text keywords of the writer, and the words a rule may ask for. A rule that
// asks a word its record does not provide stops the program at once (LineReader), in the
// smallest test as in the largest file: the numbers on the tape are exactly the ones the table
// names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "exchange/JwwKindCodes.h"

namespace jww {

// Words of a record as bits: bit k stands for word k (word 0 is the keyword).
constexpr uint16_t WordBits(std::initializer_list<int> words) {
  uint16_t bits = 0;
  for (const int k : words) bits = static_cast<uint16_t>(bits | (1u << k));
  return bits;
}

struct Record {
  char16_t key[3];   // two ASCII letters; empty for the line of four numbers
  uint16_t minWords;
  uint16_t maxWords;
  uint8_t kind;       // the array it goes to (kEnt*); three and four corners may make fewer
  uint16_t numbers;   // words read as numbers
  uint16_t integers;  // words read as integers
  uint16_t texts;     // words read as texts (decoded)
  int8_t textCode;    // a text record: its code 0..9 (ch cv cs cr co cp ct ck cz c2); else -1
};

// Every word a record reads lies below this (a line read ahead keeps this many numbers).
inline constexpr std::size_t kRecordWords = 9;

// The line of four numbers.
const Record& LineRecord();
// The record a line is whose first word w0 is an entity keyword and which has n words; a line
// of four words that fits no record of its keyword is a line of four numbers. nullptr when the
// line is no record at all (it then means nothing).
const Record* FindRecord(std::string_view w0, std::size_t n);
// Whether w is the keyword of an entity record; no other record begins with one.
bool IsEntityKeyword(std::string_view w);
// The records of keyword w, those of one entity kind side by side (none for any other word).
std::span<const Record> RecordsOf(std::string_view w);
// The keyword of text code `code` (0..9).
const char16_t* TextKeyword(int32_t code);

}  // namespace jww
