// Appending entities to the model: the attribute setters, the geometry checks and adjustments of
// every appender, and the overloads with explicit attributes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "tests/engines.h"
#include "tests/testutil.h"
#include "util/MyFunc.h"

// Reaches into the model's attribute state through TJGdataTestAccess, for values that the tests
// cannot read or set by the setters alone.
struct Access {
  using In = TJGdataTestAccess;
  // The attribute state of d, as it is now and from now on.
  static TJGdataTestAccess::State Get(const TJGdata& d) { return In::W(d); }
  // Writes the style number straight into the state, past the range check of A_Mjs, which would
  // replace an 11 by the host's style. The assignment reaches the model although W's result is a
  // temporary, because the members of State refer to the model's own variables.
  static void SetMjs(TJGdata& d, int32_t mjs) { In::W(d).Mjs = mjs; }
  static void SetIPNo(TJGdata& d, int32_t v) { In::W(d).IPNo = v; }
  // True as soon as one of the ten send flags is false. It does not tell which one, so a failing
  // test has to look at the flags itself.
  static bool AnyFlagDown(const TJGdata& d) {
    const auto w = In::W(d);
    return !(w.FlgLGrp && w.FlgLay && w.FlgCol && w.FlgLtp && w.FlgWid && w.FlgMjs &&
             w.FlgMbs && w.FlgFont && w.FlgPCol && w.FlgSCol);
  }
};
using Acc = Access;

namespace {

// The lines sent so far. The count t_MemN, not the size of t_Mem, says how many there are.
std::vector<std::u16string> Buffer(const TJGdata& d) {
  return {d.t_Mem.begin(), d.t_Mem.begin() + d.t_MemN};
}

// Compares field by field, so that a failure names the field and the others are still checked. The
// order is that of the braces the tests build records with: {9, 3, 4, 5, 6, 7, 2} has IPNo 9, LGrp
// 3 and Attr 2. A field added to the record needs a line here, or a difference in it passes
// unseen.
void ExpectAttr(const TJwwEntAttr& a, const TJwwEntAttr& b) {
  EXPECT_EQ(a.IPNo, b.IPNo);
  EXPECT_EQ(a.LGrp, b.LGrp);
  EXPECT_EQ(a.Lay, b.Lay);
  EXPECT_EQ(a.Col, b.Col);
  EXPECT_EQ(a.Ltp, b.Ltp);
  EXPECT_EQ(a.Wid, b.Wid);
  EXPECT_EQ(a.Attr, b.Attr);
}

}  // namespace

