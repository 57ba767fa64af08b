// Writes the bundled sample drawing: a pipe flange with eight bolt holes, in a front view
// (scale 1:1), a section A-A (1:2), a pictorial view with ellipses (1:5) and a title block.
//
//   kelvo-make-sample samples/flange.txt
#include <cmath>
#include <cstdio>
#include <string>

#include "host/drawing.h"
#include "util/MyFunc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double R3(double v) { return std::round(v * 1000.0) / 1000.0; }
double Cos(double deg) { return std::cos(deg * kPi / 180.0); }
double Sin(double deg) { return std::sin(deg * kPi / 180.0); }

class Maker {
 public:
  TJGdata d;

  void Pen(int32_t lg, int32_t ly, int32_t col, int32_t ltp) {
    d.A_LGrp(lg);
    d.A_Lay(ly);
    d.A_Col(col, 0);
    d.A_Ltp(ltp, 0);
  }
  void Line(double x1, double y1, double x2, double y2) {
    d.A_Line(R3(x1), R3(y1), R3(x2), R3(y2));
  }
  // A closed or open polyline: its segments form one run.
  void Poly(std::initializer_list<double> xy, bool closed) {
    std::vector<double> v(xy);
    ++run_;
    const std::size_t n = v.size() / 2;
    for (std::size_t k = 0; k + 1 < n + (closed ? 1 : 0); ++k) {
      const std::size_t j = (k + 1) % n;
      Line(v[2 * k], v[2 * k + 1], v[2 * j], v[2 * j + 1]);
      d.EntLine[static_cast<std::size_t>(d.EntLineN) - 1].CrvNo = run_;
    }
  }
  void Circle(double x, double y, double r) { d.A_Circle(R3(x), R3(y), R3(r)); }
  void Arc(double x, double y, double r, double sa, double ea, double he = 1.0, double ka = 0.0) {
    d.A_Arc(R3(x), R3(y), R3(r), sa, ea, he, ka);
  }
  void Text(int32_t style, double x, double y, const char* s, double ang = 0.0) {
    d.A_Mjs(style, 0, 0, 0, 0, 0);
    d.A_Text(0, R3(x), R3(y), R3(Cos(ang)), R3(Sin(ang)), host::U16(s));
  }
  // A dimension along a horizontal or vertical line, its text above the middle, with two
  // filled arrowheads.
  void Dim(double x1, double y1, double x2, double y2, const char* s, double textDx,
           double textDy) {
    const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
    const double len = std::hypot(x2 - x1, y2 - y1), ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    d.A_Dim(R3(x1), R3(y1), R3(x2), R3(y2), R3(mx + textDx), R3(my + textDy), R3(ux), R3(uy),
            host::U16(s));
    const double a = 6.0, w = 1.6;
    for (int end = 0; end < 2; ++end) {
      const double px = end ? x2 : x1, py = end ? y2 : y1, sx = end ? -1.0 : 1.0;
      d.A_Solid3(R3(px), R3(py), R3(px + sx * (a * ux - w * uy)), R3(py + sx * (a * uy + w * ux)),
                 R3(px + sx * (a * ux + w * uy)), R3(py + sx * (a * uy - w * ux)));
    }
  }

