// The new radius of every circle and arc, by the mode chosen in the dialog.
#pragma once

#include <cstdint>

class TJGdata;

// The dialog's choice: the mode and its seven values.
//   0 real-size radius r1            1 drawing-size radius r2 (times the layer group's scale)
//   2 factor r3                      3 real-size increment r4, at least r6
//   4 drawing-size increment r5, at least r7 (both times the layer group's scale)
struct TRadiusChoice {
  int32_t rm = 0;
  double r1 = 0.0, r2 = 0.0, r3 = 0.0, r4 = 0.0, r5 = 0.0, r6 = 0.0, r7 = 0.0;
};

// The rule itself for one radius cr on a layer group of scale s; any other mode gives cr.
double RuledRadius(const TRadiusChoice& c, double cr, double s);

// Rewrite cr of every circle (EntCirc), or of every arc, ellipse and elliptic arc (EntArc), in
// place. A result that is not a finite number above 1e-10 is not applied, because the writer
// would drop such an entity and the host would lose it; an entity outside layer groups 0..15
// has no scale and keeps its radius too.
void ChangeCircleRadii(TJGdata& jg, const TRadiusChoice& c);
void ChangeArcRadii(TJGdata& jg, const TRadiusChoice& c);
