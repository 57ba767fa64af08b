// Re-emission of the whole drawing: the commands of every kind in their order, the overrides,
// attribute bits of refused entities, Escape, and the regrouping of polyline runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "platform/files.h"
#include "platform/seams.h"
#include "tests/engines.h"
#include "tests/testutil.h"
#include "util/MyFunc.h"

struct Access {
  using In = TJGdataTestAccess;
  static void AddEntNo(TJGdata& d, int32_t yn, int32_t no) { In::AddEntNo(d, yn, no); }
};
using Acc = Access;
using Lines = std::vector<std::u16string>;

namespace {

Lines Buffer(const TJGdata& d) { return {d.t_Mem.begin(), d.t_Mem.begin() + d.t_MemN}; }

template <class T>
T& Put(TJGdata& d, int32_t kind, std::vector<T>& arr, int32_t& n) {
  Acc::AddEntNo(d, kind, n);
  return GrowAppend(arr, n);
}

TJwwEntAttr Att(int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid, int32_t attr) {
  return TJwwEntAttr{0, lgrp, lay, col, ltp, wid, attr};
}

TJwwEntLine& AddLine(TJGdata& d, const TJwwEntAttr& a, int32_t crv, double x1, double y1,
                     double x2, double y2) {
  TJwwEntLine& r = Put(d, kEntLine, d.EntLine, d.EntLineN);
  r.att = a;
  r.CrvNo = crv;
  r.x1 = x1;
  r.y1 = y1;
  r.x2 = x2;
  r.y2 = y2;
  return r;
}

TJwwEntCircle& AddCircle(TJGdata& d, const TJwwEntAttr& a, double cx, double cy, double cr) {
  TJwwEntCircle& r = Put(d, kEntCirc, d.EntCirc, d.EntCircN);
  r.att = a;
  r.cx = cx;
  r.cy = cy;
  r.cr = cr;
  return r;
}

TJwwEntText MakeText(int32_t cn, int32_t col, const std::u16string& st) {
  TJwwEntText t;
  t.att = Att(1, 2, col, 4, 5, 1);
  t.no = 3;
  t.cc = 4;
  t.cn = cn;
  t.mw = 2.5;
  t.mh = 3.5;
  t.md = 0.5;
  t.x1 = 1;
  t.y1 = 2;
  t.x2 = 0;
  t.y2 = 1;
  t.fo = u"F";
  t.st = st;
  return t;
}

// One entity of each kind, all with layer group 1, layer 2, colour 3, line type 4, width 5 and
// attribute bit 1, so that every state command an emitter calls shows as one line.
const TJwwEntAttr kA = Att(1, 2, 3, 4, 5, 1);

void AddOfKind(TJGdata& d, int32_t kind) {
  switch (kind) {
    case kEntLine: AddLine(d, kA, 0, 1, 2, 3, 4); break;
    case kEntCirc: AddCircle(d, kA, 1, 2, 3); break;
    case kEntArc: {
      TJwwEntArc& r = Put(d, kEntArc, d.EntArc, d.EntArcN);
      r = {kA, 1, 2, 3, 0.5, 1.5, 2, 0.25};
      break;
    }
    case kEntText: Put(d, kEntText, d.EntText, d.EntTextN) = MakeText(0, 6, u"abc"); break;
    case kEntPnt: Put(d, kEntPnt, d.EntPnt, d.EntPntN) = {Att(1, 2, 7, 4, 5, 1), 1, 2}; break;
    case kEntMark:
      Put(d, kEntMark, d.EntMark, d.EntMarkN) = {Att(1, 2, 7, 4, 5, 1), 1, 2, 1.5, 30, 3};
      break;
    case kEntDim: {
      TJwwEntDim& r = Put(d, kEntDim, d.EntDim, d.EntDimN);
      r.att = Att(1, 2, 9, 9, 9, 1);  // only layer group, layer and bits of its own are used
      r.lin = {Att(8, 8, 3, 4, 5, 0), 0, 0, 0, 3, 4};
      r.txt = MakeText(0, 6, u"d");
      r.txt.no = 2;
      break;
    }
    case kEntBlk: Put(d, kEntBlk, d.EntBlk, d.EntBlkN) = {kA, 1, 2, u"B"}; break;
    case kEntSld2: Put(d, kEntSld2, d.EntSld2, d.EntSld2N) = {kA, 255, 0, 0, 1, 1}; break;
    case kEntSld3:
      Put(d, kEntSld3, d.EntSld3, d.EntSld3N) = {kA, 255, 0, 0, 1, 0, 0, 1};
      break;
    case kEntSld4:
      Put(d, kEntSld4, d.EntSld4, d.EntSld4N) = {kA, 255, 0, 0, 1, 0, 1, 1, 0, 1};
      break;
    case kEntSldC:
      Put(d, kEntSldC, d.EntSldC, d.EntSldCN) = {kA, 255, 1, 2, 3, 0.5, 0.25, 0, 1, 100};
      break;
    case kEntSldE:
      Put(d, kEntSldE, d.EntSldE, d.EntSldEN) = {kA, 255, 1, 2, 3, 0.5, 0.25, 0, 1, 0};
      break;
    case kEntSldO:
      Put(d, kEntSldO, d.EntSldO, d.EntSldON) = {kA, 255, 1, 2, 3, 0.5, 0.25, 0, 1, 1.5};
      break;
    case kEntSldG:
      Put(d, kEntSldG, d.EntSldG, d.EntSldGN) = {kA, 255, 1, 2, 3, 0.5, 0.25, 0, 1, 1.5};
      break;
    default: break;
  }
}

// A fresh model in the writing state, widths written back, the host at layer group 0, layer 0.
void Fresh(TJGdata& d) {
  d.WidF = true;
  d.CurFont = u"CurF";
  d.S_Init();
}

Lines EmitAll(TJGdata& d, int32_t a1 = -1, int32_t a2 = -1, int32_t a3 = -1, int32_t a4 = -1,
              int32_t a5 = -1, int32_t a6 = -1, int32_t a7 = -1, int32_t a8 = 0) {
  d.S_EntAll(a1, a2, a3, a4, a5, a6, a7, a8);
  return Buffer(d);
}

class EscapeProbe {
 public:
  explicit EscapeProbe(std::function<bool(int)> down) : down_(std::move(down)) {
    platform::SetSeamForTests(&platform::Seams::escapeDown, [this] { return down_(++calls_); });
  }
  ~EscapeProbe() { platform::SetSeamForTests(&platform::Seams::escapeDown, nullptr); }
  EscapeProbe(const EscapeProbe&) = delete;
  EscapeProbe& operator=(const EscapeProbe&) = delete;
  int calls() const { return calls_; }

