/*
 * Renders a drawing before and after a run as one SVG string, two panels side by side. SvgPicture
 * first takes the bounds of both models, so that the two panels share one scale and can be
 * compared point for point, then lays out the legend and caption, whose rows decide the image's
 * height. Entities are reached through their kind code: jww::WithKind turns it into a type, and a
 * KindTag picks the matching Bounds or Draw overload. Those overloads work in world coordinates;
 * Panel converts to pixels and collects the markup. Change marks and the earlier records reach
 * only the second panel.
 */
#include "host/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "exchange/JwwKinds.h"
#include "host/drawing.h"

namespace host {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPanelW = 800.0;  // pixels per panel
constexpr double kPanelH = 640.0;
constexpr double kMargin = 20.0;
// The labels' sizes at the picture's own scale; where it is shown smaller they grow so that
// they stay at least kReadablePx high as seen.
constexpr double kTitlePx = 18.0;
constexpr double kLabelPx = 15.0;
constexpr double kCaptionPx = 14.0;
constexpr double kReadablePx = 13.0;
// The drawing's texts are drawn at least this high, so that they can be read in the picture
// (at the drawing's own scale most would be a few pixels).
constexpr double kMinTextPx = 11.0;
const char* const kRed = "#e00000";
const char* const kOld = "#707070";
const char* const kKept = "#3d7dff";

double Rad(double deg) { return deg * kPi / 180.0; }

// Pen colours of the host's colour numbers, readable on white.
std::string PenColour(int32_t col) {
  switch (col) {
    case 1: return "#00a0a0";
    case 2: return "#000000";
    case 3: return "#00a000";
    case 4: return "#a0a000";
    case 5: return "#c000c0";
    case 6: return "#0000ff";
    case 7: return "#008080";
    case 8: return "#ff0080";
    case 9: return "#c060c0";
    case 102: return "#ff0000";
    case 103: return "#00c000";
    case 104: return "#0000ff";
    case 105: return "#c0c000";
    case 106: return "#ff00ff";
    case 107: return "#00c0c0";
    case 109: return "#c00080";
    case 110: return "#c08040";
    case 111: return "#ff8000";
    case 112: return "#80c080";
    case 113: return "#0080ff";
    case 114: return "#8040ff";
    case 115: return "#a0a0a0";
    case 116: return "#808080";
    default: return "#404040";
  }
}

// The lowest byte is red, so 0x0000ff gives "#ff0000". The masks hold each part to two digits,
// which with the '#' and the terminator fill the 8 bytes exactly.
std::string RgbColour(int32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255);
  return buf;
}

