// The geometry rules of the hand-over format, in one place: what the entity commands refuse to
// write, how they bring values into range, and how a solid with a repeated corner reduces. The
// appenders store only what the writer would write, the reader compares solid corners, and the
// radius rule applies only radii the writer accepts, all through these functions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "util/MyFunc.h"

namespace jww {

// The host's geometric tolerance.
inline constexpr double kTol = 1e-10;

struct Point {
  double x = 0.0, y = 0.0;
};

// Two points are one when both coordinates differ by less than tol.
inline bool Coincide(Point a, Point b, double tol = kTol) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

inline bool IsZero(double v) { return std::fabs(v) <= kTol; }

// A line or a two-point solid needs two distinct points.
inline bool SegmentUsable(Point a, Point b) { return !Coincide(a, b); }

// Written as r > kTol so that a radius that is not a number is not usable either.
inline bool RadiusUsable(double r) { return r > kTol; }

// An arc, ellipse or arc solid needs a usable radius and a flatness other than zero.
inline bool ArcUsable(double r, double flatness) { return RadiusUsable(r) && !IsZero(flatness); }

// The ring solids need an inner radius that is usable and clearly inside the outer one.
inline bool RingUsable(double r, double flatness, double ri) {
  return ArcUsable(r, flatness) && RadiusUsable(ri) && ri < r - kTol;
}

// The codes the host knows for an arc solid ("sc") and an elliptic one ("se").
inline bool ArcSolidCode(int32_t cod) { return cod == 100 || cod == 5 || cod == 0 || cod == -1; }
inline bool EllipseSolidCode(int32_t cod) { return cod == 100 || cod == 0; }

inline bool ArcSolidUsable(double r, double flatness, int32_t cod) {
  return ArcUsable(r, flatness) && ArcSolidCode(cod);
}
inline bool EllipseSolidUsable(double r, double flatness, int32_t cod) {
  return ArcUsable(r, flatness) && EllipseSolidCode(cod);
}

// Anything but blanks, ideographic blanks and control characters (StripBlanks would leave it).
inline bool HasVisible(std::u16string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char16_t c) { return c != u' ' && c != u'\u3000' && c >= 0x20; });
}

// A text needs a direction and something to show.
inline bool TextUsable(double x2, double y2, std::u16string_view m) {
  return !(IsZero(x2) && IsZero(y2)) && HasVisible(m);
}

// A dimension needs a line of some length and a text direction.
inline bool DimUsable(Point l1, Point l2, double tx2, double ty2) {
  return !Coincide(l1, l2) && !(IsZero(tx2) && IsZero(ty2));
}

inline bool Solid3Usable(Point p1, Point p2, Point p3) {
  return !Coincide(p1, p2) && !Coincide(p2, p3) && !Coincide(p3, p1);
}

// Text keyword codes are 0..9; any other is the first, "ch".
inline int32_t TextCode(int32_t no) { return (no >= 0 && no <= 9) ? no : 0; }

// The host knows mark codes -7 .. 11 only, and a mark of size zero would be invisible.
inline int32_t MarkCode(int32_t cod) { return (cod < -7 || cod > 11) ? -3 : cod; }
inline double MarkSize(double bai) { return IsZero(bai) ? 1.0 : bai; }

// The length a blank dimension text shows: on a grid of 1e-10, halves upward, so that float
// noise does not reach the drawing. The rounding stays in floating point, so a huge length
// cannot overflow an integer.
inline double DimLength(Point l1, Point l2) {
  const double d = PointDist(l1.x, l1.y, l2.x, l2.y);
  return std::trunc(d / kTol + 0.5) * kTol;
}

// A quadrilateral with two corners in one place is the triangle of the other three, or nothing
// when the two are opposite corners; the first test that holds decides. Calls three(a, b, c)
// with the triangle's corners, or four() when no corners coincide.
template <class Three, class Four>
void ReduceSolid4(Point p1, Point p2, Point p3, Point p4, Three&& three, Four&& four) {
  if (Coincide(p1, p2)) {
    three(p1, p3, p4);
  } else if (Coincide(p1, p3)) {
    // opposite corners: nothing
  } else if (Coincide(p1, p4)) {
    three(p1, p2, p3);
  } else if (Coincide(p2, p3)) {
    three(p1, p2, p4);
  } else if (Coincide(p2, p4)) {
    // opposite corners: nothing
  } else if (Coincide(p3, p4)) {
    three(p1, p2, p3);
  } else {
    four();
  }
}

// Whether a quadrilateral solid writes anything: the triangle it reduces to, or all four corners.
inline bool Solid4Usable(Point p1, Point p2, Point p3, Point p4) {
  bool usable = false;
  ReduceSolid4(
      p1, p2, p3, p4, [&](Point a, Point b, Point c) { usable = Solid3Usable(a, b, c); },
      [&] { usable = true; });
  return usable;
}

}  // namespace jww