 private:
  std::function<bool(int)> down_;
  int calls_ = 0;
};

}  // namespace

TEST(EntAll, EachKindSendsItsCommandsInOrder) {
  const std::u16string q = u"\"";
  struct Case {
    int32_t kind;
    Lines want;
  };
  const std::vector<Case> cases = {
      {kEntLine, {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"z1", u"1 2 3 4"}},
      {kEntCirc, {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"z1", u"ci 1 2 3"}},
      {kEntArc, {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"z1", u"ci 1 2 3 0.5 1.5 2 0.25"}},
      {kEntText,
       {u"lg1", u"ly2", u"cn0 2.5 3.5 0.5 6", u"cc4", u"cn" + q + u"$F", u"z1",
        u"cr 1 2 0 1 " + q + u"abc"}},
      {kEntPnt, {u"lg1", u"ly2", u"pn7", u"lw5", u"z1", u"pt 1 2"}},
      {kEntMark, {u"lg1", u"ly2", u"pn7", u"lw5", u"z1", u"pt 1 2 1.5 30 3"}},
      {kEntDim,
       {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"cn0 2.5 3.5 0.5 6", u"cc4", u"cn" + q + u"$F",
        u"z1", u"msg", u"0 0 3 4", u"cs 1 2 0 1 " + q + u"d"}},
      {kEntBlk, {}},
      {kEntSld2, {u"lg1", u"ly2", u"lc3", u"lw5", u"z1", u"sl 0 0 1 1"}},
      {kEntSld3, {u"lg1", u"ly2", u"lc3", u"z1", u"sl 0 0 1 0 0 1"}},
      {kEntSld4, {u"lg1", u"ly2", u"lc3", u"z1", u"sl 0 0 1 0 1 1 0 1"}},
      {kEntSldC, {u"lg1", u"ly2", u"lc3", u"z1", u"sc 1 2 3 0.5 0.25 0 1 100"}},
      {kEntSldE, {u"lg1", u"ly2", u"lc3", u"lw5", u"z1", u"se 1 2 3 0.5 0.25 0 1 0"}},
      {kEntSldO, {u"lg1", u"ly2", u"lc3", u"z1", u"so 1 2 3 0.5 0.25 0 1 1.5"}},
      {kEntSldG, {u"lg1", u"ly2", u"lc3", u"z1", u"sg 1 2 3 0.5 0.25 0 1 1.5"}},
  };
  for (const Case& c : cases) {
    TJGdata d;
    Fresh(d);
    AddOfKind(d, c.kind);
    Lines want = c.want;
    // The host's layer group and layer come last: "lg0" and "ly0" after any entity (the
    // flags are still up after a block).
    want.push_back(u"lg0");
    want.push_back(u"ly0");
    EXPECT_EQ(EmitAll(d), want) << "kind " << c.kind;
  }
}

