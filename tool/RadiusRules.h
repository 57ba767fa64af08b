// The new radius of every circle and arc, by the mode chosen in the dialog.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "exchange/JwwGeometry.h"

class TJGdata;

// The five ways the dialog offers to set a new radius; the values are the dialog's mode numbers
// (rm) and are stored in the settings file.
enum class RadiusMode : int32_t {
  RealSize = 0,     // a real-size radius
  DrawingSize = 1,  // a drawing-size radius, times the layer group's scale
  Factor = 2,       // the radius times a factor
  RealStep = 3,     // the radius plus a real-size increment, at least a real-size minimum
  DrawingStep = 4,  // the radius plus a drawing-size increment, at least a drawing-size minimum
                    // (both times the layer group's scale)
};

// The dialog's choice: the mode and the values of its seven edit boxes (r1 … r7).
struct TRadiusChoice {
  RadiusMode mode = RadiusMode::RealSize;
  double realRadius = 0.0;      // r1
  double drawingRadius = 0.0;   // r2
  double factor = 0.0;          // r3
  double realStep = 0.0;        // r4
  double drawingStep = 0.0;     // r5
  double realMinimum = 0.0;     // r6
  double drawingMinimum = 0.0;  // r7
};

// The rule itself for one radius cr on a layer group of scale s; a mode outside the five gives
// cr.
// (Inline, like AppliedRadius: the status line asks for every circle and arc at each keystroke.)
inline double RuledRadius(const TRadiusChoice& c, double cr, double s) {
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

// The radius OK stores for one entity of radius cr on layer group lgrp (scales: the model's
// LGrpScale), or none when the entity keeps its radius. A result that is not a finite number
// above 1e-10 is not applied, because the writer would drop such an entity and the host would
// lose it; an entity outside layer groups 0..15 has no scale and keeps its radius too. This is
// the one place that decides: the change itself and the dialog's preview of it both ask here.
inline std::optional<double> AppliedRadius(const TRadiusChoice& c, double cr, int32_t lgrp,
                                           const std::array<double, 16>& scales) {
  if (lgrp < 0 || lgrp > 15) return std::nullopt;
  const double v = RuledRadius(c, cr, scales[static_cast<std::size_t>(lgrp)]);
  // The writer would drop an entity with an unusable radius, and the host then lose it.
  if (!std::isfinite(v) || !jww::RadiusUsable(v)) return std::nullopt;
  return v;
}

// Rewrite cr of every circle (EntCirc), or of every arc, ellipse and elliptic arc (EntArc), in
// place, by AppliedRadius.
void ChangeCircleRadii(TJGdata& jg, const TRadiusChoice& c);
void ChangeArcRadii(TJGdata& jg, const TRadiusChoice& c);