TEST(AppendSetters, NormaliseAndSetColoursWithoutSending) {
  TJGdata d;
  // The Cur values are what the setters fall back on. They differ from 0 and from the arguments
  // used below, except for the style number, so that a result shows where it came from.
  d.CurWid = 7;
  d.CurFont = u"cur font";
  d.CurMjs = 0;
  d.CurMjsW = 4.5;
  d.CurMjsH = 5.5;
  d.CurMjsD = 0.25;
  d.CurMjsC = 6;

  d.A_Col(12, 1);  // colour number 12 is code 103, pure green
  EXPECT_EQ(Acc::Get(d).Col, 103);
  EXPECT_EQ(d.aCol, RGBValue(0, 255, 0));
  d.A_Col(12, 0);  // code 12 has no RGB value
  EXPECT_EQ(Acc::Get(d).Col, 12);
  EXPECT_EQ(d.aCol, 0);
  // The point colour has its own place in the state, PtCol, but shares aCol with the line colour:
  // this call overwrites what A_Col left there.
  d.A_PCol(5, 1);
  EXPECT_EQ(Acc::Get(d).PtCol, 5);
  EXPECT_EQ(d.aCol, RGBValue(192, 0, 192));
  d.A_Ltp(12, 1);
  EXPECT_EQ(Acc::Get(d).Ltp, 13);
  d.A_Ltp(19, 0);
  EXPECT_EQ(Acc::Get(d).Ltp, 19);
  // Group and layer are stored as given, without a range check or a fallback: 99 and -4 both stay.
  d.A_LGrp(99);
  d.A_Lay(-4);
  EXPECT_EQ(Acc::Get(d).LGrp, 99);
  EXPECT_EQ(Acc::Get(d).Lay, -4);

  // One setter call and the state value it must leave, so that setters with a single integer
  // argument share one loop.
  struct IntCase {
    std::function<void(TJGdata&, int32_t)> set;
    std::function<int32_t(const TJGdata&)> get;
    int32_t in, want;
  };
  auto wid = [](TJGdata& x, int32_t v) { x.A_Wid(v); };
  auto gwid = [](const TJGdata& x) { return Acc::Get(x).Wid; };
  auto mbs = [](TJGdata& x, int32_t v) { x.A_Mbs(v); };
  auto gmbs = [](const TJGdata& x) { return Acc::Get(x).Mbs; };
  auto att = [](TJGdata& x, int32_t v) { x.A_Attr(v); };
  auto gatt = [](const TJGdata& x) { return Acc::Get(x).Attr; };
  auto scol = [](TJGdata& x, int32_t v) { x.A_SCol(v); };
  auto gscol = [](const TJGdata& x) { return Acc::Get(x).SlCol; };
  // Width -1 means the host's width, here 7; other values outside 0..30000 give 0. The attribute
  // keeps its low five bits, but 8 gives way when 16 is set too: 24 = 16 + 8 becomes 16,
  // 0x7FFFFFFF becomes 31 - 8 = 23, while 13 = 8 + 4 + 1 stays.
  const std::vector<IntCase> cases = {
      {wid, gwid, -1, 7},        {wid, gwid, -5, 0},          {wid, gwid, 30000, 30000},
      {wid, gwid, 30001, 0},     {mbs, gmbs, 8, 8},           {mbs, gmbs, 9, 0},
      {mbs, gmbs, -1, 0},        {att, gatt, 24, 16},         {att, gatt, 13, 13},
      {att, gatt, 8, 8},         {att, gatt, 0x7FFFFFFF, 23}, {scol, gscol, 0xFFFFFF, 0xFFFFFF},
      {scol, gscol, 0x1000000, 0}, {scol, gscol, -1, 0},
  };
  // The cases run in order on one model. 30001 follows 30000 and 0x1000000 follows 0xFFFFFF, so
  // the expected 0 also shows that a refused value resets the state instead of leaving the
  // previous one.
  for (const IntCase& c : cases) {
    c.set(d, c.in);
    EXPECT_EQ(c.get(d), c.want) << "input " << c.in;
  }
  d.A_SCol(0x123456);
  EXPECT_EQ(d.aSCol, 0x123456);
  // Red is the lowest byte. The 300 does not fit and counts as 0, neither cut to 255 nor wrapped
  // to 44, which leaves 256 + 131072 = 131328.
  d.A_SColRGB(300, 1, 2);
  EXPECT_EQ(Acc::Get(d).SlCol, 1 * 256 + 2 * 65536);
  EXPECT_EQ(d.aSCol, 1 * 256 + 2 * 65536);

  // Both "<>" and an empty name select the host's font. "Other" is set in between so that the
  // second check cannot pass on what the first call left.
  d.A_Font(u"<>");
  EXPECT_EQ(Acc::Get(d).Font, u"cur font");
  d.A_Font(u"Other");
  d.A_Font(u"");
  EXPECT_EQ(Acc::Get(d).Font, u"cur font");

  // A style outside 0..10 falls back to the host's style, here the explicit style 0 with its
  // own size and colour; the colour of the call is converted first but then replaced.
  d.A_Mjs(11, 1, 1, 1, 12, 1);
  // This is a view, not a snapshot: the checks after the next A_Mjs read the new values through
  // the same s. Turning State into a plain copy would break them.
  const auto s = Acc::Get(d);
  EXPECT_EQ(s.Mjs, 0);
  EXPECT_EQ(s.MjsW, 4.5);
  EXPECT_EQ(s.MjsH, 5.5);
  EXPECT_EQ(s.MjsD, 0.25);
  EXPECT_EQ(s.MjsC, 6);
  EXPECT_EQ(d.aCol, RGBValue(0, 0, 255));
  d.A_Mjs(3, 1.5, 2.5, 0.5, 12, 1);
  EXPECT_EQ(s.Mjs, 3);
  EXPECT_EQ(s.MjsW, 1.5);
  EXPECT_EQ(s.MjsC, 103);
  EXPECT_EQ(d.aCol, RGBValue(0, 255, 0));

  // The setters never send and never touch the send flags.
  EXPECT_EQ(d.t_MemN, 0);
  EXPECT_FALSE(Acc::AnyFlagDown(d));
}

