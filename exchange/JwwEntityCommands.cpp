// The entity commands: one geometry line per entity (a dimension three, a polyline several),
// nothing for degenerate geometry, numbers exactly as passed.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "exchange/JwwGaibu.h"
#include "util/MyFunc.h"

namespace {

// The host's own geometric tolerance.
constexpr double kTol = 1e-10;

bool Coincide(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kTol && std::fabs(y1 - y2) < kTol;
}

bool IsZero(double v) { return std::fabs(v) <= kTol; }

// Written as !(r > kTol) so that a radius that is not a number is not usable either.
bool RadiusUnusable(double r) { return !(r > kTol); }

// Same rule as StripBlanks(s) being non-empty, without building the stripped copy.
bool HasVisible(std::u16string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char16_t c) { return c != u' ' && c != u'\u3000' && c >= 0x20; });
}

// Appends each number after one blank; the first number of a line without keyword gets none.
void AppendNumbers(std::u16string& line, std::initializer_list<double> values) {
  for (const double v : values) {
    if (!line.empty()) line.push_back(u' ');
    AppendFloatText(line, v);
  }
}

// The free text after a blank and a double quote runs to the end of the line.
void AppendQuoted(std::u16string& line, std::u16string_view text) {
  line += u" \"";
  line.append(text);
}

const char16_t* TextKeyword(int32_t no) {
  static constexpr const char16_t* kKeywords[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                  u"cp", u"ct", u"ck", u"cz", u"c2"};
  return (no >= 0 && no <= 9) ? kKeywords[no] : kKeywords[0];
}

}  // namespace

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (Coincide(x1, y1, x2, y2)) return;
  std::u16string& line = NewLine(u"");
  AppendNumbers(line, {x1, y1, x2, y2});
  SendLine();
}

void TJGdata::S_PLineStart() { SendMem(std::u16string(u"pl")); }

void TJGdata::S_PLineEnd() { SendMem(std::u16string(u"#")); }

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
  std::u16string& line = NewLine(u"pt");
  AppendNumbers(line, {x, y});
  SendLine();
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
  // The host knows mark codes -7 .. 11 only, and a mark of size zero would be invisible.
  if (cod < -7 || cod > 11) cod = -3;
  if (IsZero(bai)) bai = 1.0;
  std::u16string& line = NewLine(u"pt");
  AppendNumbers(line, {x, y, bai, ang});
  line.push_back(u' ');
  AppendIntText(line, cod);
  SendLine();
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (RadiusUnusable(r)) return;
  std::u16string& line = NewLine(u"ci");
  AppendNumbers(line, {x, y, r});
  SendLine();
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (RadiusUnusable(r) || IsZero(h)) return;
  std::u16string& line = NewLine(u"ci");
  AppendNumbers(line, {x, y, r, sa, ea, h, ka});
  SendLine();
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m) {
  // Without a direction or without anything visible the host could not place the text.
  if (IsZero(x2) && IsZero(y2)) return;
  if (!HasVisible(m)) return;
  std::u16string& line = NewLine(TextKeyword(no));
  AppendNumbers(line, {x1, y1, x2, y2});
  AppendQuoted(line, m);
  SendLine();
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (Coincide(lx1, ly1, lx2, ly2)) return;
  if (IsZero(tx2) && IsZero(ty2)) return;

  SendMem(std::u16string(u"msg"));

  // The dimension line goes out even when the one-line writer's test would refuse it: the
  // coincidence test above already decided.
  std::u16string& dimLine = NewLine(u"");
  AppendNumbers(dimLine, {lx1, ly1, lx2, ly2});
  SendLine();

  std::u16string& textLine = NewLine(u"cs");
  AppendNumbers(textLine, {tx1, ty1, tx2, ty2});
  if (HasVisible(m)) {
    AppendQuoted(textLine, m);
  } else {
    // A blank dimension text shows the measured length, on a grid of 1e-10 so that float
    // noise does not reach the drawing.
    const double d = PointDist(lx1, ly1, lx2, ly2);
    const double len = std::trunc(d / kTol + 0.5) * kTol;
    textLine += u" \"";
    AppendFloatText(textLine, len);
  }
  SendLine();
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (Coincide(x1, y1, x2, y2)) return;
  std::u16string& line = NewLine(u"sl");
  AppendNumbers(line, {x1, y1, x2, y2});
  SendLine();
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (Coincide(x1, y1, x2, y2) || Coincide(x1, y1, x3, y3) || Coincide(x2, y2, x3, y3)) return;
  std::u16string& line = NewLine(u"sl");
  AppendNumbers(line, {x1, y1, x2, y2, x3, y3});
  SendLine();
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  // A quadrilateral with two corners in one place is a triangle, or nothing when the two are
  // opposite corners; the first test that holds decides.
  if (Coincide(x1, y1, x2, y2)) {
    S_Solid3(x1, y1, x3, y3, x4, y4);
  } else if (Coincide(x1, y1, x3, y3)) {
    // opposite corners: nothing
  } else if (Coincide(x1, y1, x4, y4)) {
    S_Solid3(x1, y1, x2, y2, x3, y3);
  } else if (Coincide(x2, y2, x3, y3)) {
    S_Solid3(x1, y1, x2, y2, x4, y4);
  } else if (Coincide(x2, y2, x4, y4)) {
    // opposite corners: nothing
  } else if (Coincide(x3, y3, x4, y4)) {
    S_Solid3(x1, y1, x2, y2, x3, y3);
  } else {
    std::u16string& line = NewLine(u"sl");
    AppendNumbers(line, {x1, y1, x2, y2, x3, y3, x4, y4});
    SendLine();
  }
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (RadiusUnusable(r)) return;
  if (IsZero(h)) return;
  if (cod != 100 && cod != 5 && cod != 0 && cod != -1) return;
  std::u16string& line = NewLine(u"sc");
  AppendNumbers(line, {x, y, r, h, ka, sa, da});
  line.push_back(u' ');
  AppendIntText(line, cod);
  SendLine();
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (RadiusUnusable(r)) return;
  if (IsZero(h)) return;
  if (cod != 100 && cod != 0) return;
  std::u16string& line = NewLine(u"se");
  AppendNumbers(line, {x, y, r, h, ka, sa, da});
  line.push_back(u' ');
  AppendIntText(line, cod);
  SendLine();
}

namespace {
// The ring solids need an inner radius that is usable and clearly inside the outer one.
bool RingUnusable(double r, double h, double ri) {
  if (RadiusUnusable(r)) return true;
  if (RadiusUnusable(ri)) return true;
  if (ri >= r - kTol) return true;
  return IsZero(h);
}
}  // namespace

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (RingUnusable(r, h, ri)) return;
  std::u16string& line = NewLine(u"so");
  AppendNumbers(line, {x, y, r, h, ka, sa, da, ri});
  SendLine();
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (RingUnusable(r, h, ri)) return;
  std::u16string& line = NewLine(u"sg");
  AppendNumbers(line, {x, y, r, h, ka, sa, da, ri});
  SendLine();
}