TEST(EntAll, WorkedExampleAndUnchangedAttributesNotRepeated) {
  TJGdata d;
  d.CurLay = 1;
  d.S_Init();
  const TJwwEntAttr a = Att(0, 1, 2, 1, 0, 0);
  AddCircle(d, a, 100, 50, 20);
  Put(d, kEntArc, d.EntArc, d.EntArcN) = {a, 0, 0, 10, 0.5, 1.5, 1, 0};
  d.SendMem(u"hd");
  EXPECT_EQ(EmitAll(d), (Lines{u"hd", u"lg0", u"ly1", u"lc2", u"lt1", u"ci 100 50 20",
                               u"ci 0 0 10 0.5 1.5 1 0"}));
  // Zusun puts "bz" before the first entity; an empty drawing sends only the host's layer.
  TJGdata e;
  e.Zusun = true;
  e.CurLGrp = 10;
  e.S_Init();
  EXPECT_EQ(EmitAll(e), (Lines{u"bz", u"lgA", u"ly0"}));
}

TEST(EntAll, OwnSolidColourAndBlocksAndUnknownKinds) {
  TJGdata d;
  Fresh(d);
  AddOfKind(d, kEntSld2);
  d.EntSld2[0].att.Col = 10;  // colour 10: the solid's own RGB value
  AddOfKind(d, kEntBlk);
  Acc::AddEntNo(d, 0, 0);
  Acc::AddEntNo(d, 16, 0);
  Acc::AddEntNo(d, kEntCirc, 5);  // names no circle: skipped, not read
  AddOfKind(d, kEntSld3);         // colour 3 again after the solid colour
  EXPECT_EQ(EmitAll(d), (Lines{u"lg1", u"ly2", u"lc10 255", u"lw5", u"z1", u"sl 0 0 1 1", u"lc3",
                               u"z1", u"sl 0 0 1 0 0 1", u"lg0", u"ly0"}));
}