TEST(AppendSetters, ValueSetCountsAsAlreadySent) {
  TJGdata d;
  // After S_Init the first S_LGrp and S_Lay send their lines even for 0. From then on a line goes
  // out only when the value differs from the state, and an A_ setter changes that state without
  // sending, so S_LGrp(99) after A_LGrp(99) adds nothing.
  d.S_Init();
  d.S_LGrp(0);
  d.S_Lay(0);
  d.A_LGrp(99);
  d.S_LGrp(99);
  EXPECT_EQ(d.t_MemN, 2);  // only "lg0" and "ly0"
  d.S_LGrp(0);  // differs from the 99 the setter left
  EXPECT_EQ(Buffer(d), (std::vector<std::u16string>{u"lg0", u"ly0", u"lg0"}));
}

// Which appender calls store an entity, and of what kind (0: nothing stored).
TEST(AppendEntities, ChecksDecideWhetherAndWhatIsStored) {
  struct Case {
    const char* what;
    std::function<void(TJGdata&)> call;
    int32_t kind;
  };
  // The tolerance is 1e-10. A line of just that length is stored, a circle of just that radius is
  // not. Flatness 0 is accepted for an arc but refused for the sc and sg solids. In a four-point
  // solid, one pair of equal neighbouring corners leaves a triangle; equal opposite corners (P1 =
  // P3 or P2 = P4) or three equal corners leave nothing.
  const std::vector<Case> cases = {
      {"line shorter than the tolerance", [](TJGdata& d) { d.A_Line(0, 0, 0, 5e-11); }, 0},
      {"line of exactly the tolerance", [](TJGdata& d) { d.A_Line(0, 0, 0, 1e-10); }, kEntLine},
      {"point", [](TJGdata& d) { d.A_Ten(0, 0); }, kEntPnt},
      {"mark", [](TJGdata& d) { d.A_Mark(0, 0, 0, 0, 99); }, kEntMark},
      {"circle radius 1e-10", [](TJGdata& d) { d.A_Circle(0, 0, 1e-10); }, 0},
      {"circle negative radius", [](TJGdata& d) { d.A_Circle(0, 0, -5); }, 0},
      {"circle", [](TJGdata& d) { d.A_Circle(0, 0, 2e-10); }, kEntCirc},
      {"arc zero radius", [](TJGdata& d) { d.A_Arc(0, 0, 0, 0, 1, 1, 0); }, 0},
      {"arc zero flatness", [](TJGdata& d) { d.A_Arc(0, 0, 1, 0, 1, 0, 0); }, kEntArc},
      {"text without direction", [](TJGdata& d) { d.A_Text(0, 0, 0, 1e-11, 0, u"A"); }, 0},
      {"text of blanks", [](TJGdata& d) { d.A_Text(0, 0, 0, 1, 0, u" \u3000\t "); }, 0},
      {"text", [](TJGdata& d) { d.A_Text(0, 0, 0, 0, -1, u"A"); }, kEntText},
      {"dimension of zero length", [](TJGdata& d) { d.A_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"x"); }, 0},
      {"dimension text without direction",
       [](TJGdata& d) { d.A_Dim(0, 0, 1, 0, 0, 0, 0, 0, u"x"); }, 0},
      {"dimension", [](TJGdata& d) { d.A_Dim(0, 0, 1, 0, 0, 0, 0, 1, u""); }, kEntDim},
      {"solid2 one point", [](TJGdata& d) { d.A_Solid2(1, 2, 1, 2); }, 0},
      {"solid2", [](TJGdata& d) { d.A_Solid2(1, 2, 3, 4); }, kEntSld2},
      {"solid3 P3 = P1", [](TJGdata& d) { d.A_Solid3(0, 0, 1, 0, 0, 0); }, 0},
      {"solid3 P2 = P3", [](TJGdata& d) { d.A_Solid3(0, 0, 1, 0, 1, 0); }, 0},
      {"solid3", [](TJGdata& d) { d.A_Solid3(0, 0, 1, 0, 0, 1); }, kEntSld3},
      {"solid4 P1 = P2", [](TJGdata& d) { d.A_Solid4(0, 0, 0, 0, 1, 0, 0, 1); }, kEntSld3},
      {"solid4 P1 = P3", [](TJGdata& d) { d.A_Solid4(0, 0, 1, 0, 0, 0, 0, 1); }, 0},
      {"solid4 P1 = P4", [](TJGdata& d) { d.A_Solid4(0, 0, 1, 0, 1, 1, 0, 0); }, kEntSld3},
      {"solid4 P2 = P3", [](TJGdata& d) { d.A_Solid4(0, 0, 1, 0, 1, 0, 0, 1); }, kEntSld3},
      {"solid4 P2 = P4", [](TJGdata& d) { d.A_Solid4(0, 0, 1, 0, 1, 1, 1, 0); }, 0},
      {"solid4 P3 = P4", [](TJGdata& d) { d.A_Solid4(0, 0, 1, 0, 1, 1, 1, 1); }, kEntSld3},
      {"solid4 P1 = P2 = P3", [](TJGdata& d) { d.A_Solid4(0, 0, 0, 0, 0, 0, 1, 1); }, 0},
      {"solid4", [](TJGdata& d) { d.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1); }, kEntSld4},
      {"sc code 1", [](TJGdata& d) { d.A_SolidC(0, 0, 1, 1, 0, 0, 1, 1); }, 0},
      {"sc code -1", [](TJGdata& d) { d.A_SolidC(0, 0, 1, 1, 0, 0, 1, -1); }, kEntSldC},
      {"sc code 5", [](TJGdata& d) { d.A_SolidC(0, 0, 1, 1, 0, 0, 1, 5); }, kEntSldC},
      {"sc zero flatness", [](TJGdata& d) { d.A_SolidC(0, 0, 1, 0, 0, 0, 1, 0); }, 0},
      {"sc zero radius", [](TJGdata& d) { d.A_SolidC(0, 0, 0, 1, 0, 0, 1, 0); }, 0},
      {"se code 5", [](TJGdata& d) { d.A_SolidD(0, 0, 1, 1, 0, 0, 1, 5); }, 0},
      {"se code 100", [](TJGdata& d) { d.A_SolidD(0, 0, 1, 1, 0, 0, 1, 100); }, kEntSldE},
      {"so inner = outer", [](TJGdata& d) { d.A_SolidO(0, 0, 1, 1, 0, 0, 1, 1); }, 0},
      {"so inner zero", [](TJGdata& d) { d.A_SolidO(0, 0, 1, 1, 0, 0, 1, 0); }, 0},
      {"so", [](TJGdata& d) { d.A_SolidO(0, 0, 1, 1, 0, 0, 1, 1 - 2e-10); }, kEntSldO},
      {"sg zero flatness", [](TJGdata& d) { d.A_SolidG(0, 0, 2, 0, 0, 0, 1, 1); }, 0},
      {"sg", [](TJGdata& d) { d.A_SolidG(0, 0, 2, -1, 0, 0, 1, 1); }, kEntSldG},
  };
  for (const Case& c : cases) {
    // A new model for each case, so that the one entity stored must be number 0 of its kind.
    TJGdata d;
    c.call(d);
    if (c.kind == 0) {
      EXPECT_EQ(d.EntN, 0) << c.what;
      // The index grows in blocks, so its size is not the number of entities. An empty vector
      // shows that the refused call did not even make room.
      EXPECT_TRUE(d.EntNo.empty()) << c.what;
    } else {
      // Has to stop the test on failure, since the next lines read EntNo[0].
      ASSERT_EQ(d.EntN, 1) << c.what;
      EXPECT_EQ(d.EntNo[0].yn, c.kind) << c.what;
      EXPECT_EQ(d.EntNo[0].no, 0) << c.what;
    }
  }
}

