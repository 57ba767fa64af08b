// The entity kind codes: which array of the model an entry of the entity index (TJwwEntNo::yn)
// names, and which array a record of the hand-over file goes to. The one enumeration of kinds;
// the table of the arrays is JwwKinds.h.
#pragma once

#include <cstdint>

enum : int32_t {
  kEntLine = 1, kEntCirc = 2, kEntArc = 3, kEntText = 4, kEntPnt = 5, kEntMark = 6,
  kEntDim = 7, kEntBlk = 8, kEntSld2 = 9, kEntSld3 = 10, kEntSld4 = 11, kEntSldC = 12,
  kEntSldE = 13, kEntSldO = 14, kEntSldG = 15
};
inline constexpr int32_t kEntKinds = 15;  // codes 1 .. kEntKinds

namespace jww {
// The kind of code Code as a type: what is done by kind is an overload for each, so that a kind
// the table holds and a rule lacks does not compile.
template <int32_t Code>
struct KindTag {
  static constexpr int32_t kCode = Code;
};
}  // namespace jww
