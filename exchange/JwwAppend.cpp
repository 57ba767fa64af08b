// Appending entities to the model as if the hand-over file had delivered them.
//
// The setters write the attribute state without sending anything; the appenders check the
// geometry with the rules the entity commands use when writing (exchange/JwwGeometry.h), so that
// every entity stored here produces its line when the drawing is re-emitted.
#include <type_traits>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwGeometry.h"
#include "exchange/JwwKinds.h"
#include "exchange/JwwReadRules.h"
#include "exchange/JwwStateNumbers.h"
#include "util/MyFunc.h"

using jww::Point;

// ---- attribute setters

void TJGdata::A_LGrp(int32_t lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int32_t lay) { w_Lay = lay; }

// Mode 1 passes the number through ColNum first; any other mode stores it as given. The conversion
// must come before ColRGB, so that w_Col and aCol describe the same colour. A_PCol and A_Mjs write
// aCol too, so it follows whichever of them ran last.
void TJGdata::A_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = jww::ColNum(*this, col);
  w_Col = col;
  aCol = jww::ColRGB(col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = jww::LtpNum(*this, ltp);
  w_Ltp = ltp;
}

// Kept apart from w_Col: A_Ten and A_Mark put this colour into their records, while aCol is shared
// with A_Col.
void TJGdata::A_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = jww::ColNum(*this, col);
  w_PtCol = col;
  aCol = jww::ColRGB(col);
}

// -1 stands for CurWid, which then passes the same range check. Anything outside 0 to 30000
// becomes 0 and is not clamped: 30001 gives 0.
void TJGdata::A_Wid(int32_t wid) {
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  w_Wid = wid;
}

// Accepts 0 to 8; other values become 0.
void TJGdata::A_Mbs(int32_t mbs) {
  if (mbs < 0 || mbs > 8) mbs = 0;
  w_Mbs = mbs;
}

// A colour must fit in 24 bits, otherwise it becomes 0. The solid appenders copy w_SlCol into each
// record, so a later change does not touch solids already stored.
void TJGdata::A_SCol(int32_t col) {
  if (col < 0 || col > 0xFFFFFF) col = 0;
  w_SlCol = col;
  aSCol = col;
}

// Keeps bits 1, 2, 4 and 16, and bit 8 only when 16 is absent, so the two never stand together: 8
// stays 8, 24 becomes 16 and 31 becomes 23. Higher bits are dropped.
void TJGdata::A_Attr(int32_t att) {
  int32_t v = att & (1 | 2 | 4 | 16);
  if ((att & 8) != 0 && (att & 16) == 0) v |= 8;
  w_Attr = v;
}

// NormaliseMjs has to run before the five values are stored and before aCol is derived from the
// colour.
void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  jww::NormaliseMjs(*this, mjs, mw, mh, md, col, mode);
  w_Mjs = mjs;
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  aCol = jww::ColRGB(col);
}

// An empty name or "<>" selects CurFont.
void TJGdata::A_Font(const std::u16string& fnt) {
  w_Font = (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
}

// Each channel is checked alone: 300, 10, 20 is stored as 0, 10, 20. Sets the same two fields as
// A_SCol, so the later call of either wins.
void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
  if (r < 0 || r > 255) r = 0;
  if (g < 0 || g > 255) g = 0;
  if (b < 0 || b > 255) b = 0;
  const int32_t v = RGBValue(r, g, b);
  w_SlCol = v;
  aSCol = v;
}

// ---- appender internals