TEST(AppendEntities, StoredFieldsAndAdjustments) {
  TJGdata d;
  // Each attribute gets a value of its own, so that two fields swapped on the way into a record
  // would show.
  d.A_LGrp(3);
  d.A_Lay(4);
  d.A_Col(5, 0);
  d.A_Ltp(6, 0);
  d.A_Wid(7);
  d.A_Attr(2);
  Acc::SetIPNo(d, 9);
  d.A_PCol(8, 0);
  d.A_SCol(0xABCDEF);
  const TJwwEntAttr cur{9, 3, 4, 5, 6, 7, 2};

  d.A_Line(1, 2, 3, 4);
  ExpectAttr(d.EntLine[0].att, cur);
  EXPECT_EQ(d.EntLine[0].CrvNo, 0);
  EXPECT_EQ(d.EntLine[0].y2, 4);

  // A scale of 1e-10 counts as none and becomes 1, and mark code 12 becomes -3. The next mark
  // shows that a negative scale and code -7 are kept as they are.
  d.A_Mark(1, 2, 1e-10, 45, 12);
  const TJwwEntMark& mk = d.EntMark[0];
  EXPECT_EQ(mk.bai, 1.0);
  EXPECT_EQ(mk.cod, -3);
  EXPECT_EQ(mk.ang, 45);
  EXPECT_EQ(mk.att.Col, 8);  // the point colour, not the line colour
  d.A_Mark(1, 2, -0.5, 0, -7);
  EXPECT_EQ(d.EntMark[1].bai, -0.5);
  EXPECT_EQ(d.EntMark[1].cod, -7);
  d.A_Ten(5, 6);
  EXPECT_EQ(d.EntPnt[0].att.Col, 8);
  EXPECT_EQ(d.EntPnt[0].att.Lay, 4);

  // The flatness 1e-11 is below the tolerance and is stored as 1, which makes the arc a circular
  // one; the angles pass through unchanged.
  d.A_Arc(1, 2, 3, 0.5, 1.5, 1e-11, 0.25);
  const TJwwEntArc& a = d.EntArc[0];
  EXPECT_EQ(a.he, 1.0);
  EXPECT_EQ(a.sa, 0.5);
  EXPECT_EQ(a.ea, 1.5);
  EXPECT_EQ(a.ka, 0.25);

  // A solid carries two colours: the fill from A_SCol in Color, and the line colour in its
  // attributes.
  d.A_Solid2(0, 0, 1, 1);
  EXPECT_EQ(d.EntSld2[0].Color, 0xABCDEF);
  EXPECT_EQ(d.EntSld2[0].att.Col, 5);
  // The se solids share the record type of the sc solids but have an array of their own, EntSldE.
  d.A_SolidD(1, 2, 3, 0.5, 0.1, 0.2, 0.3, 100);
  const TJwwEntSldC& se = d.EntSldE[0];
  EXPECT_EQ(se.Color, 0xABCDEF);
  EXPECT_EQ(se.he, 0.5);
  EXPECT_EQ(se.ka, 0.1);
  EXPECT_EQ(se.sa, 0.2);
  EXPECT_EQ(se.da, 0.3);
  EXPECT_EQ(se.fl, 100);
  d.A_SolidG(1, 2, 3, 0.5, 0.1, 0.2, 0.3, 2.5);
  EXPECT_EQ(d.EntSldG[0].ri, 2.5);
  EXPECT_EQ(d.EntSldG[0].Color, 0xABCDEF);

  // P4 = P1: the triangle P1, P2, P3, in that order.
  d.A_Solid4(0, 0, 5, 0, 5, 5, 0, 1e-11);
  ASSERT_EQ(d.EntSld3N, 1);
  const TJwwEntSld3& t3 = d.EntSld3[0];
  EXPECT_EQ(t3.x2, 5);
  EXPECT_EQ(t3.y3, 5);
  EXPECT_EQ(t3.Color, 0xABCDEF);
  // P2 = P3: P1, P2, P4.
  d.A_Solid4(0, 0, 5, 0, 5, 0, 0, 7);
  // The third corner comes from P4, whose y is 7; P3 has dropped out.
  EXPECT_EQ(d.EntSld3[1].y3, 7);

  // The index lists everything in order of appending.
  const std::vector<int32_t> kinds = {kEntLine, kEntMark, kEntMark, kEntPnt, kEntArc,
                                      kEntSld2, kEntSldE, kEntSldG, kEntSld3, kEntSld3};
  ASSERT_EQ(d.EntN, static_cast<int32_t>(kinds.size()));
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(d.EntNo[i].yn, kinds[i]) << i;
  // The number in an index entry counts within the entity's own array: the third entry is the
  // second mark, so 1.
  EXPECT_EQ(d.EntNo[2].no, 1);
}