TEST(EntAll, Overrides) {
  struct Case {
    const char* what;
    int32_t kind;
    std::vector<int32_t> args;  // a1 … a8
    Lines want;
  };
  const std::u16string q = u"\"";
  const std::vector<Case> cases = {
      {"a1 16 keeps", kEntCirc, {16, -1, -1, -1, -1, -1, -1, 0},
       {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"z1", u"ci 1 2 3"}},
      {"a1 -5 keeps", kEntCirc, {-5, -1, -1, -1, -1, -1, -1, 0},
       {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"z1", u"ci 1 2 3"}},
      {"a1 0 and a2 15 force", kEntCirc, {0, 15, -1, -1, -1, -1, -1, 0},
       {u"lg0", u"lyF", u"lc3", u"lt4", u"lw5", u"z1", u"ci 1 2 3"}},
      {"a3..a5 on a line", kEntLine, {-1, -1, 11, 12, 13, -1, -1, 0},
       {u"lg1", u"ly2", u"lc11", u"lt12", u"lw13", u"z1", u"1 2 3 4"}},
      {"a3 10 on a line", kEntLine, {-1, -1, 10, -1, -1, -1, -1, 77},
       {u"lg1", u"ly2", u"lc10", u"lt4", u"lw5", u"z1", u"1 2 3 4"}},
      {"a3 10 on a point", kEntPnt, {-1, -1, 10, -1, -1, -1, -1, 77},
       {u"lg1", u"ly2", u"pn10", u"lw5", u"z1", u"pt 1 2"}},
      {"a3 10 on a mark", kEntMark, {-1, -1, 10, -1, 6, -1, -1, 77},
       {u"lg1", u"ly2", u"pn10", u"lw6", u"z1", u"pt 1 2 1.5 30 3"}},
      {"a3 10 on a solid", kEntSld2, {-1, -1, 10, -1, -1, -1, -1, 77},
       {u"lg1", u"ly2", u"lc10 77", u"lw5", u"z1", u"sl 0 0 1 1"}},
      {"a3 10 on an ring solid", kEntSldO, {-1, -1, 10, -1, -1, -1, -1, 0x123456},
       {u"lg1", u"ly2", u"lc10 1193046", u"z1", u"so 1 2 3 0.5 0.25 0 1 1.5"}},
      {"a3 2 on a solid", kEntSld4, {-1, -1, 2, -1, -1, -1, -1, 77},
       {u"lg1", u"ly2", u"lc2", u"z1", u"sl 0 0 1 0 1 1 0 1"}},
      {"a3 and a4 leave a text alone, a6 and a7 not", kEntText, {-1, -1, 9, 9, 9, 3, 6, 0},
       {u"lg1", u"ly2", u"cn0 2.5 3.5 0.5 3", u"cc6", u"cn" + q + u"$F", u"z1",
        u"cr 1 2 0 1 " + q + u"abc"}},
      {"a7 out of range", kEntText, {-1, -1, -1, -1, -1, -1, 9, 0},
       {u"lg1", u"ly2", u"cn0 2.5 3.5 0.5 6", u"cc0", u"cn" + q + u"$F", u"z1",
        u"cr 1 2 0 1 " + q + u"abc"}},
      {"all on a dimension", kEntDim, {3, 4, 10, 12, 13, 5, 7, 77},
       {u"lg3", u"ly4", u"lc10", u"lt12", u"lw13", u"cn0 2.5 3.5 0.5 5", u"cc7",
        u"cn" + q + u"$F", u"z1", u"msg", u"0 0 3 4", u"cs 1 2 0 1 " + q + u"d"}},
  };
  for (const Case& c : cases) {
    TJGdata d;
    Fresh(d);
    d.CurLGrp = 1;
    d.CurLay = 2;
    AddOfKind(d, c.kind);
    const auto& a = c.args;
    Lines got = EmitAll(d, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    // The closing layer lines appear only where a forced layer differs from the host's.
    Lines want = c.want;
    if (a[0] >= 0 && a[0] <= 15 && a[0] != 1) {
      want.push_back(u"lg1");
      want.push_back(u"ly2");
    } else if (a[1] >= 0 && a[1] <= 15 && a[1] != 2) {
      want.push_back(u"ly2");
    }
    EXPECT_EQ(got, want) << c.what;
  }

  // A styled text with a forced colour goes out in the explicit style with its own size.
  TJGdata d;
  Fresh(d);
  Put(d, kEntText, d.EntText, d.EntTextN) = MakeText(5, 6, u"s");
  Put(d, kEntText, d.EntText, d.EntTextN) = MakeText(5, 6, u"t");
  Lines got = EmitAll(d, -1, -1, -1, -1, -1, 3, -1, 0);
  EXPECT_EQ(got[2], u"cn0 2.5 3.5 0.5 3");
  EXPECT_EQ(std::count(got.begin(), got.end(), u"cn5"), 0);
  d.StopJwwGaibu();
  Fresh(d);
  got = EmitAll(d);
  EXPECT_EQ(got[2], u"cn5");
}

// Attribute bits of an entity the writer refuses would be read by the host as bits of the next
// entity, so they are taken back; the state lines stay.
TEST(EntAll, BitsOfRefusedEntitiesAreTakenBack) {
  const TJwwEntAttr z3 = Att(0, 0, 5, 1, 0, 4);
  {
    TJGdata d;
    Fresh(d);
    AddLine(d, z3, 0, 1, 1, 1, 1);
    AddCircle(d, Att(0, 0, 5, 1, 0, 0), 0, 0, 2);
    EXPECT_EQ(EmitAll(d), (Lines{u"lg0", u"ly0", u"lc5", u"lt1", u"lw0", u"ci 0 0 2"}));
  }
  // Every kind that can refuse, each followed by a circle without bits: no bit line at all.
  struct Case {
    const char* what;
    std::function<void(TJGdata&)> add;
  };
  const TJwwEntAttr bits = Att(0, 0, 1, 1, 0, 1 | 2 | 4 | 16);
  const std::vector<Case> cases = {
      {"circle r 0", [&](TJGdata& d) { AddCircle(d, bits, 0, 0, 0); }},
      {"arc h 0",
       [&](TJGdata& d) { Put(d, kEntArc, d.EntArc, d.EntArcN) = {bits, 0, 0, 1, 0, 1, 0, 0}; }},
      {"blank text",
       [&](TJGdata& d) {
         TJwwEntText t = MakeText(1, 1, u" \u3000 ");
         t.att = bits;
         Put(d, kEntText, d.EntText, d.EntTextN) = t;
       }},
      {"dimension without direction",
       [&](TJGdata& d) {
         TJwwEntDim& r = Put(d, kEntDim, d.EntDim, d.EntDimN);
         r.att = bits;
         r.lin = {bits, 0, 0, 0, 1, 0};
         r.txt = MakeText(1, 1, u"d");
         r.txt.x2 = r.txt.y2 = 0;
       }},
      {"solid2 one point",
       [&](TJGdata& d) { Put(d, kEntSld2, d.EntSld2, d.EntSld2N) = {bits, 0, 1, 1, 1, 1}; }},
      {"solid3 two points",
       [&](TJGdata& d) {
         Put(d, kEntSld3, d.EntSld3, d.EntSld3N) = {bits, 0, 0, 0, 1, 0, 0, 0};
       }},
      {"solid4 P1 = P3",
       [&](TJGdata& d) {
         Put(d, kEntSld4, d.EntSld4, d.EntSld4N) = {bits, 0, 0, 0, 1, 0, 0, 0, 0, 1};
       }},
      {"sc bad code",
       [&](TJGdata& d) {
         Put(d, kEntSldC, d.EntSldC, d.EntSldCN) = {bits, 0, 0, 0, 1, 1, 0, 0, 1, 3};
       }},
      {"se bad code",
       [&](TJGdata& d) {
         Put(d, kEntSldE, d.EntSldE, d.EntSldEN) = {bits, 0, 0, 0, 1, 1, 0, 0, 1, 5};
       }},
      {"so inner too big",
       [&](TJGdata& d) {
         Put(d, kEntSldO, d.EntSldO, d.EntSldON) = {bits, 0, 0, 0, 1, 1, 0, 0, 1, 1};
       }},
      {"sg inner zero",
       [&](TJGdata& d) {
         Put(d, kEntSldG, d.EntSldG, d.EntSldGN) = {bits, 0, 0, 0, 1, 1, 0, 0, 1, 0};
       }},
  };
  for (const Case& c : cases) {
    TJGdata d;
    Fresh(d);
    c.add(d);
    AddCircle(d, Att(0, 0, 1, 1, 0, 0), 0, 0, 2);
    const Lines got = EmitAll(d);
    for (const std::u16string& l : got) EXPECT_NE(l[0], u'z') << c.what;
    EXPECT_EQ(got.back(), u"ci 0 0 2") << c.what;
  }
  // Across a block boundary of the buffer: the length follows the count back.
  TJGdata d;
  Fresh(d);
  for (int i = 0; i < 994; ++i) d.SendMem(u"x");
  AddLine(d, bits, 0, 0, 0, 0, 0);
  AddCircle(d, Att(0, 0, 1, 1, 0, 0), 0, 0, 2);
  const Lines got = EmitAll(d);
  ASSERT_EQ(got.size(), 994u + 5u + 1u);  // x…, lg0 ly0 lc1 lt1 lw0, circle
  EXPECT_EQ(got.back(), u"ci 0 0 2");
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  // Points and marks always write, so their bits always stay.
  TJGdata p;
  Fresh(p);
  Put(p, kEntPnt, p.EntPnt, p.EntPntN) = {bits, 0, 0};
  const Lines pl = EmitAll(p);
  EXPECT_EQ(std::count(pl.begin(), pl.end(), u"z5"), 1);
}

TEST(EntAll, EscapeDropsEverything) {
  auto drawing = [](TJGdata& d, int n) {
    d.CurLGrp = 2;
    d.CurLay = 3;
    d.S_Init();
    for (int i = 0; i < n; ++i) AddCircle(d, Att(i % 2, 0, 1, 1, 0, 0), i, 0, 1);
    d.SendMem(u"hd");
  };
  {
    // Held from the start: not even "hd" survives, only the host's layer group and layer.
    EscapeProbe esc([](int) { return true; });
    TJGdata d;
    drawing(d, 250);
    EXPECT_EQ(EmitAll(d), (Lines{u"lg2", u"ly3"}));
    EXPECT_EQ(esc.calls(), 1);
  }
  {
    // Held from entity 150 on: seen at the test before entity 200.
    EscapeProbe esc([](int call) { return call >= 3; });
    TJGdata d;
    drawing(d, 250);
    EXPECT_EQ(EmitAll(d), (Lines{u"lg2", u"ly3"}));  // the last group sent was 1
    EXPECT_EQ(esc.calls(), 3);
  }
  {
    // Never pressed: one test before entity 0, 100 and 200; none for an empty drawing.
    EscapeProbe esc([](int) { return false; });
    TJGdata d;
    drawing(d, 250);
    const Lines got = EmitAll(d);
    EXPECT_EQ(got.front(), u"hd");
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::u16string& l) { return l.rfind(u"ci ", 0) == 0; }),
              250);
    EXPECT_EQ(esc.calls(), 3);
    TJGdata e;
    drawing(e, 0);
    EmitAll(e);
    EXPECT_EQ(esc.calls(), 3);
  }
}