namespace {

// Applies an explicit attribute record to the entity the last append stored, if it stored one.
void ApplyExplicitAttr(TJGdata& d, int32_t entCountBefore, const TJwwEntAttr& at) {
  // An unchanged count means that the geometry was refused; going on would put the attributes on
  // the entity stored earlier.
  if (d.EntN <= entCountBefore) return;
  // The last EntNo entry names the kind (yn) and the index within that kind's own array (no);
  // WithKind turns the kind into the array.
  const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(d.EntN) - 1];
  const auto i = static_cast<std::size_t>(e.no);
  jww::WithKind(e.yn, [&](const auto& k) {
    auto& r = k.Array(d)[i];
    r.att = at;
    // A dimension carries three attribute records: its own, its line's and its text's. Setting
    // only the outer one would leave the parts with the current attributes.
    if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TJwwEntDim>) {
      r.lin.att = at;
      r.txt.att = at;
      // A styled dimension text keeps its style's colour; the explicit colour is the line's.
      if (r.txt.cn >= 1 && r.txt.cn <= 10) {
        // Must follow the copy into r.txt.att, which would overwrite it. A cn outside 1 to 10
        // keeps the explicit colour.
        r.txt.att.Col = d.Mojisyu[static_cast<std::size_t>(r.txt.cn)].mc;
      }
    }
  });
}

// The explicit attributes at onto what append stores. at is copied first: it may be a record of
// this very model, which the append may move.
template <class Append>
void WithAttr(TJGdata& d, const TJwwEntAttr& at, Append&& append) {
  const TJwwEntAttr a = at;
  // Taken before append runs, as the only sign of whether something was stored. Just the newest
  // entity receives the attributes, so append must store no more than one.
  const int32_t before = d.EntN;
  append();
  ApplyExplicitAttr(d, before, a);
}

}  // namespace

// ---- entity appenders

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  // Checked before NewEntity, as in the other appenders that can refuse: a refused call leaves the
  // model as it was and reports nothing to the caller.
  if (!jww::SegmentUsable({ax1, ay1}, {ax2, ay2})) return;
  TJwwEntLine& r = NewEntity<kEntLine>();
  r.CrvNo = 0;
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

// Has no geometry check, so a point is stored on each call.
void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& r = NewEntity<kEntPnt>();
  r.att.Col = w_PtCol;
  r.px = ax;
  r.py = ay;
}

// Never refuses: size and code go through MarkSize and MarkCode instead, and the angle is kept as
// given.
void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
  TJwwEntMark& r = NewEntity<kEntMark>();
  r.att.Col = w_PtCol;
  r.px = ax;
  r.py = ay;
  r.bai = jww::MarkSize(abai);
  r.ang = aang;
  r.cod = jww::MarkCode(acod);
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (!jww::RadiusUsable(ar)) return;
  TJwwEntCircle& r = NewEntity<kEntCirc>();
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  // Only the radius can refuse an arc; the angles are stored unchecked.
  if (!jww::RadiusUsable(ar)) return;
  // A flatness of zero would make the arc unwritable; stored as a circular arc instead.
  if (jww::IsZero(ah)) ah = 1.0;
  TJwwEntArc& r = NewEntity<kEntArc>();
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
  r.sa = asa;
  r.ea = aea;
  r.he = ah;
  r.ka = aka;
}

