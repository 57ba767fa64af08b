#include "tool/RadiusRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "exchange/JwwGaibu.h"

double RuledRadius(const TRadiusChoice& c, double cr, double s) {
  switch (c.rm) {
    case 0:
      return c.r1;
    case 1:
      return c.r2 * s;
    case 2:
      return cr * c.r3;
    case 3: {
      const double v = cr + c.r4;
      return v < c.r6 ? c.r6 : v;  // a result equal to the minimum stays
    }
    case 4: {
      const double v = cr + c.r5 * s;
      const double m = c.r7 * s;
      return m > v ? m : v;
    }
    default:
      return cr;
  }
}

namespace {

template <class Rec>
void ChangeRadii(std::vector<Rec>& recs, int32_t count, const std::array<double, 16>& scale,
                 const TRadiusChoice& c) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), recs.size());
  for (std::size_t i = 0; i < n; ++i) {
    Rec& e = recs[i];
    const int32_t g = e.att.LGrp;
    if (g < 0 || g > 15) continue;
    const double v = RuledRadius(c, e.cr, scale[static_cast<std::size_t>(g)]);
    if (std::isfinite(v) && v > 1e-10) e.cr = v;
  }
}

}  // namespace

void ChangeCircleRadii(TJGdata& jg, const TRadiusChoice& c) {
  ChangeRadii(jg.EntCirc, jg.EntCircN, jg.LGrpScale, c);
}

void ChangeArcRadii(TJGdata& jg, const TRadiusChoice& c) {
  ChangeRadii(jg.EntArc, jg.EntArcN, jg.LGrpScale, c);
}
