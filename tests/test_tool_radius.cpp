// The radius rules: every mode on circles and on arcs/ellipses, the layer group's scale, and
// the radii that must not be applied because the host would lose the entity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "exchange/JwwGaibu.h"
#include "tool/RadiusRules.h"

namespace {

struct Case {
  const char* what;
  TRadiusChoice choice;
  double scale;  // of the entity's layer group (group 3 here)
  double before;
  double after;
  bool kept = false;  // the new radius cannot be applied
};

TRadiusChoice Mode(int32_t rm, double r1, double r2, double r3, double r4, double r5, double r6,
                   double r7) {
  return {static_cast<RadiusMode>(rm), r1, r2, r3, r4, r5, r6, r7};
}
TRadiusChoice Real(double r) { return Mode(0, r, 1, 1, 0, 0, 1, 1); }
TRadiusChoice Paper(double r) { return Mode(1, 1, r, 1, 0, 0, 1, 1); }
TRadiusChoice Factor(double f) { return Mode(2, 1, 1, f, 0, 0, 1, 1); }
TRadiusChoice RealStep(double inc, double min) { return Mode(3, 1, 1, 1, inc, 0, min, 1); }
TRadiusChoice PaperStep(double inc, double min) { return Mode(4, 1, 1, 1, 0, inc, 1, min); }

const double kInf = std::numeric_limits<double>::infinity();

const Case kCases[] = {
    {"real value", Real(12.5), 1, 30, 12.5},
    {"real value ignores the scale", Real(12.5), 50, 7, 12.5},
    {"paper value on scale 50", Paper(2.5), 50, 30, 125},
    {"paper value on scale 1", Paper(2.5), 1, 30, 2.5},
    {"factor up", Factor(1.5), 1, 40, 60},
    {"factor down", Factor(0.5), 100, 40, 20},
    {"real step down, not scaled", RealStep(-30, 5), 50, 100, 70},
    {"real step below the minimum", RealStep(-30, 5), 1, 32, 5},
    {"real step onto the minimum", RealStep(-30, 5), 1, 35, 5},
    {"real step up, not scaled, still below the minimum", RealStep(10, 50), 50, 30, 50},
    {"real minimum is not scaled", RealStep(-30, 5), 100, 32, 5},
    {"paper step onto the minimum", PaperStep(-2, 0.5), 100, 250, 50},
    {"paper step below the minimum", PaperStep(-2, 0.5), 100, 220, 50},
    {"paper step on scale 1", PaperStep(-2, 0.5), 1, 3, 1},
    {"paper minimum raises", PaperStep(0, 0.5), 100, 10, 50},
    {"paper minimum below the radius", PaperStep(0, 0.5), 100, 80, 80},
    {"paper step on scale 0 changes nothing", PaperStep(-2, 0.5), 0, 80, 80},
    {"unknown mode", Mode(7, 5, 5, 5, 5, 5, 5, 5), 1, 80, 80},
    // Results the writer would drop, so that "hd" would delete the entity: the radius stays.
    {"paper value on scale 0", Paper(2.5), 0, 30, 30, true},
    {"paper value on a negative scale", Paper(2.5), -10, 30, 30, true},
    {"tiny real value", Real(1e-11), 1, 30, 30, true},
    {"just above the tolerance", Real(2e-10), 1, 30, 2e-10},
    {"tiny minimum", RealStep(-100, 1e-12), 1, 30, 30, true},
    {"overflowing factor", Factor(1e300), 1, 1e10, 1e10, true},
    {"infinite scale", Paper(2.5), kInf, 30, 30, true},
};

// One circle and one elliptic arc on layer group lgrp, whose scale is set to scale.
void Fill(TJGdata& d, double scale, double radius, int32_t lgrp = 3) {
  if (lgrp >= 0 && lgrp < 16) d.LGrpScale[static_cast<std::size_t>(lgrp)] = scale;
  TJwwEntCircle& c = GrowAppend(d.EntCirc, d.EntCircN);
  c.att.LGrp = lgrp;
  c.att.Col = 5;
  c.cx = 10;
  c.cy = 20;
  c.cr = radius;
  TJwwEntArc& a = GrowAppend(d.EntArc, d.EntArcN);
  a.att.LGrp = lgrp;
  a.att.Col = 6;
  a.cx = -1;
  a.cy = -2;
  a.cr = radius;
  a.sa = 10;
  a.ea = 200;
  a.he = 0.5;  // an elliptic arc
  a.ka = 30;
}

TEST(RadiusRules, EveryModeOnCirclesAndArcs) {
  for (const Case& t : kCases) {
    SCOPED_TRACE(t.what);
    TJGdata d;
    Fill(d, t.scale, t.before);
    // The one answer that both the change and the dialog's preview take.
    const std::optional<double> applied = AppliedRadius(t.choice, t.before, 3, d.LGrpScale);
    EXPECT_EQ(applied.has_value(), !t.kept);
    if (applied) {
      EXPECT_EQ(*applied, t.after);
    }
    ChangeCircleRadii(d, t.choice);
    EXPECT_EQ(d.EntCirc[0].cr, t.after);
    EXPECT_EQ(d.EntArc[0].cr, t.before) << "the circle pass touched an arc";
    ChangeArcRadii(d, t.choice);
    EXPECT_EQ(d.EntArc[0].cr, t.after);

    // Nothing but the radius changes.
    EXPECT_EQ(d.EntCirc[0].cx, 10);
    EXPECT_EQ(d.EntCirc[0].cy, 20);
    EXPECT_EQ(d.EntCirc[0].att.Col, 5);
    const TJwwEntArc& a = d.EntArc[0];
    EXPECT_EQ(a.cx, -1);
    EXPECT_EQ(a.cy, -2);
    EXPECT_EQ(a.sa, 10);
    EXPECT_EQ(a.ea, 200);
    EXPECT_EQ(a.he, 0.5);
    EXPECT_EQ(a.ka, 30);
    EXPECT_EQ(a.att.Col, 6);
    EXPECT_EQ(d.EntCircN, 1);
    EXPECT_EQ(d.EntArcN, 1);
  }
}

TEST(RadiusRules, EachEntityUsesItsOwnLayerGroup) {
  TJGdata d;
  d.LGrpScale[0] = 1;
  d.LGrpScale[15] = 50;
  for (int32_t g : {0, 15, 0}) GrowAppend(d.EntCirc, d.EntCircN).att.LGrp = g;
  for (auto& c : d.EntCirc) c.cr = 9;  // the spare records too: they must stay 9
  ChangeCircleRadii(d, Paper(2.5));
  EXPECT_EQ(d.EntCirc[0].cr, 2.5);
  EXPECT_EQ(d.EntCirc[1].cr, 125);
  EXPECT_EQ(d.EntCirc[2].cr, 2.5);
  EXPECT_EQ(d.EntCirc[3].cr, 9) << "a spare record beyond the count was changed";
}

// Only appenders can make a layer group outside 0..15; there is no scale for it.
TEST(RadiusRules, LayerGroupOutsideTheTableKeepsTheRadius) {
  for (int32_t g : {-1, 16, 1000000}) {
    for (const TRadiusChoice& c : {Real(12.5), Paper(2.5), Factor(2)}) {
      TJGdata d;
      Fill(d, 1, 30, g);
      ChangeCircleRadii(d, c);
      ChangeArcRadii(d, c);
      EXPECT_EQ(d.EntCirc[0].cr, 30) << "group " << g << ", mode " << static_cast<int>(c.mode);
      EXPECT_EQ(d.EntArc[0].cr, 30) << "group " << g << ", mode " << static_cast<int>(c.mode);
    }
  }
}

TEST(RadiusRules, EmptyModelAndOtherKindsAreLeftAlone) {
  TJGdata d;
  ChangeCircleRadii(d, Real(5));
  ChangeArcRadii(d, Real(5));
  EXPECT_EQ(d.EntCircN, 0);
  EXPECT_TRUE(d.EntCirc.empty());

  // Arc solids carry a radius of their own, which is not the job of this tool.
  TJwwEntSldC& s = GrowAppend(d.EntSldC, d.EntSldCN);
  s.cr = 7;
  ChangeCircleRadii(d, Real(5));
  ChangeArcRadii(d, Real(5));
  EXPECT_EQ(d.EntSldC[0].cr, 7);
}

}  // namespace
