// The fifteen entity arrays of the model in one table: for each its kind code, its name for
// people, the array and its count. What is done for every kind alike (emptying and releasing
// the arrays, room for a large text, copying, names) loops over the table. What differs by kind
// is an overload for the kind's KindTag in each place that does it: the reading rule
// (JwwReadRules.h), the emission (JwwWalk.h), and in the host its copy through the appenders,
// its reference point, its refused form and its picture (host/kinds.h). Each of those places
// goes over every kind of the table, so a kind added here without one of them does not compile;
// and a kind that no row of the table of the format stores does not either (JwwFormat.cpp).
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "exchange/JwwGaibu.h"

namespace jww {

template <class T, int32_t Code>
struct Kind {
  using Type = T;
  static constexpr int32_t kCode = Code;
  const char* name;
  std::vector<T> TJGdata::*array;
  int32_t TJGdata::*count;

  std::vector<T>& Array(TJGdata& d) const { return d.*array; }
  const std::vector<T>& Array(const TJGdata& d) const { return d.*array; }
  int32_t& Count(TJGdata& d) const { return d.*count; }
  int32_t Count(const TJGdata& d) const { return d.*count; }
  // Record i, when the array holds it (an entry of EntNo a caller edited may not).
  const T* At(const TJGdata& d, int32_t i) const {
    return i >= 0 && i < d.*count ? &(d.*array)[static_cast<std::size_t>(i)] : nullptr;
  }
};

inline constexpr std::tuple kKinds{
    Kind<TJwwEntLine, kEntLine>{"line", &TJGdata::EntLine, &TJGdata::EntLineN},
    Kind<TJwwEntCircle, kEntCirc>{"circle", &TJGdata::EntCirc, &TJGdata::EntCircN},
    Kind<TJwwEntArc, kEntArc>{"arc", &TJGdata::EntArc, &TJGdata::EntArcN},
    Kind<TJwwEntText, kEntText>{"text", &TJGdata::EntText, &TJGdata::EntTextN},
    Kind<TJwwEntPnt, kEntPnt>{"point", &TJGdata::EntPnt, &TJGdata::EntPntN},
    Kind<TJwwEntMark, kEntMark>{"mark", &TJGdata::EntMark, &TJGdata::EntMarkN},
    Kind<TJwwEntDim, kEntDim>{"dimension", &TJGdata::EntDim, &TJGdata::EntDimN},
    Kind<TJwwEntBlk, kEntBlk>{"block", &TJGdata::EntBlk, &TJGdata::EntBlkN},
    Kind<TJwwEntSld2, kEntSld2>{"solid2", &TJGdata::EntSld2, &TJGdata::EntSld2N},
    Kind<TJwwEntSld3, kEntSld3>{"solid3", &TJGdata::EntSld3, &TJGdata::EntSld3N},
    Kind<TJwwEntSld4, kEntSld4>{"solid4", &TJGdata::EntSld4, &TJGdata::EntSld4N},
    Kind<TJwwEntSldC, kEntSldC>{"solid-sc", &TJGdata::EntSldC, &TJGdata::EntSldCN},
    Kind<TJwwEntSldC, kEntSldE>{"solid-se", &TJGdata::EntSldE, &TJGdata::EntSldEN},
    Kind<TJwwEntSldD, kEntSldO>{"solid-so", &TJGdata::EntSldO, &TJGdata::EntSldON},
    Kind<TJwwEntSldD, kEntSldG>{"solid-sg", &TJGdata::EntSldG, &TJGdata::EntSldGN},
};
// Entry k - 1 is the kind of code k, for every code.
static_assert(std::tuple_size_v<decltype(kKinds)> == kEntKinds, "every kind code has its row");
static_assert(std::apply(
    [](const auto&... k) {
      int32_t code = 0;
      return ((std::decay_t<decltype(k)>::kCode == ++code) && ...);
    },
    kKinds), "the rows stand in the order of their codes");

// f(kind) for every kind, in the order of their codes.
template <class F>
constexpr void ForEachKind(F&& f) {
  std::apply([&](const auto&... k) { (f(k), ...); }, kKinds);
}
// f(kind) for the kind of code; false when code is none.
template <class F>
constexpr bool WithKind(int32_t code, F&& f) {
  return std::apply(
      [&](const auto&... k) {
        return ((code == std::decay_t<decltype(k)>::kCode && (f(k), true)) || ...);
      },
      kKinds);
}
// The kind of code Code.
template <int32_t Code>
constexpr const auto& KindOf() {
  return std::get<Code - 1>(kKinds);
}
// Its name for people ("unknown" for a code that is none).
inline const char* KindName(int32_t code) {
  const char* name = "unknown";
  WithKind(code, [&](const auto& k) { name = k.name; });
  return name;
}

}  // namespace jww

// One more entity of kind Kind: its index entry, its record by the growth rule, the current
// attributes; the caller (the reader, an appender) fills the rest.
template <int32_t Kind>
auto& TJGdata::NewEntity() {
  constexpr auto& k = jww::KindOf<Kind>();
  AddEntNo(Kind, k.Count(*this));
  auto& r = GrowAppend(k.Array(*this), k.Count(*this));
  GetCurAttr(r.att);
  return r;
}