TEST(AppendEntities, TextTakesStyleFromTableOrFromExplicitStyle) {
  TJGdata d;
  // Width, height, spacing and colour of style 3. A_Mjs(3, ...) below passes zeros for them, so
  // the values checked can only come from this table.
  d.Mojisyu[3] = {4.0, 5.0, 0.5, 7};
  d.A_Col(2, 0);
  d.A_Mbs(4);
  d.A_Font(u"Font A");
  d.A_Mjs(3, 0, 0, 0, 0, 0);
  // The first argument 12 is stored as 0, whereas the 9 of the next text is kept. Blanks around
  // the text stay.
  d.A_Text(12, 1, 2, 1, 0, u" lead and trail ");
  const TJwwEntText& t = d.EntText[0];
  EXPECT_EQ(t.no, 0);
  EXPECT_EQ(t.st, u" lead and trail ");
  EXPECT_EQ(t.cn, 3);
  EXPECT_EQ(t.cc, 4);
  EXPECT_EQ(t.fo, u"Font A");
  EXPECT_EQ(t.mw, 4.0);
  EXPECT_EQ(t.mh, 5.0);
  EXPECT_EQ(t.md, 0.5);
  EXPECT_EQ(t.att.Col, 7);  // the style's colour replaces the line colour

  d.A_Mjs(0, 1.25, 2.5, 0.75, 6, 0);
  d.A_Text(9, 0, 0, 0, 1, u"x");
  EXPECT_EQ(d.EntText[1].no, 9);
  EXPECT_EQ(d.EntText[1].mw, 1.25);
  EXPECT_EQ(d.EntText[1].md, 0.75);
  EXPECT_EQ(d.EntText[1].att.Col, 6);

  // A style number the table does not have (left by the reader) means the explicit style.
  Acc::SetMjs(d, 11);
  d.A_Text(1, 0, 0, 0, 1, u"y");
  // The number 11 itself is stored, while size and colour are those the last A_Mjs(0, ...) set.
  EXPECT_EQ(d.EntText[2].cn, 11);
  EXPECT_EQ(d.EntText[2].mh, 2.5);
  EXPECT_EQ(d.EntText[2].att.Col, 6);
}