// Colour number 10 means that the record carries its own RGB value; with another number `color` is
// ignored and the pen table decides.
std::string SolidColour(const TJwwEntAttr& att, int32_t color) {
  return att.Col == 10 ? RgbColour(color) : PenColour(att.Col);
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Replacing byte by byte works on UTF-8, since these four characters are ASCII and their codes
// never occur inside a multi-byte sequence.
std::string Escape(const std::u16string& s) {
  std::string out;
  for (char c : U8(s)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Starts inside out, from +infinity to -infinity, so that the first point added sets both corners.
// The other three corners are initialised from x1, so x1 has to stay the first member.
struct Box {
  double x1 = std::numeric_limits<double>::infinity(), y1 = x1;
  double x2 = -x1, y2 = -x1;
  void Add(double x, double y) {
    // One infinite or NaN coordinate would spoil the scale of the whole picture, so such a point
    // is left out entirely, its good coordinate too.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  // A box of a single point is not empty, though it has no width or height.
  bool Empty() const { return !(x1 <= x2 && y1 <= y2); }
};

// Points along an elliptic arc: radii r and r·he, turned by ka, parameter angles sa to ea.
std::vector<Point> ArcPoints(double cx, double cy, double r, double sa, double ea, double he,
                             double ka) {
  // An arc over the zero direction has an end below its start: 350 to 10 gives -340, then 20
  // degrees. Equal angles give a full turn, not an empty arc.
  double sweep = ea - sa;
  while (sweep <= 0.0) sweep += 360.0;
  if (sweep > 360.0) sweep = 360.0;
  // A step spans at most 4 degrees, and short arcs still get 8 steps: 90 degrees make 23 steps, 20
  // degrees make 8.
  const int steps = std::max(8, static_cast<int>(std::ceil(sweep / 4.0)));
  const double c = std::cos(Rad(ka)), s = std::sin(Rad(ka));
  std::vector<Point> pts;
  pts.reserve(static_cast<std::size_t>(steps) + 1);
  // Both ends are included, hence one point more than there are steps; on a full turn the last
  // point falls on the first, which closes the outline.
  for (int k = 0; k <= steps; ++k) {
    const double t = Rad(sa + sweep * k / steps);
    // The point is first found on the unturned ellipse about the origin, then rotated by ka and
    // moved to the centre.
    const double x = r * std::cos(t), y = r * he * std::sin(t);
    pts.push_back({cx + x * c - y * s, cy + x * s + y * c});
  }
  return pts;
}

// A layer group outside 0 to 15 has no entry in the table and counts as unscaled.
double Scale(const TJGdata& d, int32_t lgrp) {
  return (lgrp >= 0 && lgrp < 16) ? d.LGrpScale[static_cast<std::size_t>(lgrp)] : 1.0;
}

// One panel: world coordinates to pixels, and the SVG it collects.
class Panel {
 public:
  // The smaller of the two ratios fits the world into the panel both ways: a world of 100 by 100
  // allows 7.6 across and 6 down, so k_ is 6. The floor of 1e-9 prevents a division by zero when
  // the points lie on one vertical or horizontal line.
  Panel(const Box& world, double ox, double oy) : ox_(ox), oy_(oy) {
    const double w = std::max(world.x2 - world.x1, 1e-9), h = std::max(world.y2 - world.y1, 1e-9);
    k_ = std::min((kPanelW - 2 * kMargin) / w, (kPanelH - 2 * kMargin) / h);
    // The room left over is split evenly on both sides. In the 100 by 100 case the inner width
    // shows 126.67 units, so x0_ lies 13.33 to the left of the world.
    x0_ = world.x1 - ((kPanelW - 2 * kMargin) / k_ - w) / 2.0;
    y0_ = world.y2 + ((kPanelH - 2 * kMargin) / k_ - h) / 2.0;
  }
  double X(double x) const { return ox_ + kMargin + (x - x0_) * k_; }
  // World y grows upwards and SVG y downwards, so y is measured down from y0_, the world height at
  // the panel's inner top edge.
  double Y(double y) const { return oy_ + kMargin + (y0_ - y) * k_; }
  double K() const { return k_; }

  std::string PolyPoints(const std::vector<Point>& pts) const {
    std::string s;
    for (const Point& p : pts) s += Num(X(p.x)) + "," + Num(Y(p.y)) + " ";
    return s;
  }

  // The ends are world coordinates but the width is in pixels, so a line keeps its thickness at
  // whatever scale the drawing is fitted.
  void Line(double x1, double y1, double x2, double y2, const std::string& col, double w = 1.0) {
    svg += "<line x1=\"" + Num(X(x1)) + "\" y1=\"" + Num(Y(y1)) + "\" x2=\"" + Num(X(x2)) +
           "\" y2=\"" + Num(Y(y2)) + "\" stroke=\"" + col + "\" stroke-width=\"" + Num(w) +
           "\"/>\n";
  }
  // `extra` is put straight after the last attribute's closing quote, so it must begin with a
  // space.
  void Circle(double cx, double cy, double r, const std::string& col, double w,
              const std::string& extra = "") {
    svg += "<circle cx=\"" + Num(X(cx)) + "\" cy=\"" + Num(Y(cy)) + "\" r=\"" + Num(r * k_) +
           "\" fill=\"none\" stroke=\"" + col + "\" stroke-width=\"" + Num(w) + "\"" + extra +
           "/>\n";
  }
  void Polyline(const std::vector<Point>& pts, const std::string& col, double w,
                const std::string& extra = "") {
    svg += "<polyline points=\"" + PolyPoints(pts) + "\" fill=\"none\" stroke=\"" + col +
           "\" stroke-width=\"" + Num(w) + "\"" + extra + "/>\n";
  }
  void Polygon(const std::vector<Point>& pts, const std::string& col) {
    svg += "<polygon points=\"" + PolyPoints(pts) + "\" fill=\"" + col + "\" stroke=\"" + col +
           "\" stroke-width=\"0.5\" fill-rule=\"evenodd\"/>\n";
  }
  // (dx, dy) is the direction in which the text runs, not an end point; its length has no effect,
  // and 0, 0 leaves the text level.
  void Text(double x, double y, double dx, double dy, double height, const std::u16string& s,
            const std::string& col) {
    if (s.empty()) return;
    // At k_ = 6 a height of 2 is drawn at 12 pixels, while a height of 1 would be 6 and is raised
    // to the minimum.
    const double px = std::max(height * k_, kMinTextPx);
    // SVG turns clockwise for positive angles, the drawing counter-clockwise, hence the sign: a
    // text running straight up has dx 0, dy 1 and gets -90.
    const double ang = -std::atan2(dy, dx) * 180.0 / kPi;
    svg += "<text x=\"" + Num(X(x)) + "\" y=\"" + Num(Y(y)) + "\" font-size=\"" + Num(px) +
           "\" fill=\"" + col + "\"";
    // A light outline keeps the text readable where it crosses lines, hatching or a solid.
    svg += " stroke=\"#ffffff\" stroke-width=\"2.5\" stroke-opacity=\"0.8\" paint-order=\"stroke\"";
    if (std::fabs(ang) > 0.01) {
      svg += " transform=\"rotate(" + Num(ang) + " " + Num(X(x)) + " " + Num(Y(y)) + ")\"";
    }
    svg += ">" + Escape(s) + "</text>\n";
  }

  // Public because some Draw overloads append their own markup to it. The order of appending is
  // the stacking order: what comes later covers what came before.
  std::string svg;

 private:
  double ox_, oy_, k_ = 1.0, x0_ = 0.0, y0_ = 0.0;
};

// The index is used as it comes, so callers must pass one that lies within the vector.
template <class T>
const T& At(const std::vector<T>& a, int32_t i) {
  return a[static_cast<std::size_t>(i)];
}

using jww::KindTag;

// ---- by kind: the points that bound the entity

void Bounds(KindTag<kEntLine>, const TJwwEntLine& l, Box& b) {
  b.Add(l.x1, l.y1);
  b.Add(l.x2, l.y2);
}
void Bounds(KindTag<kEntCirc>, const TJwwEntCircle& c, Box& b) {
  b.Add(c.cx - c.cr, c.cy - c.cr);
  b.Add(c.cx + c.cr, c.cy + c.cr);
}
// Bounded by the same points that are drawn, so a short piece of a large circle does not shrink
// the picture to the size of that circle.
void Bounds(KindTag<kEntArc>, const TJwwEntArc& a, Box& b) {
  for (const Point& p : ArcPoints(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka)) b.Add(p.x, p.y);
}
// Only the base point counts; the length of a text has no influence on the scale.
void Bounds(KindTag<kEntText>, const TJwwEntText& t, Box& b) { b.Add(t.x1, t.y1); }
void Bounds(KindTag<kEntPnt>, const TJwwEntPnt& t, Box& b) { b.Add(t.px, t.py); }
void Bounds(KindTag<kEntMark>, const TJwwEntMark& m, Box& b) { b.Add(m.px, m.py); }
// The dimension's line alone counts, not its text.
void Bounds(KindTag<kEntDim>, const TJwwEntDim& m, Box& b) {
  b.Add(m.lin.x1, m.lin.y1);
  b.Add(m.lin.x2, m.lin.y2);
}
void Bounds(KindTag<kEntBlk>, const TJwwEntBlk& k, Box& b) { b.Add(k.px, k.py); }
void Bounds(KindTag<kEntSld2>, const TJwwEntSld2& s, Box& b) {
  b.Add(s.x1, s.y1);
  b.Add(s.x2, s.y2);
}
void Bounds(KindTag<kEntSld3>, const TJwwEntSld3& s, Box& b) {
  b.Add(s.x1, s.y1);
  b.Add(s.x2, s.y2);
  b.Add(s.x3, s.y3);
}
void Bounds(KindTag<kEntSld4>, const TJwwEntSld4& s, Box& b) {
  b.Add(s.x1, s.y1);
  b.Add(s.x2, s.y2);
  b.Add(s.x3, s.y3);
  b.Add(s.x4, s.y4);
}
// Takes the full circle of radius cr, whatever part of it is filled. A template, because two
// record types with the same centre and radius members share it.
template <class Round>
void RoundBounds(const Round& s, Box& b) {
  b.Add(s.cx - s.cr, s.cy - s.cr);
  b.Add(s.cx + s.cr, s.cy + s.cr);
}
void Bounds(KindTag<kEntSldC>, const TJwwEntSldC& s, Box& b) { RoundBounds(s, b); }
void Bounds(KindTag<kEntSldE>, const TJwwEntSldC& s, Box& b) { RoundBounds(s, b); }
void Bounds(KindTag<kEntSldO>, const TJwwEntSldD& s, Box& b) { RoundBounds(s, b); }
void Bounds(KindTag<kEntSldG>, const TJwwEntSldD& s, Box& b) { RoundBounds(s, b); }

// `decltype` of a lambda's `const auto&` parameter is a const reference, which has to be stripped
// before kCode can be named. The tag is needed besides the record because some kinds share one
// record type, such as kEntSldC and kEntSldE.
template <class K>
using TagOf = KindTag<std::decay_t<K>::kCode>;

void AddBounds(const TJGdata& d, Box& b) {
  for (int32_t i = 0; i < d.EntN; ++i) {
    // An entry holds only the kind code `yn` and the index `no` into that kind's own array, which
    // k.Array(d) supplies.
    const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(i)];
    jww::WithKind(e.yn,
                  [&](const auto& k) { Bounds(TagOf<decltype(k)>{}, At(k.Array(d), e.no), b); });
  }
}

// A flatness of 0 is taken as 1, a true circle; otherwise the outline would collapse to a line.
std::vector<Point> Sector(double cx, double cy, double r, double he, double ka, double sa,
                          double da, bool pie) {
  std::vector<Point> pts = ArcPoints(cx, cy, r, sa, da, he == 0.0 ? 1.0 : he, ka);
  // With the centre as last point the polygon closes along two radii; without it, it closes along
  // the chord.
  if (pie) pts.push_back({cx, cy});
  return pts;
}

// What an entity is drawn with besides its record: the panel, the model, and for the picture
// after the run its mark and the record it was before.
struct Pen {
  Panel& p;
  const TJGdata& d;
  Mark mark;
  // Set whenever marks are given, even for an unchanged entity; `was` is non-null only together
  // with it and points into its EntNo, so testing `was` is enough before using both.
  const TJGdata* old;
  const TJwwEntNo* was;  // the entity before, when it changed
};

// ---- by kind: the entity drawn

void Draw(KindTag<kEntLine>, const TJwwEntLine& l, const Pen& pen) {
  pen.p.Line(l.x1, l.y1, l.x2, l.y2, PenColour(l.att.Col));
}
void Draw(KindTag<kEntCirc>, const TJwwEntCircle& c, const Pen& pen) {
  Panel& p = pen.p;
  const bool changed = pen.mark == Mark::Changed;
  // The entity may have been of another kind before, and then its index would belong to a
  // different array. The old outline goes first so that the new one lies over it.
  if (pen.was && pen.was->yn == kEntCirc) {
    const TJwwEntCircle& o = At(pen.old->EntCirc, pen.was->no);
    p.Circle(o.cx, o.cy, o.cr, kOld, 1.0, " stroke-dasharray=\"4,3\"");
  }
  // A changed circle puts out two red elements, this wide one and the thin one below, which
  // matters to anything that counts them by stroke.
  if (changed) p.Circle(c.cx, c.cy, c.cr, kRed, 2.5);
  p.Circle(c.cx, c.cy, c.cr, changed ? kRed : PenColour(c.att.Col), 1.0);
}
void Draw(KindTag<kEntArc>, const TJwwEntArc& a, const Pen& pen) {
  Panel& p = pen.p;
  const bool changed = pen.mark == Mark::Changed;
  // As for circles: the old arc is drawn only if the earlier entity was an arc too, and underneath
  // the new one.
  if (pen.was && pen.was->yn == kEntArc) {
    const TJwwEntArc& o = At(pen.old->EntArc, pen.was->no);
    p.Polyline(ArcPoints(o.cx, o.cy, o.cr, o.sa, o.ea, o.he, o.ka), kOld, 1.0,
               " stroke-dasharray=\"4,3\"");
  }
  const auto pts = ArcPoints(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka);
  if (changed) p.Polyline(pts, kRed, 2.5);
  p.Polyline(pts, changed ? kRed : PenColour(a.att.Col), 1.0);
}
// The height is multiplied by the layer group's scale to get world units: mh 3 in a group of scale
// 100 is 300 high, before the panel's own scale is applied.
void Draw(KindTag<kEntText>, const TJwwEntText& t, const Pen& pen) {
  pen.p.Text(t.x1, t.y1, t.x2, t.y2, t.mh * Scale(pen.d, t.att.LGrp), t.st,
             PenColour(t.att.Col));
}
void Draw(KindTag<kEntPnt>, const TJwwEntPnt& t, const Pen& pen) {
  Panel& p = pen.p;
  // The radius is in pixels, so a point stays visible however small the drawing is shown.
  p.svg += "<circle cx=\"" + Num(p.X(t.px)) + "\" cy=\"" + Num(p.Y(t.py)) +
           "\" r=\"1.8\" fill=\"" + PenColour(t.att.Col) + "\"/>\n";
}
void Draw(KindTag<kEntMark>, const TJwwEntMark& m, const Pen& pen) {
  Panel& p = pen.p;
  // Dividing by K() turns pixels into world units, which Line multiplies back. A `bai` of 2 gives
  // arms of 6 pixels, and the lower limit of 0.5 keeps them at 1.5 or more.
  const double s = 3.0 * std::max(std::fabs(m.bai), 0.5) / p.K();
  const double c = std::cos(Rad(m.ang + 45.0)), sn = std::sin(Rad(m.ang + 45.0));
  const std::string col = PenColour(m.att.Col);
  p.Line(m.px - s * c, m.py - s * sn, m.px + s * c, m.py + s * sn, col);
  // The second stroke is the first turned by 90 degrees; with `ang` 0 the two form an upright x.
  p.Line(m.px + s * sn, m.py - s * c, m.px - s * sn, m.py + s * c, col);
}
void Draw(KindTag<kEntDim>, const TJwwEntDim& m, const Pen& pen) {
  Panel& p = pen.p;
  const std::string col = PenColour(m.lin.att.Col);
  p.Line(m.lin.x1, m.lin.y1, m.lin.x2, m.lin.y2, col);
  const double tick = 4.0 / p.K();
  const double dx = m.lin.x2 - m.lin.x1, dy = m.lin.y2 - m.lin.y1;
  const double len = std::hypot(dx, dy);
  // A dimension of zero length has no direction to set its ticks by, and dividing by `len` would
  // give NaN coordinates.
  if (len > 0) {
    const double ux = dx / len, uy = dy / len;
    for (const Point& q : {Point{m.lin.x1, m.lin.y1}, Point{m.lin.x2, m.lin.y2}}) {
      // (ux - uy, uy + ux) is the line's direction turned by 45 degrees and longer by the root of
      // 2: a level line, 1, 0, gives 1, 1. A tick thus reaches about 5.7 pixels to either side of
      // its end.
      p.Line(q.x - (ux - uy) * tick, q.y - (uy + ux) * tick, q.x + (ux - uy) * tick,
             q.y + (uy + ux) * tick, col);
    }
  }
  p.Text(m.txt.x1, m.txt.y1, m.txt.x2, m.txt.y2, m.txt.mh * Scale(pen.d, m.txt.att.LGrp),
         m.txt.st, PenColour(m.txt.att.Col));
}
// A block's content is not drawn; a square of 8 pixels stands at its point, and the first corner
// is repeated because a polyline does not close itself.
void Draw(KindTag<kEntBlk>, const TJwwEntBlk& b, const Pen& pen) {
  Panel& p = pen.p;
  const double s = 4.0 / p.K();
  p.Polyline({{b.px - s, b.py - s}, {b.px + s, b.py - s}, {b.px + s, b.py + s},
              {b.px - s, b.py + s}, {b.px - s, b.py - s}},
             PenColour(b.att.Col), 1.0);
}
// Drawn as a line of 3 pixels, since two points enclose no area to fill.
void Draw(KindTag<kEntSld2>, const TJwwEntSld2& s, const Pen& pen) {
  pen.p.Line(s.x1, s.y1, s.x2, s.y2, SolidColour(s.att, s.Color), 3.0);
}
void Draw(KindTag<kEntSld3>, const TJwwEntSld3& s, const Pen& pen) {
  pen.p.Polygon({{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}}, SolidColour(s.att, s.Color));
}
void Draw(KindTag<kEntSld4>, const TJwwEntSld4& s, const Pen& pen) {
  pen.p.Polygon({{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}, {s.x4, s.y4}},
                SolidColour(s.att, s.Color));
}
// `fl` 0 fills the sector up to the centre, another value only the segment cut off by the chord.
void DrawSector(const TJwwEntSldC& s, const Pen& pen) {
  pen.p.Polygon(Sector(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.fl == 0),
                SolidColour(s.att, s.Color));
}
void Draw(KindTag<kEntSldC>, const TJwwEntSldC& s, const Pen& pen) { DrawSector(s, pen); }
void Draw(KindTag<kEntSldE>, const TJwwEntSldC& s, const Pen& pen) { DrawSector(s, pen); }
void DrawRing(const TJwwEntSldD& s, const Pen& pen) {
  const double he = s.he == 0.0 ? 1.0 : s.he;
  std::vector<Point> ring = ArcPoints(s.cx, s.cy, s.cr, s.sa, s.da, he, s.ka);
  std::vector<Point> inner = ArcPoints(s.cx, s.cy, s.ri, s.sa, s.da, he, s.ka);
  // The inner arc is appended backwards, so that the outline runs out along cr and back along ri.
  // In the same direction as the outer arc it would cross itself.
  ring.insert(ring.end(), inner.rbegin(), inner.rend());
  pen.p.Polygon(ring, SolidColour(s.att, s.Color));
}
void Draw(KindTag<kEntSldO>, const TJwwEntSldD& s, const Pen& pen) { DrawRing(s, pen); }
void Draw(KindTag<kEntSldG>, const TJwwEntSldD& s, const Pen& pen) { DrawRing(s, pen); }

// `marks` is null for the drawing before the run. Its vectors go by the entity's position in d,
// and an entity past their end counts as unmarked.
void Draw(Panel& p, const TJGdata& d, const PictureInput* marks) {
  const TJGdata* old = marks ? marks->before : nullptr;
  for (int32_t i = 0; i < d.EntN; ++i) {
    const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(i)];
    const auto k = static_cast<std::size_t>(i);
    const Mark mark = marks && k < marks->marks.size() ? marks->marks[k] : Mark::None;
    const TJwwEntNo* was = nullptr;
    // Without a valid earlier index `was` stays null; the entity is still drawn as changed, only
    // without its old outline.
    if (mark == Mark::Changed && old && k < marks->was.size() && marks->was[k] >= 0 &&
        marks->was[k] < old->EntN) {
      was = &old->EntNo[static_cast<std::size_t>(marks->was[k])];
    }
    if (mark == Mark::Kept) {
      // A halo around the reference point: the kept entity may be too small to see (a zero
      // length, a radius of 0).
      const Point c = ReferencePoint(d, e);
      p.svg += "<circle cx=\"" + Num(p.X(c.x)) + "\" cy=\"" + Num(p.Y(c.y)) +
               "\" r=\"11\" fill=\"" + kKept + "\" fill-opacity=\"0.25\" stroke=\"" + kKept +
               "\" stroke-width=\"2\"/>\n";
    }
    const Pen pen{p, d, mark, old, was};
    jww::WithKind(e.yn, [&](const auto& kind) {
      Draw(TagOf<decltype(kind)>{}, At(kind.Array(d), e.no), pen);
    });
  }
}

// A label: for the user's guide in Japanese alone and in the words of a CAD's user, else in
// Japanese and English as the stand-in host's run sees it.
std::string Label(const PictureInput& in, const char* guide, const char* both) {
  return in.japaneseOnly ? guide : both;
}

// How wide a label of UTF-8 text is drawn at that size, in the picture's fonts (IPA Gothic):
// a full-width character takes one em, an ASCII or half-width one half of it. An estimate
// for the layout; a little room is kept beside every label.
double TextWidth(const std::string& s, double px) {
  double em = 0;
  // The lead byte gives the sequence's length and its first bits. The character U+5909, bytes E5
  // A4 89, goes from 5 to 0x164 to 0x5909. The inner loop stops at the string's end, so a sequence
  // cut short there is not read past it.
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    uint32_t cp = b;
    std::size_t n = 1;
    if (b >= 0xF0) { cp = b & 0x07u; n = 4; }
    else if (b >= 0xE0) { cp = b & 0x0Fu; n = 3; }
    else if (b >= 0xC0) { cp = b & 0x1Fu; n = 2; }
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    }
    i += n;
    // U+FF61 to U+FF9F are the half-width katakana. Two full-width characters and three ASCII ones
    // make 3.5 em, 70 pixels at size 20.
    const bool halfWidth = cp < 0x2000 || (cp >= 0xFF61 && cp <= 0xFF9F);
    em += halfWidth ? 0.5 : 1.0;
  }
  return em * px;
}

