/*
 * Turns the mode table into an array indexed by box number minus 1, the same index the text reads
 * use. The numbering is proved at compile time, so table entries index without a check. TakeValues
 * copies every read, while FirstRefused judges the checked mode's alone.
 */
#include "tool/Modes.h"

#include <initializer_list>

namespace {

constexpr std::array<TValueBox, kValueCount> SortedBoxes() {
  std::array<TValueBox, kValueCount> out{};
  for (const TModeDef& m : kModes) {
    for (const TModeValue* v : {&m.own, &m.minimum}) {
      if (!v->Present()) continue;
      // The table yields the boxes as 1, 2, 3, 4, 6, 5, 7; storing by number puts 5 ahead of 6.
      out[static_cast<std::size_t>(v->box - 1)] = {v, &m};
    }
  }
  return out;
}

// Every number from 1 to kValueCount names exactly one box: a gap or a number taken twice
// would leave a line of the settings file without its value.
constexpr bool BoxesNumberedWithoutGaps() {
  std::array<int, kValueCount> seen{};
  for (const TModeDef& m : kModes) {
    for (const TModeValue* v : {&m.own, &m.minimum}) {
      if (!v->Present()) continue;
      // Checked before the index below, which would otherwise run past the end of seen.
      if (v->box > static_cast<int32_t>(kValueCount)) return false;
      ++seen[static_cast<std::size_t>(v->box - 1)];
    }
  }
  for (const int n : seen)
    if (n != 1) return false;
  return true;
}
static_assert(BoxesNumberedWithoutGaps());

}  // namespace

const std::array<TValueBox, kValueCount>& ValueBoxes() {
  // Refusals hand out pointers into this array, so it must outlive every call.
  static const std::array<TValueBox, kValueCount> boxes = SortedBoxes();
  return boxes;
}

TValueBox ValueBoxOf(int32_t box) {
  if (box < 1 || box > static_cast<int32_t>(kValueCount)) return {};
  return ValueBoxes()[static_cast<std::size_t>(box - 1)];
}

const TModeDef* ModeOf(int32_t rm) {
  for (const TModeDef& m : kModes)
    if (static_cast<int32_t>(m.mode) == rm) return &m;
  return nullptr;
}

void TakeValues(const TValueReads& reads, TRadiusChoice& c) {
  for (const TValueBox& b : ValueBoxes())
    c.*(b.value->field) = reads[static_cast<std::size_t>(b.value->box - 1)].value;
}

TRefusal FirstRefused(int32_t rm, const TValueReads& reads) {
  const TModeDef* const m = ModeOf(rm);
  if (m == nullptr) return {};
  for (const TModeValue* v : {&m->own, &m->minimum}) {
    if (!v->Present()) continue;
    const TValueRead& r = reads[static_cast<std::size_t>(v->box - 1)];
    // Negated so that a NaN would be refused as well.
    const bool refused = r.state != TValueState::Number || (v->mustBePositive && !(r.value > 0.0));
    if (refused) return {&ValueBoxes()[static_cast<std::size_t>(v->box - 1)], r};
  }
  return {};
}