TEST(AppendEntities, DimensionTextAndFields) {
  TJGdata d;
  d.A_Col(4, 0);
  d.A_Attr(1);
  d.A_Mjs(0, 2, 3, 0, 5, 0);
  struct Case {
    double lx2, ly2;
    std::u16string m, want;
  };
  // A text that is empty or only blanks is replaced by the length of the dimension line: for (3,
  // 4) that is 5. Any other text is kept with its blanks.
  const std::vector<Case> cases = {
      {3, 4, u"", u"5"},
      {3, 4, u" \u3000", u"5"},
      {1, 1, u"", u"1.4142135624"},  // the length on the 1e-10 grid
      {3, 4, u" 12 ", u" 12 "},
  };
  for (const Case& c : cases) d.A_Dim(0, 0, c.lx2, c.ly2, 1, 2, 0, 1, c.m);
  ASSERT_EQ(d.EntDimN, static_cast<int32_t>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(d.EntDim[i].txt.st, cases[i].want);

  const TJwwEntDim& e = d.EntDim[0];
  EXPECT_EQ(e.att.Col, 4);
  EXPECT_EQ(e.att.Attr, 1);
  EXPECT_EQ(e.lin.att.Col, 4);
  EXPECT_EQ(e.lin.att.Attr, 1);
  EXPECT_EQ(e.lin.CrvNo, 0);
  EXPECT_EQ(e.lin.x2, 3);
  // A_Dim takes no such number as an argument; it gives its text 2 itself.
  EXPECT_EQ(e.txt.no, 2);
  EXPECT_EQ(e.txt.cn, 0);
  EXPECT_EQ(e.txt.mh, 3);
  EXPECT_EQ(e.txt.att.Col, 5);  // the text colour of the style
  EXPECT_EQ(e.txt.x1, 1);
  EXPECT_EQ(e.txt.y2, 1);
}

TEST(AppendEntities, GrowInBlocksOfAThousand) {
  TJGdata d;
  // Fills the first block exactly, so that the next append is the one that has to grow both
  // arrays. Their sizes then go to 2000 while the count is only 1001, which is why code must go by
  // the counts.
  for (int i = 0; i < 1000; ++i) d.A_Circle(i, 0, 1);
  EXPECT_EQ(d.EntCirc.size(), 1000u);
  EXPECT_EQ(d.EntNo.size(), 1000u);
  // The explicit attributes come from a record of the same array that this append moves.
  d.A_Circle(d.EntCirc[999].att, 1000, 0, 1);
  EXPECT_EQ(d.EntCircN, 1001);
  EXPECT_EQ(d.EntCirc.size(), 2000u);
  EXPECT_EQ(d.EntNo.size(), 2000u);
  EXPECT_EQ(d.EntNo[1000].yn, kEntCirc);
  EXPECT_EQ(d.EntNo[1000].no, 1000);
  EXPECT_EQ(d.EntCirc[1000].cx, 1000);
}

TEST(AppendExplicit, OverwritesTheWholeAttributeRecord) {
  TJGdata d;
  d.Mojisyu[3] = {4.0, 5.0, 0.5, 7};
  d.A_Col(2, 0);
  d.A_PCol(3, 0);
  d.A_Attr(4);
  // Differs from the model's colours 2 and 3 and its attribute 4, so that a field still taken from
  // the state would show.
  const TJwwEntAttr at{12, 1, 2, 9, 5, 3, 16};

  d.A_Line(at, 0, 0, 1, 0);
  ExpectAttr(d.EntLine[0].att, at);
  d.A_Ten(at, 0, 0);
  EXPECT_EQ(d.EntPnt[0].att.Col, 9);  // the point colour comes from at
  d.A_Mark(at, 0, 0, 1, 0, 1);
  ExpectAttr(d.EntMark[0].att, at);
  d.A_SolidC(at, 0, 0, 1, 1, 0, 0, 1, 0);
  ExpectAttr(d.EntSldC[0].att, at);
  // The explicit record has no fill colour. That still comes from the state, where no A_SCol has
  // set one.
  EXPECT_EQ(d.EntSldC[0].Color, 0);

  d.A_Mjs(3, 0, 0, 0, 0, 0);
  d.A_Text(at, 0, 0, 0, 1, 0, u"t");
  EXPECT_EQ(d.EntText[0].att.Col, 9);  // whatever the style
  EXPECT_EQ(d.EntText[0].mw, 4.0);

  // A dimension with a styled text keeps the style's colour on its text.
  d.A_Dim(at, 0, 0, 1, 0, 0, 0, 1, 0, u"d");
  const TJwwEntDim& e = d.EntDim[0];
  ExpectAttr(e.att, at);
  ExpectAttr(e.lin.att, at);
  TJwwEntAttr textAt = at;
  textAt.Col = 7;
  ExpectAttr(e.txt.att, textAt);
  // With the explicit style 0 the dimension text takes the colour of at, 9, and not the style's 6;
  // only a style from the table keeps its own.
  d.A_Mjs(0, 1, 1, 0, 6, 0);
  d.A_Dim(at, 0, 0, 1, 0, 0, 0, 1, 0, u"d");
  ExpectAttr(d.EntDim[1].txt.att, at);

  // A refused append leaves the previous record, the last one stored, alone.
  const int32_t n = d.EntN;
  d.A_Circle(at, 0, 0, 0);
  // Passes a record other than at: had the refused call written its attributes to the last entity,
  // the checks on EntDim[1] would fail. The circle before it, called with at itself, could not
  // show that.
  d.A_Line(TJwwEntAttr{}, 5, 5, 5, 5);
  EXPECT_EQ(d.EntN, n);
  ExpectAttr(d.EntDim[1].att, at);
  ExpectAttr(d.EntDim[1].txt.att, at);

  // Four points that reduce to a triangle: the triangle gets the explicit attributes as well.
  d.A_Solid4(at, 0, 0, 1, 0, 1, 1, 1, 1);
  ASSERT_EQ(d.EntSld3N, 1);
  ExpectAttr(d.EntSld3[0].att, at);
  // Four distinct corners stay a four-point solid, in its own array and with its own count.
  d.A_Solid4(at, 0, 0, 1, 0, 1, 1, 0, 1);
  ASSERT_EQ(d.EntSld4N, 1);
  ExpectAttr(d.EntSld4[0].att, at);
}