// The sizes of the titles and labels, and the rows they take.
struct Lettering {
  double scale = 1;  // of every label against its size at the picture's own scale
  double Title() const { return kTitlePx * scale; }
  double Label() const { return kLabelPx * scale; }
  double Caption() const { return kCaptionPx * scale; }
  double TitleRow() const { return Title() + 16 * scale; }
  double Row() const { return Label() * 1.8; }
};

Lettering LetteringFor(const PictureInput& in, double width) {
  Lettering l;
  // A shown width of 0 or less, or one not smaller than the picture, leaves the scale at 1. A
  // picture 1660 wide shown at 830 gets 1.857, so the caption is 26 pixels high and seen at 13;
  // the larger labels then stay above that too.
  if (in.shownWidth > 0 && in.shownWidth < width) {
    // The caption is the smallest of them.
    l.scale = std::max(1.0, kReadablePx * width / in.shownWidth / kCaptionPx);
  }
  return l;
}

// The legend: its entries left to right from (x, y), each its mark and its label, wrapping to a
// new row where one would pass `right`. Returns the last row's y.
double Legend(const PictureInput& in, const Lettering& l, double x, double y, double right,
              std::string& s) {
  const double k = l.scale;
  const double mark = 36 * k, gap = 8 * k, between = 56 * k;
  const double left = x;
  // Moves the function's own x and y on, captured by reference, so the order of the calls below is
  // the order in the legend.
  const auto entry = [&](const std::string& text, const auto& drawMark) {
    const double w = mark + gap + TextWidth(text, l.Label());
    // The first entry of a row stays there even if it is too wide; moving it would only leave an
    // empty row.
    if (x > left && x + w > right) {
      x = left;
      y += l.Row();
    }
    drawMark(x);
    // The baseline lies a third of the letter height below y, which centres the letters on the
    // mark. The text goes in as it is, so a label must not contain & or <.
    s += "<text x=\"" + Num(x + mark + gap) + "\" y=\"" + Num(y + l.Label() / 3) +
         "\" font-size=\"" + Num(l.Label()) + "\" fill=\"#202020\">" + text + "</text>\n";
    x += w + between;
  };
  entry(Label(in, "半径を変えた円・円弧", "半径を変えた円・円弧 / radius changed by Kelvo"),
        [&](double at) {
          // Its width before its colour, so that the picture's changed circles and arcs can
          // be counted by their stroke (tests/host/run.sh) without the legend's sample.
          s += "<line x1=\"" + Num(at) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(at + mark) +
               "\" y2=\"" + Num(y) + "\" stroke-width=\"" + Num(2.5 * k) + "\" stroke=\"" + kRed +
               "\"/>\n";
        });
  entry(Label(in, "変更前の半径", "変更前の半径 / the radius before"), [&](double at) {
    s += "<line x1=\"" + Num(at) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(at + mark) +
         "\" y2=\"" + Num(y) + "\" stroke=\"" + kOld + "\" stroke-width=\"" + Num(k) +
         "\" stroke-dasharray=\"" + Num(4 * k) + "," + Num(3 * k) + "\"/>\n";
  });
  entry(Label(in, "そのまま残る図形（ブロックなど）",
              "ホストが残したもの / kept by the host as read (blocks; geometry not "
              "handed over)"),
        [&](double at) {
          s += "<circle cx=\"" + Num(at + mark / 2) + "\" cy=\"" + Num(y) + "\" r=\"" +
               Num(9 * k) + "\" fill=\"" + kKept + "\" fill-opacity=\"0.25\" stroke=\"" + kKept +
               "\" stroke-width=\"" + Num(2 * k) + "\"/>\n";
        });
  return y;
}

}  // namespace

