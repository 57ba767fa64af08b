// The steps of the re-emission (JwwWalk.cpp): one entity of the index with its own attributes
// or the caller's overrides. The walks of the model make one for their length; tests drive the
// same steps.
#pragma once

#include <cstdint>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwKindCodes.h"

struct TJGdata::Emission {
  // The eight override arguments of S_EntAll / S_EntAllp, in their order: -1 (for the layer
  // group and layer, anything outside 0..15) keeps each entity's own value; solidRgb is the
  // solid colour sent when col is 10.
  struct Overrides {
    int32_t lgrp, lay, col, ltp, wid, textCol, cc, solidRgb;
  };

  TJGdata& d;

  // One entry of EntNo through its kind's emitter (lines as free lines, blocks not at all).
  void EmitEntity(const TJwwEntNo& e, const Overrides& o);
  // A line of a polyline run: opens the run ("pl") when its curve number differs from curve,
  // the caller's open run, and closes it ("#") unless runGoesOn says the next line the caller
  // sends belongs to the same run. curve is updated to the run left open (0 for none).
  void S_EntLineP(int32_t index, bool runGoesOn, int32_t& curve, const Overrides& o);
  // Entity `index` of its kind, with its own attributes and the overrides; one for every kind
  // of the table (JwwKinds.h), which EmitEntity goes over.
  void Emit(jww::KindTag<kEntLine>, int32_t index, const Overrides& o);  // as a free line
  void Emit(jww::KindTag<kEntCirc>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntArc>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntText>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntPnt>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntMark>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntDim>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntBlk>, int32_t index, const Overrides& o);  // nothing: no command
  void Emit(jww::KindTag<kEntSld2>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntSld3>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntSld4>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntSldC>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntSldE>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntSldO>, int32_t index, const Overrides& o);
  void Emit(jww::KindTag<kEntSldG>, int32_t index, const Overrides& o);

  void EmitLayer(const TJwwEntAttr& att, const Overrides& o);
  // Colour, line type and width of what is drawn as a line: lines, circles, arcs, a dimension's
  // line.
  void EmitLineStyle(const TJwwEntAttr& att, const Overrides& o);
  // Style, cc and font of a text or a dimension's text.
  void EmitTextStyle(const TJwwEntText& t, const Overrides& o);
  void EmitSolidColour(const TJwwEntAttr& att, int32_t color, const Overrides& o);
  // The attribute bits of one entity, then its geometry; the bits are taken back when the
  // geometry command wrote nothing, so they cannot land on the next entity.
  template <class Geometry>
  void AttrThenGeometry(int32_t attr, Geometry&& geometry);
};
