// The entity commands: one geometry line per entity (a dimension three, a polyline several),
// nothing for degenerate geometry, numbers exactly as passed.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwGeometry.h"
#include "util/MyFunc.h"

namespace {

using jww::Point;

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
  return kKeywords[jww::TextCode(no)];
}

}  // namespace

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (jww::Coincide({x1, y1}, {x2, y2})) return;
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
  std::u16string& line = NewLine(u"pt");
  AppendNumbers(line, {x, y, jww::MarkSize(bai), ang});
  line.push_back(u' ');
  AppendIntText(line, jww::MarkCode(cod));
  SendLine();
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (!jww::RadiusUsable(r)) return;
  std::u16string& line = NewLine(u"ci");
  AppendNumbers(line, {x, y, r});
  SendLine();
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (!jww::ArcUsable(r, h)) return;
  std::u16string& line = NewLine(u"ci");
  AppendNumbers(line, {x, y, r, sa, ea, h, ka});
  SendLine();
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m) {
  // Without a direction or without anything visible the host could not place the text.
  if (!jww::TextUsable(x2, y2, m)) return;
  std::u16string& line = NewLine(TextKeyword(no));
  AppendNumbers(line, {x1, y1, x2, y2});
  AppendQuoted(line, m);
  SendLine();
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!jww::DimUsable({lx1, ly1}, {lx2, ly2}, tx2, ty2)) return;

  SendMem(std::u16string(u"msg"));

  // The dimension line goes out even when the one-line writer's test would refuse it: the
  // coincidence test above already decided.
  std::u16string& dimLine = NewLine(u"");
  AppendNumbers(dimLine, {lx1, ly1, lx2, ly2});
  SendLine();

  std::u16string& textLine = NewLine(u"cs");
  AppendNumbers(textLine, {tx1, ty1, tx2, ty2});
  if (jww::HasVisible(m)) {
    AppendQuoted(textLine, m);
  } else {
    // A blank dimension text shows the measured length.
    textLine += u" \"";
    AppendFloatText(textLine, jww::DimLength({lx1, ly1}, {lx2, ly2}));
  }
  SendLine();
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (jww::Coincide({x1, y1}, {x2, y2})) return;
  std::u16string& line = NewLine(u"sl");
  AppendNumbers(line, {x1, y1, x2, y2});
  SendLine();
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!jww::Solid3Usable({x1, y1}, {x2, y2}, {x3, y3})) return;
  std::u16string& line = NewLine(u"sl");
  AppendNumbers(line, {x1, y1, x2, y2, x3, y3});
  SendLine();
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  jww::ReduceSolid4(
      {x1, y1}, {x2, y2}, {x3, y3}, {x4, y4},
      [this](Point a, Point b, Point c) { S_Solid3(a.x, a.y, b.x, b.y, c.x, c.y); },
      [&] {
        std::u16string& line = NewLine(u"sl");
        AppendNumbers(line, {x1, y1, x2, y2, x3, y3, x4, y4});
        SendLine();
      });
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (!jww::ArcUsable(r, h) || !jww::ArcSolidCode(cod)) return;
  std::u16string& line = NewLine(u"sc");
  AppendNumbers(line, {x, y, r, h, ka, sa, da});
  line.push_back(u' ');
  AppendIntText(line, cod);
  SendLine();
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (!jww::ArcUsable(r, h) || !jww::EllipseSolidCode(cod)) return;
  std::u16string& line = NewLine(u"se");
  AppendNumbers(line, {x, y, r, h, ka, sa, da});
  line.push_back(u' ');
  AppendIntText(line, cod);
  SendLine();
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!jww::RingUsable(r, h, ri)) return;
  std::u16string& line = NewLine(u"so");
  AppendNumbers(line, {x, y, r, h, ka, sa, da, ri});
  SendLine();
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!jww::RingUsable(r, h, ri)) return;
  std::u16string& line = NewLine(u"sg");
  AppendNumbers(line, {x, y, r, h, ka, sa, da, ri});
  SendLine();
}