// `before` and `after` must both be set; `rect` may be null, which leaves out the frame and its
// label.
std::string SvgPicture(const PictureInput& in) {
  Box world;
  AddBounds(*in.before, world);
  AddBounds(*in.after, world);
  // With no finite point in either drawing a unit box stands in, as the infinite corners would
  // give no usable scale.
  if (world.Empty()) world = Box{0, 0, 1, 1};
  // Two per cent of the longer side on all four sides: a world of 100 by 50 gets 2. For a single
  // point this is 0 and Panel's least size takes over.
  const double pad = std::max(world.x2 - world.x1, world.y2 - world.y1) * 0.02;
  world.x1 -= pad; world.y1 -= pad; world.x2 += pad; world.y2 += pad;

  const double width = 2 * kPanelW + 3 * kMargin;
  const Lettering l = LetteringFor(in, width);
  const double titleH = l.TitleRow();
  // Below the panels: the legend, then the caption, and the selection's label beside the
  // caption where both fit on one row, else on a row of its own.
  std::string below;
  const double left = kMargin + 4, right = width - kMargin;
  double y = titleH + kPanelH + 22.0 * l.scale;
  y = Legend(in, l, left, y, right, below);
  y += l.Row();
  // Escape takes UTF-16, hence the conversion there and back. The width below is measured on
  // in.caption itself, as escapes such as &amp; would count as five characters.
  const std::string caption = Escape(U16(in.caption));
  below += "<text x=\"" + Num(left) + "\" y=\"" + Num(y) + "\" font-size=\"" + Num(l.Caption()) +
           "\" fill=\"#303030\">" + caption + "</text>\n";
  if (in.rect != nullptr) {
    const std::string frame =
        Label(in, "破線の枠：選択範囲", "破線の枠：選択範囲 / dashed frame: the selection (--rect)");
    if (left + TextWidth(in.caption, l.Caption()) + 48 * l.scale + TextWidth(frame, l.Caption()) >
        right) {
      y += l.Row();
    }
    below += "<text x=\"" + Num(right) + "\" y=\"" + Num(y) + "\" font-size=\"" +
             Num(l.Caption()) + "\" text-anchor=\"end\" fill=\"" + kKept + "\">" + frame +
             "</text>\n";
  }
  // y is the baseline of the last row, so room for the descenders and a bottom margin is added.
  // The header needs this height, which is why the rows below the panels are built before it.
  const double height = y + l.Caption() * 0.6 + 14.0 * l.scale;

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" +
         Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
         "\" font-family=\"IPAGothic, IPAexGothic, 'IPA Gothic', sans-serif\">\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
         "\" fill=\"#ffffff\"/>\n";
  const std::string titles[2] = {
      Label(in, "変更前", "変更前：読み込んだ図面 / before: the drawing as read"),
      Label(in, "変更後", "変更後：ホストの新しい図面 / after: the host's new drawing")};
  for (int k = 0; k < 2; ++k) {
    // The panels begin at x = 20 and x = 840, with one margin between them.
    const double ox = kMargin + k * (kPanelW + kMargin), oy = titleH;
    svg += "<text x=\"" + Num(ox + 4) + "\" y=\"" + Num(titleH - 10 * l.scale) +
           "\" font-size=\"" + Num(l.Title()) + "\" font-weight=\"bold\" fill=\"#000000\">" +
           titles[k] + "</text>\n";
    svg += "<rect x=\"" + Num(ox) + "\" y=\"" + Num(oy) + "\" width=\"" + Num(kPanelW) +
           "\" height=\"" + Num(kPanelH) + "\" fill=\"#fbfbf6\" stroke=\"#b0b0b0\"/>\n";
    Panel p(world, ox, oy);
    if (in.rect != nullptr) {
      // The selection, as far as it lies in the panel.
      const auto clampX = [&](double x) { return std::clamp(x, ox, ox + kPanelW); };
      const auto clampY = [&](double cy) { return std::clamp(cy, oy, oy + kPanelH); };
      const double x1 = clampX(p.X(in.rect->x1)), x2 = clampX(p.X(in.rect->x2));
      // The upper edge on screen comes from the rectangle's larger y, as Y() flips the axis. The
      // rectangle must have x1 <= x2 and y1 <= y2, or the width or height written would be
      // negative.
      const double y1 = clampY(p.Y(in.rect->y2)), y2 = clampY(p.Y(in.rect->y1));
      p.svg += "<rect x=\"" + Num(x1) + "\" y=\"" + Num(y1) + "\" width=\"" + Num(x2 - x1) +
               "\" height=\"" + Num(y2 - y1) + "\" fill=\"none\" stroke=\"" + kKept +
               "\" stroke-width=\"1.5\" stroke-dasharray=\"8,4\"/>\n";
    }
    // The frame is already in p.svg, so the entities are drawn over it.
    Draw(p, k == 0 ? *in.before : *in.after, k == 0 ? nullptr : &in);
    svg += p.svg;
  }
  svg += below;
  svg += "</svg>\n";
  return svg;
}

}  // namespace host
