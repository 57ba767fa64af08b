// The record rules of the reader (JwwReader.cpp): the tape that the engine makes of a text
// (JwwLineReader.h), taken one record after another into the model. OpenTempFile and
// ParseTempText make one for the text they read; tests drive the same rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/JwwGaibu.h"
#include "platform/files.h"

namespace jww {
struct Record;
}

struct TJGdata::Reading {
  TJGdata& d;

  // The text is split on its bytes (see platform::ByteForm); form tells how to decode them.
  void ParseTempBytes(std::string_view text, platform::ByteForm form);
  void ReserveForText(std::string_view text);
  // The record the tape is at, by the rules of its kind.
  void ReadRecord();
  // The line being read is this entity record (or a line of four numbers).
  void ReadEntityRecord(const jww::Record& r);
  // The line being read is neither empty, nor numbers, nor an entity record; it has n words.
  void ParseRecord(std::size_t n);
  // Word k of the line being read (within an entity record, only what its entry names).
  double WordNum(std::size_t k) const;
  int32_t WordInt(std::size_t k) const;
  void WordText(std::size_t k, std::u16string& out) const;  // decoded
  void ReadLayerName(const std::u16string& w0);
  void ReadIndPoint(const std::u16string& w0);
  void ReadNextIPNo(const std::u16string& w0);
  void ReadText(int32_t code);
  void FillText(TJwwEntText& t, int32_t code);
  // Style, sizes, colour, cc and font of a new text from d's attribute state, for the reader
  // and the appenders alike.
  static void FillTextStyle(const TJGdata& d, TJwwEntText& t);
  void ReadSolidPoints(std::size_t n);
  template <class T>
  void ReadArcSolid(T& s);
  void ReadLine();
  // After an entity of the model's NewEntity is filled.
  void EndEntity();
};