namespace {

// Curves 1 and 3 with free lines, a negative curve number and a circle among them.
void CurveDrawing(TJGdata& d) {
  Fresh(d);
  const TJwwEntAttr a = Att(0, 0, 1, 1, 0, 0);
  AddLine(d, a, 1, 0, 0, 1, 0);
  AddLine(d, a, 1, 1, 0, 1, 1);
  AddCircle(d, a, 0, 0, 5);
  AddLine(d, a, 0, 9, 9, 8, 8);
  AddLine(d, Att(0, 0, 4, 1, 0, 2), 1, 1, 1, 0, 1);  // other colour and a bit, inside the run
  AddLine(d, a, 3, 5, 5, 6, 6);                        // curve 3 has a single line
  AddLine(d, a, -2, 7, 7, 6, 6);
}

}  // namespace

TEST(EntAllp, RegroupsRunsAfterEverythingElse) {
  TJGdata d;
  CurveDrawing(d);
  d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(Buffer(d), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"lw0", u"ci 0 0 5", u"9 9 8 8",
                              u"7 7 6 6", u"pl", u"0 0 1 0", u"1 0 1 1", u"lc4", u"z2",
                              u"1 1 0 1", u"#", u"lc1", u"pl", u"5 5 6 6", u"#"}));

  // The plain walk writes the same lines in index order, without any run brackets.
  TJGdata e;
  CurveDrawing(e);
  EXPECT_EQ(EmitAll(e), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"lw0", u"0 0 1 0", u"1 0 1 1",
                               u"ci 0 0 5", u"9 9 8 8", u"lc4", u"z2", u"1 1 0 1", u"lc1",
                               u"5 5 6 6", u"7 7 6 6"}));
}

