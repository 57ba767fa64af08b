/*
 * Overwrites the model's radii in place, so a second run with a factor or a step would compound:
 * factor 2 takes 5 to 10, then to 20.
 */
#include "tool/RadiusRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwGeometry.h"

namespace {

template <class Rec>
void ChangeRadii(std::vector<Rec>& recs, int32_t count, const std::array<double, 16>& scale,
                 const TRadiusChoice& c) {
  // A negative count becomes 0 before the cast, which would otherwise make it huge.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), recs.size());
  for (std::size_t i = 0; i < n; ++i) {
    Rec& e = recs[i];
    if (const std::optional<double> v = AppliedRadius(c, e.cr, e.att.LGrp, scale)) e.cr = *v;
  }
}

}  // namespace

void ChangeCircleRadii(TJGdata& jg, const TRadiusChoice& c) {
  ChangeRadii(jg.EntCirc, jg.EntCircN, jg.LGrpScale, c);
}

void ChangeArcRadii(TJGdata& jg, const TRadiusChoice& c) {
  ChangeRadii(jg.EntArc, jg.EntArcN, jg.LGrpScale, c);
}
