#include "tool/RadiusRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwGeometry.h"

double RuledRadius(const TRadiusChoice& c, double cr, double s) {
  switch (c.mode) {
    case RadiusMode::RealSize:
      return c.realRadius;
    case RadiusMode::DrawingSize:
      return c.drawingRadius * s;
    case RadiusMode::Factor:
      return cr * c.factor;
    case RadiusMode::RealStep: {
      const double v = cr + c.realStep;
      return v < c.realMinimum ? c.realMinimum : v;  // a result equal to the minimum stays
    }
    case RadiusMode::DrawingStep: {
      const double v = cr + c.drawingStep * s;
      const double m = c.drawingMinimum * s;
      return m > v ? m : v;
    }
  }
  return cr;
}

std::optional<double> AppliedRadius(const TRadiusChoice& c, double cr, int32_t lgrp,
                                    const std::array<double, 16>& scales) {
  if (lgrp < 0 || lgrp > 15) return std::nullopt;
  const double v = RuledRadius(c, cr, scales[static_cast<std::size_t>(lgrp)]);
  // The writer would drop an entity with an unusable radius, and the host then lose it.
  if (!std::isfinite(v) || !jww::RadiusUsable(v)) return std::nullopt;
  return v;
}

namespace {

template <class Rec>
void ChangeRadii(std::vector<Rec>& recs, int32_t count, const std::array<double, 16>& scale,
                 const TRadiusChoice& c) {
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