TEST(EntAllp, EscapeOncePerCurveNumber) {
  {
    EscapeProbe esc([](int) { return false; });
    TJGdata d;
    CurveDrawing(d);
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(esc.calls(), 1 + 3);  // entity 0, then curves 1, 2 and 3
  }
  {
    // Pressed while the runs are written: everything goes.
    EscapeProbe esc([](int call) { return call == 3; });
    TJGdata d;
    CurveDrawing(d);
    d.CurLGrp = 1;
    d.SendMem(u"hd");
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(Buffer(d), (Lines{u"lg1", u"ly0"}));
  }
  {
    // A degenerate line inside a run loses its bits but not the run.
    TJGdata d;
    Fresh(d);
    const TJwwEntAttr a = Att(0, 0, 1, 1, 0, 0);
    AddLine(d, Att(0, 0, 1, 1, 0, 1), 1, 2, 2, 2, 2);
    AddLine(d, a, 1, 0, 0, 1, 0);
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(Buffer(d), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"lw0", u"pl", u"0 0 1 0", u"#"}));
  }
}

namespace {

// A random drawing with many runs among other entities, changing attributes and overrides.
// ordered: curve numbers grow with the index, as the reader makes them; otherwise they are
// scattered over the index (dense or sparse numbers).
void RandomRunDrawing(TJGdata& d, uint32_t seed, int n, int ordering) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Fresh(d);
  d.Zusun = pick(0, 1) == 1;
  d.CurLGrp = pick(0, 15);
  int32_t crv = 0;
  int runLeft = 0;
  for (int i = 0; i < n; ++i) {
    const TJwwEntAttr a = Att(pick(0, 2), pick(0, 2), pick(1, 3), pick(1, 2), pick(0, 1),
                              pick(0, 9) == 0 ? pick(0, 31) : 0);
    const double x = pick(0, 50);
    const double len = pick(0, 20) == 0 ? 0.0 : 1.0;  // now and then a zero-length line
    if (runLeft > 0) {
      AddLine(d, a, crv, x, 0, x + len, 0);
      --runLeft;
      continue;
    }
    switch (pick(0, 5)) {
      case 0:
        crv += pick(1, 3);  // some curve numbers stay without lines
        runLeft = pick(0, 6);
        AddLine(d, a, crv, x, 0, x + len, 1);
        break;
      case 1: AddLine(d, a, pick(-1, 0), x, 1, x + len, 1); break;
      case 2: AddCircle(d, a, x, 0, pick(0, 2)); break;
      case 3: AddOfKind(d, kEntSld2); break;
      case 4: AddOfKind(d, kEntText); break;
      default: AddOfKind(d, kEntDim); break;
    }
  }
  if (ordering == 0) return;
  // Scatter the curve numbers: dense (a permutation of the numbers used) or sparse (large).
  for (int32_t i = 0; i < d.EntLineN; ++i) {
    TJwwEntLine& l = d.EntLine[static_cast<std::size_t>(i)];
    if (l.CrvNo <= 0) continue;
    l.CrvNo = ordering == 1 ? pick(1, crv) : pick(1, 300) * 50;
  }
}

}  // namespace

