// Whether the re-emission writes a handed-over entity back: the checks its entity command makes
// (JwwGeometry.h), applied to the fields the re-emission passes it. After "hd" the host has
// removed the selection, so an entity that is not written back is gone from the drawing; the
// dialog tells the user so before OK.
#pragma once

#include <cstdint>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwGeometry.h"
#include "exchange/JwwKindCodes.h"

namespace jww {

// Entity e of kind Kind (its array's record type). Points and marks are always written; a
// block never is (there is no block command), and the host keeps it.
template <int32_t Kind, class Rec>
bool WrittenBack(const Rec& e) {
  if constexpr (Kind == kEntLine) {
    return SegmentUsable({e.x1, e.y1}, {e.x2, e.y2});
  } else if constexpr (Kind == kEntCirc) {
    return RadiusUsable(e.cr);
  } else if constexpr (Kind == kEntArc) {
    return ArcUsable(e.cr, e.he);
  } else if constexpr (Kind == kEntText) {
    return TextUsable(e.x2, e.y2, e.st);
  } else if constexpr (Kind == kEntPnt || Kind == kEntMark) {
    return true;
  } else if constexpr (Kind == kEntDim) {
    return DimUsable({e.lin.x1, e.lin.y1}, {e.lin.x2, e.lin.y2}, e.txt.x2, e.txt.y2);
  } else if constexpr (Kind == kEntBlk) {
    return false;
  } else if constexpr (Kind == kEntSld2) {
    return SegmentUsable({e.x1, e.y1}, {e.x2, e.y2});
  } else if constexpr (Kind == kEntSld3) {
    return Solid3Usable({e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3});
  } else if constexpr (Kind == kEntSld4) {
    return Solid4Usable({e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}, {e.x4, e.y4});
  } else if constexpr (Kind == kEntSldC) {
    return ArcSolidUsable(e.cr, e.he, e.fl);
  } else if constexpr (Kind == kEntSldE) {
    return EllipseSolidUsable(e.cr, e.he, e.fl);
  } else {
    static_assert(Kind == kEntSldO || Kind == kEntSldG, "a kind without its rule");
    return RingUsable(e.cr, e.he, e.ri);
  }
}

}  // namespace jww