void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  // The second coordinate pair and the string decide; the first pair is not checked.
  if (!jww::TextUsable(ax2, ay2, am)) return;
  TJwwEntText& r = NewEntity<kEntText>();
  r.no = jww::TextCode(ano);
  jww::Reading::FillTextStyle(*this, r);
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
  r.st = am;
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!jww::DimUsable({lx1, ly1}, {lx2, ly2}, tx2, ty2)) return;
  TJwwEntDim& r = NewEntity<kEntDim>();
  // The line and the text have attributes of their own, which must be filled separately from those
  // of the dimension.
  GetCurAttr(r.lin.att);
  r.lin.CrvNo = 0;
  r.lin.x1 = lx1;
  r.lin.y1 = ly1;
  r.lin.x2 = lx2;
  r.lin.y2 = ly2;
  TJwwEntText& t = r.txt;
  GetCurAttr(t.att);
  t.no = 2;
  jww::Reading::FillTextStyle(*this, t);
  t.x1 = tx1;
  t.y1 = ty1;
  t.x2 = tx2;
  t.y2 = ty2;
  // A text with nothing visible is replaced by the length of the dimension line, so the stored
  // text is not left blank.
  t.st = jww::HasVisible(m) ? m : FloatToText(jww::DimLength({lx1, ly1}, {lx2, ly2}));
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (!jww::SegmentUsable({ax1, ay1}, {ax2, ay2})) return;
  TJwwEntSld2& r = NewEntity<kEntSld2>();
  // Assigns the whole record at once, so r.att is passed back in to keep the attributes already
  // there.
  r = {r.att, w_SlCol, ax1, ay1, ax2, ay2};
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (!jww::Solid3Usable({ax1, ay1}, {ax2, ay2}, {ax3, ay3})) return;
  TJwwEntSld3& r = NewEntity<kEntSld3>();
  r = {r.att, w_SlCol, ax1, ay1, ax2, ay2, ax3, ay3};
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  // The same reduction the writer applies, so what is stored is what will be written.
  jww::ReduceSolid4(
      {ax1, ay1}, {ax2, ay2}, {ax3, ay3}, {ax4, ay4},
      [this](Point a, Point b, Point c) { A_Solid3(a.x, a.y, b.x, b.y, c.x, c.y); },
      [&] {
        // Runs when the four corners are kept. A reduced solid goes through A_Solid3 instead,
        // whose own check may still refuse it.
        TJwwEntSld4& r = NewEntity<kEntSld4>();
        r = {r.att, w_SlCol, ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4};
      });
}

namespace {

// Serves both TJwwEntSldC and TJwwEntSldD, which share these field names. The caller must set the
// remaining field itself: fl for the first, ri for the second.
template <class T>
void FillArcSolid(T& r, int32_t color, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada) {
  r.Color = color;
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
  r.he = ah;
  r.ka = aka;
  r.sa = asa;
  r.da = ada;
}

}  // namespace

// Flatness and tilt come before the angles here, while A_Arc takes the angles first. The last
// angle is stored as da, not as an end angle ea.
void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  if (!jww::ArcSolidUsable(ar, ah, acod)) return;
  TJwwEntSldC& r = NewEntity<kEntSldC>();
  FillArcSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  r.fl = acod;
}

// Uses the same record type as A_SolidC, but a different check and the kEntSldE kind.
void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  if (!jww::EllipseSolidUsable(ar, ah, acod)) return;
  TJwwEntSldC& r = NewEntity<kEntSldE>();
  FillArcSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  r.fl = acod;
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (!jww::RingUsable(ar, ah, ari)) return;
  TJwwEntSldD& r = NewEntity<kEntSldO>();
  FillArcSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  r.ri = ari;
}

// Same check and record type as A_SolidO; the kind alone tells the two apart.
void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (!jww::RingUsable(ar, ah, ari)) return;
  TJwwEntSldD& r = NewEntity<kEntSldG>();
  FillArcSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  r.ri = ari;
}

// ---- the same appenders with explicit attributes

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  // The shorter argument list selects the plain A_Line, so its checks apply here too. The current
  // attribute state is not changed, and later plain calls still use it.
  WithAttr(*this, at, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
  // The explicit record replaces the whole att, including the colour taken from w_PtCol.
  WithAttr(*this, at, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                     int32_t acod) {
  WithAttr(*this, at, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
  WithAttr(*this, at, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa,
                    double aea, double ah, double aka) {
  WithAttr(*this, at, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2,
                     double ay2, const std::u16string& am) {
  // A plain text takes the explicit colour whatever its cn, unlike the text of a dimension.
  WithAttr(*this, at, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  WithAttr(*this, at, [&] { A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m); });
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  // Changes att only: the fill in r.Color still comes from w_SlCol, so call A_SCol or A_SColRGB
  // first for another fill. The same holds for the other solids below.
  WithAttr(*this, at, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  WithAttr(*this, at, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

// When the four points reduce to a three-point solid, the explicit attributes go to that solid
// too: the caller asked for them on whatever this call stores.
void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  WithAttr(*this, at, [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod) {
  WithAttr(*this, at, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod) {
  WithAttr(*this, at, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  WithAttr(*this, at, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  WithAttr(*this, at, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}
