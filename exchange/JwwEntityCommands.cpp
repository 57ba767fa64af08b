// The entity commands: one geometry line per entity (a dimension three, a polyline several),
// nothing for degenerate geometry, numbers exactly as passed.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwGeometry.h"
#include "exchange/JwwEmitter.h"
#include "exchange/JwwFormat.h"

using jww::Point;

namespace {

jww::LineEnd Closing(int32_t value) {
  jww::LineEnd end;
  end.kind = jww::LineEnd::Kind::kInteger;
  end.integer = value;
  return end;
}

// The free text after a blank and a double quote runs to the end of the line.
jww::LineEnd Quoted(const std::u16string& text) {
  jww::LineEnd end;
  end.kind = jww::LineEnd::Kind::kText;
  end.text = text;
  return end;
}

}  // namespace

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (!jww::SegmentUsable({x1, y1}, {x2, y2})) return;
  emitter_->AppendNumbers(u"", {x1, y1, x2, y2});
}

void TJGdata::S_PLineStart() { emitter_->AppendLine(u"pl"); }

void TJGdata::S_PLineEnd() { emitter_->AppendLine(u"#"); }

void TJGdata::S_PLine() {
  const std::size_t n =
      t_PLineN > 0 ? std::min(static_cast<std::size_t>(t_PLineN), t_PLine.size()) : 0;
  if (n == 0) return;
  if (n == 1) {
    // A single segment is a plain line, not a polyline.
    const TJwwPLine& p = t_PLine[0];
    S_Line(p.x1, p.y1, p.x2, p.y2);
    return;
  }
  S_PLineStart();
  for (std::size_t i = 0; i < n; ++i) {
    const TJwwPLine& p = t_PLine[i];
    S_Line(p.x1, p.y1, p.x2, p.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  std::vector<TJwwPLine>().swap(t_PLine);
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  // The buffer holds short polylines; it grows by exactly one segment (vector keeps the
  // reallocations amortised underneath).
  const std::size_t n = t_PLineN > 0 ? static_cast<std::size_t>(t_PLineN) : 0;
  t_PLine.resize(n + 1);
  t_PLine[n] = TJwwPLine{px1, py1, px2, py2};
  t_PLineN = static_cast<int32_t>(n + 1);
}

void TJGdata::S_Ten(double x, double y) {
  emitter_->AppendNumbers(u"pt", {x, y});
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
  emitter_->AppendNumbers(u"pt", {x, y, jww::MarkSize(bai), ang}, Closing(jww::MarkCode(cod)));
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (!jww::RadiusUsable(r)) return;
  emitter_->AppendNumbers(u"ci", {x, y, r});
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (!jww::ArcUsable(r, h)) return;
  emitter_->AppendNumbers(u"ci", {x, y, r, sa, ea, h, ka});
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m) {
  // Without a direction or without anything visible the host could not place the text.
  if (!jww::TextUsable(x2, y2, m)) return;
  emitter_->AppendNumbers(jww::TextKeyword(jww::TextCode(no)), {x1, y1, x2, y2}, Quoted(m));
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!jww::DimUsable({lx1, ly1}, {lx2, ly2}, tx2, ty2)) return;

  emitter_->AppendLine(u"msg");

  // The dimension line goes out even when the one-line writer's test would refuse it: the
  // coincidence test above already decided.
  emitter_->AppendNumbers(u"", {lx1, ly1, lx2, ly2});

  jww::LineEnd end = Quoted(m);
  if (!jww::HasVisible(m)) {
    // A blank dimension text shows the measured length.
    end.kind = jww::LineEnd::Kind::kNumber;
    end.number = jww::DimLength({lx1, ly1}, {lx2, ly2});
  }
  emitter_->AppendNumbers(u"cs", {tx1, ty1, tx2, ty2}, end);
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (!jww::SegmentUsable({x1, y1}, {x2, y2})) return;
  emitter_->AppendNumbers(u"sl", {x1, y1, x2, y2});
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!jww::Solid3Usable({x1, y1}, {x2, y2}, {x3, y3})) return;
  emitter_->AppendNumbers(u"sl", {x1, y1, x2, y2, x3, y3});
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  jww::ReduceSolid4(
      {x1, y1}, {x2, y2}, {x3, y3}, {x4, y4},
      [this](Point a, Point b, Point c) { S_Solid3(a.x, a.y, b.x, b.y, c.x, c.y); },
      [&] {
        emitter_->AppendNumbers(u"sl", {x1, y1, x2, y2, x3, y3, x4, y4});
      });
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (!jww::ArcSolidUsable(r, h, cod)) return;
  emitter_->AppendNumbers(u"sc", {x, y, r, h, ka, sa, da}, Closing(cod));
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (!jww::EllipseSolidUsable(r, h, cod)) return;
  emitter_->AppendNumbers(u"se", {x, y, r, h, ka, sa, da}, Closing(cod));
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!jww::RingUsable(r, h, ri)) return;
  emitter_->AppendNumbers(u"so", {x, y, r, h, ka, sa, da, ri});
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!jww::RingUsable(r, h, ri)) return;
  emitter_->AppendNumbers(u"sg", {x, y, r, h, ka, sa, da, ri});
}