namespace {

// The index in the order the regrouping writes it: every entity but the lines of a run, in index
// order, then the lines of each curve number, ascending, each curve's in index order.
std::vector<TJwwEntNo> RegroupedOrder(const TJGdata& d) {
  const auto curve = [&d](const TJwwEntNo& e) {
    return e.yn == kEntLine ? d.EntLine[static_cast<std::size_t>(e.no)].CrvNo : 0;
  };
  std::vector<TJwwEntNo> order(d.EntNo.begin(), d.EntNo.begin() + d.EntN);
  std::stable_sort(order.begin(), order.end(), [&](const TJwwEntNo& a, const TJwwEntNo& b) {
    return std::max(curve(a), 0) < std::max(curve(b), 0);
  });
  return order;
}

// The text S_Line writes for a line, none where it refuses the line.
Lines LineText(const TJwwEntLine& l) {
  TJGdata scratch;
  scratch.S_Line(l.x1, l.y1, l.x2, l.y2);
  return Buffer(scratch);
}

bool IsGeometry(const std::u16string& line) {
  return !line.empty() && (line[0] == u'-' || (line[0] >= u'0' && line[0] <= u'9'));
}

}  // namespace

// The regrouping writes what the plain walk writes for the index in the regrouped order, with
// each curve number's lines between "pl" and "#": "pl" after the state lines of its first line
// (only that line's attribute bits between them and its geometry), "#" after its last, nothing
// else in between but the state lines and bits of its own lines.
TEST(EntAllp, IsThePlainWalkOfTheRegroupedIndexWithRunsBracketed) {
  const std::vector<std::vector<int32_t>> argSets = {
      {-1, -1, -1, -1, -1, -1, -1, 0}, {3, -1, 10, 2, 1, 4, 5, 99}, {-1, 7, 2, -1, -1, -1, -1, 0}};
  for (int ordering = 0; ordering < 3; ++ordering) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE("ordering " + std::to_string(ordering) + " seed " + std::to_string(seed));
      const int n = seed == 1 && ordering == 0 ? 20000 : 3000;
      const auto& a = argSets[seed - 1];
      TJGdata d;
      TJGdata plain;
      RandomRunDrawing(d, seed, n, ordering);
      RandomRunDrawing(plain, seed, n, ordering);
      const std::vector<TJwwEntNo> order = RegroupedOrder(plain);
      std::copy(order.begin(), order.end(), plain.EntNo.begin());
      d.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      plain.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);

      const Lines got = Buffer(d);
      Lines unbracketed;
      std::copy_if(got.begin(), got.end(), std::back_inserter(unbracketed),
                   [](const std::u16string& l) { return l != u"pl" && l != u"#"; });
      ASSERT_EQ(unbracketed, Buffer(plain));

      // The geometry of each curve number's lines, ascending, as the brackets must hold it.
      std::vector<Lines> runs;
      std::vector<bool> firstWritten;  // whether the run's first line is written at all
      int32_t last = 0;
      for (const TJwwEntNo& e : order) {
        if (e.yn != kEntLine) continue;
        const TJwwEntLine& l = d.EntLine[static_cast<std::size_t>(e.no)];
        if (l.CrvNo <= 0) continue;
        if (l.CrvNo != last) {
          runs.emplace_back();
          firstWritten.push_back(!LineText(l).empty());
        }
        last = l.CrvNo;
        for (const std::u16string& t : LineText(l)) runs.back().push_back(t);
      }
      std::vector<Lines> bracketed;
      bool open = false, firstGeometry = false;
      for (const std::u16string& l : got) {
        if (l == u"pl") {
          ASSERT_FALSE(open) << "a run opened inside a run";
          open = firstGeometry = true;
          bracketed.emplace_back();
        } else if (l == u"#") {
          ASSERT_TRUE(open) << "a run closed that was not open";
          open = false;
        } else if (IsGeometry(l)) {
          ASSERT_TRUE(open || bracketed.empty()) << "an entity after the runs began, outside them";
          if (open) bracketed.back().push_back(l);
          firstGeometry = false;
        } else if (open && firstGeometry && bracketed.size() <= firstWritten.size() &&
                   firstWritten[bracketed.size() - 1]) {
          ASSERT_EQ(l[0], u'z') << "a state line between \"pl\" and its first line";
        }
      }
      EXPECT_FALSE(open);
      EXPECT_EQ(bracketed, runs);
      EXPECT_GT(runs.size(), 100u);
    }
  }
}

