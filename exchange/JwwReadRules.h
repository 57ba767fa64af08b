// The record rules of the reader (JwwReadRules.cpp): the tape that the engine makes of a text
// (JwwTape.h), taken one record after another into the model. Each row of the table of
// the format (JwwFormat.cpp) names its rule here; an entity row names the reading rule of the
// kind it stores, which every kind of the table of kinds (JwwKinds.h) must have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwKinds.h"
#include "platform/encoding.h"

namespace jww {

class LineReader;

class Reading {
 public:
  explicit Reading(TJGdata& d);

  // The text is split on its bytes (see platform::ByteForm); form tells how to decode them.
  void ParseTempBytes(std::string_view text, platform::ByteForm form);
  // Style, sizes, colour, cc and font of a new text from d's attribute state, for the reader
  // and the appenders alike.
  static void FillTextStyle(const TJGdata& d, TJwwEntText& t);

  // Word k of the record being read (in an entity record, only what its row names).
  double WordNum(std::size_t k) const;
  int32_t WordInt(std::size_t k) const;
  void WordText(std::size_t k, std::u16string& out) const;  // decoded

  // ---- the rules of the records of no entity
  static void FileName(Reading& r);
  static void AxisAngle(Reading& r);
  static void Scales(Reading& r);
  static void Paper(Reading& r);
  static void StyleWidths(Reading& r);
  static void StyleHeights(Reading& r);
  static void StyleSpacings(Reading& r);
  static void StyleColours(Reading& r);
  static void Zusun(Reading& r);
  static void Area(Reading& r);
  static void Rgb(Reading& r);
  static void LayerGroupName(Reading& r);
  static void LayerName(Reading& r);
  static void LayerGroup(Reading& r);
  static void Layer(Reading& r);
  static void Colour(Reading& r);
  static void LineType(Reading& r);
  static void Width(Reading& r);
  static void Font(Reading& r);
  static void TextStyle(Reading& r);
  static void Cc(Reading& r);
  static void AttrBit(Reading& r);
  static void PointColour(Reading& r);
  static void Polyline(Reading& r);
  static void Dimension(Reading& r);
  static void End(Reading& r);
  static void IndPoint(Reading& r);
  static void NextIPNo(Reading& r);

  // ---- the entity records: the reading rule of kind K
  template <int32_t K>
  static void Entity(Reading& r) {
    r.Read(KindTag<K>{});
  }
  void Read(KindTag<kEntLine>);  // or the line of the dimension whose text comes next
  void Read(KindTag<kEntCirc>);
  void Read(KindTag<kEntArc>);
  void Read(KindTag<kEntText>);  // or, after "msg", the text of a dimension
  void Read(KindTag<kEntPnt>);
  void Read(KindTag<kEntMark>);
  void Read(KindTag<kEntDim>);
  void Read(KindTag<kEntBlk>);
  void Read(KindTag<kEntSld2>);
  void Read(KindTag<kEntSld3>);  // or of two corners, when two coincide
  void Read(KindTag<kEntSld4>);  // or of two or three corners
  void Read(KindTag<kEntSldC>);
  void Read(KindTag<kEntSldE>);
  void Read(KindTag<kEntSldO>);
  void Read(KindTag<kEntSldG>);

 private:
  void ReserveForText(std::string_view text);
  std::string_view Word(std::size_t k) const;
  // The first word after its first `from` letters, decoded.
  void Rest(std::size_t from, std::u16string& out) const;
  void ReadLayerName(bool group);
  void FillText(TJwwEntText& t, int32_t code);
  template <class T>
  void ReadArcSolid(T& s);
  // After an entity of the model's NewEntity is filled.
  void EndEntity();

  TJGdata& d;
  LineReader& tape;
};

// Every kind of the table has its reading rule.
static_assert(std::apply(
    [](const auto&... k) {
      return (requires(Reading& r) { r.Read(KindTag<std::decay_t<decltype(k)>::kCode>{}); } &&
              ...);
    },
    kKinds), "every kind of the table of kinds has its reading rule");

}  // namespace jww