 private:
  int32_t run_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvo-make-sample OUT\n");
    return 2;
  }
  Maker m;
  TJGdata& d = m.d;
  d.ZumenFile = host::U16("C:\\図面\\フランジ KV-F001.kdw");
  d.LGrpScale.fill(1.0);
  d.LGrpScale[1] = 2.0;
  d.LGrpScale[2] = 5.0;
  d.ZumenXsize = 594.0;
  d.ZumenYsize = 420.0;
  const double widths[11] = {0, 2, 2.5, 3, 3.5, 4, 5, 6, 7, 8, 10};
  for (std::size_t s = 1; s <= 10; ++s) {
    d.Mojisyu[s] = {widths[s], widths[s], 0.5, static_cast<int32_t>(s <= 4 ? 2 : 6)};
  }
  d.AreaX1 = -200;
  d.AreaY1 = -420;
  d.AreaX2 = 470;
  d.AreaY2 = 200;
  d.CurLGrp = 0;
  d.CurLay = 1;
  d.CurCol = 2;
  d.CurLtp = 1;
  d.CurMjs = 3;
  d.CurFont = host::U16("ＭＳ ゴシック");
  d.LGrpName[0] = host::U16("正面図");
  d.LGrpName[1] = host::U16("断面図 A-A");
  d.LGrpName[2] = host::U16("見取図");
  d.LGrpName[3] = host::U16("表題欄");
  d.LayName[0 * 16 + 1] = host::U16("外形線");
  d.LayName[0 * 16 + 2] = host::U16("中心線");
  d.LayName[0 * 16 + 8] = host::U16("寸法");
  d.LayName[1 * 16 + 1] = host::U16("外形線");
  d.LayName[1 * 16 + 3] = host::U16("ハッチング");
  d.LGrpStat[3] = 1;
  d.A_Font(host::U16("ＭＳ ゴシック"));

  const double R = 160, rHub = 75, rBore = 40, pcd = 120, rHole = 11, rFace = 100;

  // ---- front view, layer group 0 (1:1), centre (0, 0)
  // The raised face, shaded under the lines.
  m.Pen(0, 1, 10, 1);
  d.A_SCol(RGBValue(225, 232, 240));
  d.A_SolidO(0, 0, rFace, 1.0, 0, 0, 360, rHub);
  m.Pen(0, 1, 2, 1);
  m.Circle(0, 0, R);
  m.Circle(0, 0, rFace);
  m.Circle(0, 0, rHub);
  m.Circle(0, 0, rBore);
  for (int k = 0; k < 8; ++k) m.Circle(pcd * Cos(22.5 + 45 * k), pcd * Sin(22.5 + 45 * k), rHole);
  // Four tapped holes M10 on the hub face: the tap drill as a circle, the thread as 3/4 arc.
  for (int k = 0; k < 4; ++k) {
    const double x = 88 * Cos(45 + 90 * k), y = 88 * Sin(45 + 90 * k);
    m.Circle(x, y, 4.25);
    m.Pen(0, 1, 1, 1);
    m.Arc(x, y, 5, 0, 270);
    m.Pen(0, 1, 2, 1);
  }
  // A keyway in the bore: two lines and the bore's own arc interrupted by it.
  m.Line(-6, 38.5, -6, 44.3);
  m.Line(6, 38.5, 6, 44.3);
  m.Line(-6, 44.3, 6, 44.3);
  // Two lugs on the rim with R8 fillets (arcs) and straight flanks.
  for (int side = -1; side <= 1; side += 2) {
    const double x = side * (R + 12);
    m.Arc(x, 0, 12, side > 0 ? -90 : 90, side > 0 ? 90 : 270);
    m.Line(side * R, 12, x, 12);
    m.Line(side * R, -12, x, -12);
    m.Circle(x, 0, 5);
  }
  // Centre lines.
  m.Pen(0, 2, 1, 6);
  m.Line(-190, 0, 190, 0);
  m.Line(0, -190, 0, 190);
  m.Circle(0, 0, pcd);
  for (int k = 0; k < 8; ++k) {
    const double a = 22.5 + 45 * k;
    m.Line((pcd - 16) * Cos(a), (pcd - 16) * Sin(a), (pcd + 16) * Cos(a), (pcd + 16) * Sin(a));
  }
  // The bolt hole centres as points, two datum marks.
  d.A_PCol(1, 0);
  for (int k = 0; k < 8; ++k) d.A_Ten(R3(pcd * Cos(22.5 + 45 * k)), R3(pcd * Sin(22.5 + 45 * k)));
  d.A_PCol(6, 0);
  d.A_Mark(0, 0, 2, 0, 1);
  d.A_Mark(172, 0, 1.5, 0, 3);
  // Section line A-A with thick ends and viewing arrows as filled sectors.
  m.Pen(0, 2, 10, 6);
  d.A_SCol(RGBValue(0, 0, 0));
  d.A_Solid2(0, 198, 0, 184);
  d.A_Solid2(0, -198, 0, -184);
  d.A_SolidC(12, 198, 9, 1.0, 0, 160, 200, 0);
  d.A_SolidC(12, -198, 9, 1.0, 0, 160, 200, 0);
  m.Pen(0, 8, 2, 1);
  m.Text(7, 18, 200, "A");
  m.Text(7, 18, -206, "A");
  // Dimensions.
  m.Pen(0, 8, 1, 1);
  m.Dim(-R, -215, R, -215, "φ320", -10, 2);
  m.Dim(-rHub, -182, rHub, -182, "φ150", -10, 2);
  m.Line(-R, -6, -R, -221);
  m.Line(R, -6, R, -221);
  m.Line(-rHub, -6, -rHub, -188);
  m.Line(rHub, -6, rHub, -188);
  m.Pen(0, 8, 2, 1);
  m.Text(6, 90, 120, "8-φ22 キリ P.C.D.240");
  m.Text(6, 40, 78, "4-M10 タップ 深さ15");
  m.Text(6, -40, 52, "キー溝 12×4.3");
  m.Line(86, 117, pcd * Cos(67.5) + 8, pcd * Sin(67.5) + 4);
  m.Text(8, -60, 170, "正面図 (1:1)");

  // ---- section A-A, layer group 1 (1:2), the axis along x = 300
  const double x0 = 250, tPlate = 24, tHub = 40;
  m.Pen(1, 1, 2, 1);
  // Upper and lower halves of the profile, each one closed polyline.
  for (int s = -1; s <= 1; s += 2) {
    m.Poly({x0, s * rBore, x0, s * R, x0 + tPlate, s * R, x0 + tPlate, s * (rHub + 6),
            x0 + tPlate + 6, s * rHub, x0 + tPlate + tHub, s * rHub, x0 + tPlate + tHub,
            s * rBore},
           true);
    // The bolt hole seen cut: hidden edges dashed.
    m.Pen(1, 1, 2, 2);
    m.Line(x0, s * (pcd - rHole), x0 + tPlate, s * (pcd - rHole));
    m.Line(x0, s * (pcd + rHole), x0 + tPlate, s * (pcd + rHole));
    m.Pen(1, 1, 2, 1);
    // The fillet between plate and hub (R6).
    m.Arc(x0 + tPlate + 6, s * (rHub + 6), 6, s > 0 ? 180 : 90, s > 0 ? 270 : 180);
  }
  m.Line(x0, -rBore, x0 + tPlate + tHub, -rBore);
  m.Line(x0, rBore, x0 + tPlate + tHub, rBore);
  // Hatching at 45°, 6 apart, clipped to the cut faces (plate and hub, without the bolt hole).
  m.Pen(1, 3, 3, 1);
  for (int s = -1; s <= 1; s += 2) {
    for (double c = -250; c <= 250; c += 6) {
      const double lo = rBore, hiPlate = R, hiHub = rHub;
      auto clipSeg = [&](double xl, double xr, double ylo, double yhi) {
        // y = (x - x0) + c, for x in [xl, xr] and y in [ylo, yhi] (upper half; mirrored below).
        double xa = std::max(xl, ylo - c + x0), xb = std::min(xr, yhi - c + x0);
        if (xb - xa < 0.8) return;
        m.Line(xa, s * ((xa - x0) + c), xb, s * ((xb - x0) + c));
      };
      // Plate, split around the bolt hole.
      clipSeg(x0, x0 + tPlate, lo, pcd - rHole);
      clipSeg(x0, x0 + tPlate, pcd + rHole, hiPlate);
      // Hub.
      clipSeg(x0 + tPlate, x0 + tPlate + tHub, lo, hiHub);
    }
  }
  m.Pen(1, 2, 1, 6);
  m.Line(x0 - 14, 0, x0 + tPlate + tHub + 14, 0);
  for (int s = -1; s <= 1; s += 2) m.Line(x0 - 8, s * pcd, x0 + tPlate + 8, s * pcd);
  m.Pen(1, 8, 1, 1);
  m.Dim(x0, -182, x0 + tPlate + tHub, -182, "64", -4, 2);
  m.Dim(x0, -200, x0 + tPlate, -200, "24", -4, 2);
  m.Line(x0, -R, x0, -206);
  m.Line(x0 + tPlate, -R, x0 + tPlate, -206);
  m.Line(x0 + tPlate + tHub, -rBore, x0 + tPlate + tHub, -188);
  m.Pen(1, 8, 2, 1);
  m.Text(5, x0 + tPlate + 10, rHub + 14, "R6");
  m.Text(5, x0 + tPlate + tHub + 6, rBore + 4, "C2");
  m.Text(6, x0 - 14, 172, "A-A 断面 (1:2)");
  m.Pen(1, 1, 2, 1);
  d.A_Mark(R3(x0 + tPlate + tHub), 0, 1, 0, 5);

  // ---- pictorial view, layer group 2 (1:5), centre (300, -310): ellipses and elliptic arcs
  const double cx = 80, cy = -330, he = 0.35, sc = 0.5;
  m.Pen(2, 1, 2, 1);
  m.Arc(cx, cy, R * sc, 0, 360, he);                     // top face of the plate
  m.Arc(cx, cy - tPlate * sc, R * sc, 180, 360, he);      // its lower edge, the visible half
  m.Line(cx - R * sc, cy, cx - R * sc, cy - tPlate * sc);
  m.Line(cx + R * sc, cy, cx + R * sc, cy - tPlate * sc);
  m.Arc(cx, cy + tHub * sc, rHub * sc, 0, 360, he);       // top of the hub
  m.Arc(cx, cy, rHub * sc, 180, 360, he);                 // where the hub meets the plate
  m.Line(cx - rHub * sc, cy, cx - rHub * sc, cy + tHub * sc);
  m.Line(cx + rHub * sc, cy, cx + rHub * sc, cy + tHub * sc);
  m.Arc(cx, cy + tHub * sc, rBore * sc, 0, 360, he);      // the bore
  for (int k = 0; k < 8; ++k) {
    const double a = 22.5 + 45 * k;
    m.Arc(cx + pcd * sc * Cos(a), cy + pcd * sc * he * Sin(a), rHole * sc, 0, 360, he);
  }
  // The hub's top face, lightly filled: an elliptic "se" solid.
  m.Pen(2, 1, 10, 1);
  d.A_SCol(RGBValue(235, 225, 205));
  d.A_SolidD(R3(cx), R3(cy + tHub * sc), R3(rHub * sc), he, 0, 0, 360, 0);
  m.Pen(2, 2, 1, 6);
  m.Line(cx, cy - 30, cx, cy + 50);
  m.Pen(2, 8, 2, 1);
  m.Text(2, cx - 40, cy - 48, "見取図 (1:5)");

  // ---- title block, layer group 3 (1:1)
  const double tx = 250, ty = -420, tw = 210, th = 90;
  m.Pen(3, 1, 2, 1);
  m.Poly({tx, ty, tx + tw, ty, tx + tw, ty + th, tx, ty + th}, true);
  m.Line(tx, ty + 60, tx + tw, ty + 60);
  m.Line(tx, ty + 30, tx + tw, ty + 30);
  m.Line(tx + 70, ty, tx + 70, ty + 60);
  m.Line(tx + 140, ty, tx + 140, ty + 30);
  m.Pen(3, 1, 10, 1);
  d.A_SCol(RGBValue(40, 70, 120));
  d.A_Solid4(tx, ty + th, tx + tw, ty + th, tx + tw, ty + 60, tx, ty + 60);
  d.A_SCol(RGBValue(200, 40, 40));
  d.A_SolidG(R3(tx + tw - 16), R3(ty + 75), 9, 1.0, 0, 0, 360, 5);
  m.Pen(3, 1, 2, 1);
  // The name in a style of its own (explicit size and colour) and another font.
  d.A_Font(host::U16("ＭＳ 明朝"));
  d.A_Mjs(0, 11, 11, 1, 5, 0);
  d.A_Text(0, tx + 8, ty + 70, 1, 0, host::U16("フランジ JIS 10K 150A"));
  d.A_Font(host::U16("ＭＳ ゴシック"));
  m.Text(6, tx + 4, ty + 40, "材質");
  m.Text(7, tx + 76, ty + 40, "SS400");
  m.Text(6, tx + 4, ty + 10, "尺度");
  m.Text(6, tx + 76, ty + 10, "1:1, 1:2, 1:5");
  m.Text(6, tx + 144, ty + 10, "KV-F001");
  m.Text(6, tx + 144, ty + 40, "2026-12-22");
  m.Text(5, tx + 4, ty - 10, "株式会社ケルボ 設計部 ― 検図 山田");
  // The surface-roughness symbol, a block of the host.
  d.A_LGrp(3);
  d.A_Lay(1);
  TJwwEntBlk blk;
  blk.att = TJwwEntAttr{0, 3, 1, 2, 1, 0, 0};
  blk.px = tx + tw - 40;
  blk.py = ty + 40;
  blk.nam = host::U16("表面粗さ");
  GrowAppend(d.EntNo, d.EntN) = TJwwEntNo{kEntBlk, d.EntBlkN};
  GrowAppend(d.EntBlk, d.EntBlkN) = blk;
  blk.att.LGrp = 1;
  blk.px = x0 + tPlate + tHub + 10;
  blk.py = 60;
  GrowAppend(d.EntNo, d.EntN) = TJwwEntNo{kEntBlk, d.EntBlkN};
  GrowAppend(d.EntBlk, d.EntBlkN) = blk;

  if (!host::SaveFile(d, host::U16(argv[1]), true, host::Layout::Drawing)) {
    std::fprintf(stderr, "kelvo-make-sample: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d entities\n", argv[1], d.EntN);
  return 0;
}