namespace {

// A drawing of every kind with attribute changes, large enough for many blocks of the worker.
std::u16string ManyEntities(int n) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> d(-5000.0, 5000.0);
  std::string t = "hs 1 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n";
  const auto num = [&] { return " " + std::to_string(d(rng)); };
  for (int i = 0; i < n; ++i) {
    if (i % 37 == 0) t += "lg" + std::to_string(i % 3) + "\r\nly" + std::to_string(i % 16) + "\r\n";
    if (i % 7 == 0) t += "lc" + std::to_string(1 + i % 9) + "\r\n";
    if (i % 53 == 0) t += "z2\r\n";
    switch (i % 9) {
      case 0: t += "ci" + num() + num() + num(); break;
      case 1: t += "ci" + num() + num() + num() + " 0.5 2.25 0.6 0"; break;
      case 2:  // now and then a text too long to be handed over: the walk writes that line
        t += "ch" + num() + num() + " 1 0 \"\xE9\x83\xA8\xE5\xB1\x8B " + std::to_string(i) +
             (i % 27 == 2 ? std::string(60, 'x') : "");
        break;
      case 3: t += "pt" + num() + num() + " 2 0 3"; break;
      case 4: t += "sl" + num() + num() + num() + num() + num() + num(); break;
      case 5:  // a dimension, every other one with a blank text (its measured length)
        t += "msg\r\n" + num().substr(1) + num() + num() + num() + "\r\ncs 1 2 1 0 \"" +
             (i % 2 == 0 ? "12.5" : " ");
        break;
      case 6: t += "ci" + num() + num() + " 0"; break;  // refused, with its attribute bits
      default: t += num().substr(1) + num() + num() + num(); break;
    }
    t += "\r\n";
  }
  return testutil::U16(t);
}

}  // namespace

TEST(EntAll, WorkersWriteTheSameLines) {
  // The same drawing written with its lines of numbers formatted on the walk's thread and by
  // one, two and three workers (with the walk making a share of the blocks, and without):
  // line for line the same buffer. The Escape probe, polled during the walk, sees whether the
  // lines really went to the workers.
  TJGdata d;
  d.ParseTempText(ManyEntities(12000));
  ASSERT_GT(d.EntN, 10000);
  bool handedOver = false;
  platform::SetSeamForTests(&platform::Seams::escapeDown, [&] {
    handedOver = handedOver || engines::Walking(d);
    return false;
  });
  const auto walk = [&](int32_t workerFrom, int32_t workers, bool helps) {
    engines::WalkOnWorkers(d, workerFrom, workers, helps);
    handedOver = false;
    d.StopJwwGaibu();
    d.S_Init();
    d.SendMem(u"hd");
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_FALSE(engines::Walking(d));  // detached again after the walk
    return Lines(d.t_Mem.begin(), d.t_Mem.begin() + d.t_MemN);
  };
  const Lines alone = walk(INT32_MAX, 0, true);
  EXPECT_FALSE(handedOver);
  EXPECT_GT(alone.size(), 12000u);
  for (const bool helps : {true, false}) {
    for (const int32_t workers : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << workers << " workers, the walk helps " << helps);
      const Lines lines = walk(1, workers, helps);
      EXPECT_TRUE(handedOver);
      ASSERT_EQ(lines.size(), alone.size());
      EXPECT_EQ(lines, alone);
    }
  }
  platform::SetSeamForTests(&platform::Seams::escapeDown, nullptr);
}

TEST(EntAll, EscapeWithTheWorkerLeavesNothing) {
  TJGdata d;
  d.ParseTempText(ManyEntities(12000));
  engines::WalkOnWorkers(d, 1, 3);
  int polls = 0;
  // Pressed at entity 5000.
  platform::SetSeamForTests(&platform::Seams::escapeDown, [&polls] { return ++polls > 50; });
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  platform::SetSeamForTests(&platform::Seams::escapeDown, nullptr);
  // Only the closing layer group and layer lines, as without the worker.
  EXPECT_LE(d.t_MemN, 2);
  for (int32_t i = 0; i < d.t_MemN; ++i) EXPECT_NE(d.t_Mem[static_cast<std::size_t>(i)], u"");
  // Nothing of the stopped walk is left behind: the next one writes every line.
  d.StopJwwGaibu();
  d.S_Init();
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_GT(d.t_MemN, 12000);
  for (int32_t i = 0; i < d.t_MemN; ++i) ASSERT_NE(d.t_Mem[static_cast<std::size_t>(i)], u"") << i;
}
