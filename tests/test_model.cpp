// The drawing model: defaults, the growth rule and the entity index.
#include <gtest/gtest.h>

#include "exchange/JwwGaibu.h"
#include "tests/engines.h"
#include "tests/testutil.h"

// Checks what a new TJGdata holds, how GrowAppend sizes an array, in what order the entity index
// records arrivals, and what DataFree and DataInit reset. The struct reaches the model's inner
// state through TJGdataTestAccess, whose W(d) gives a view onto the model's own fields. Its
// Defaults check serves both the first and the last test, so a re-initialised model is held to the
// same values as a new one.
struct Access {
  using In = TJGdataTestAccess;
  static void AddEntNo(TJGdata& d, int32_t yn, int32_t no) { In::AddEntNo(d, yn, no); }
  static void GetCurAttr(TJGdata& d, TJwwEntAttr& a) { In::GetCurAttr(d, a); }
  static void SetAttrState(TJGdata& d, int32_t ipno, int32_t attr) {
    // The view itself is const, yet assigning to its members changes d: they refer to the model's
    // fields, and GetCurAttr later reads the values back.
    const auto w = In::W(d);
    w.IPNo = ipno;
    w.Attr = attr;
  }
  static std::u16string Font(const TJGdata& d) { return In::W(d).Font; }
  static bool AllFlags(const TJGdata& d) {
    const auto w = In::W(d);
    return w.FlgLGrp && w.FlgLay && w.FlgCol && w.FlgLtp && w.FlgWid && w.FlgMjs &&
           w.FlgMbs && w.FlgFont && w.FlgPCol && w.FlgSCol;
  }
  static void Defaults(const TJGdata& d) {
    const auto w = In::W(d);
    EXPECT_EQ(w.IPNo, 0);
    EXPECT_EQ(w.LGrp, 0);
    EXPECT_EQ(w.Lay, 0);
    EXPECT_EQ(w.Col, 1);
    EXPECT_EQ(w.Ltp, 1);
    EXPECT_EQ(w.Wid, 0);
    EXPECT_EQ(w.Mjs, 1);
    EXPECT_EQ(w.MjsW, 2.0);
    EXPECT_EQ(w.MjsH, 2.0);
    EXPECT_EQ(w.MjsD, 0.0);
    EXPECT_EQ(w.MjsC, 1);
    EXPECT_EQ(w.Mbs, 0);
    EXPECT_EQ(w.Attr, 0);
    EXPECT_EQ(w.CrvNo, 0);
    EXPECT_FALSE(w.CrvFl);
    EXPECT_FALSE(w.DimFl);
    EXPECT_EQ(w.PtCol, 1);
    EXPECT_EQ(w.SlCol, 0);
  }
};

namespace {

TEST(Model, Defaults) {
  TJGdata d;
  EXPECT_FALSE(d.MojiCode);
  EXPECT_EQ(d.Jikukaku, 0.0);
  EXPECT_TRUE(d.ZumenFile.empty());
  for (double s : d.LGrpScale) EXPECT_EQ(s, 1.0);
  EXPECT_EQ(d.ZumenXsize, 1189.0);
  EXPECT_EQ(d.ZumenYsize, 841.0);
  // Slots 1 to 10 are checked; the loop leaves slot 0 out.
  for (int s = 1; s <= 10; ++s) {
    const auto& m = d.Mojisyu[static_cast<size_t>(s)];
    EXPECT_EQ(m.mw, 3.0);
    EXPECT_EQ(m.mh, 3.0);
    EXPECT_EQ(m.md, 0.0);
    EXPECT_EQ(m.mc, 2);
  }
  for (int32_t v : d.RGB) EXPECT_EQ(v, 0);
  EXPECT_FALSE(d.Zusun);
  EXPECT_EQ(d.CurLGrp, 0);
  EXPECT_EQ(d.CurLay, 0);
  EXPECT_EQ(d.CurCol, 1);
  EXPECT_EQ(d.CurLtp, 1);
  EXPECT_EQ(d.CurWid, 0);
  EXPECT_EQ(d.CurMjs, 1);
  EXPECT_EQ(d.CurMjsW, 2.0);
  EXPECT_EQ(d.CurMjsH, 2.0);
  EXPECT_EQ(d.CurMjsD, 0.0);
  EXPECT_EQ(d.CurMjsC, 1);
  EXPECT_TRUE(d.CurFont.empty());
  EXPECT_EQ(d.LGrpStat.size(), 16u);
  EXPECT_EQ(d.LGrpName.size(), 16u);
  EXPECT_EQ(d.LayStat.size(), 256u);
  EXPECT_EQ(d.LayName.size(), 256u);
  // The size is asserted first because the loop below would pass on an empty list.
  ASSERT_EQ(d.IPoints.size(), 100u);
  for (const auto& p : d.IPoints) {
    EXPECT_FALSE(p.flg);
    EXPECT_EQ(p.sta, 0);
  }
  EXPECT_EQ(d.IPointN, 0);
  EXPECT_FALSE(d.WidF);
  EXPECT_EQ(d.EntN, 0);
  EXPECT_TRUE(d.EntNo.empty());
  EXPECT_EQ(d.EntCircN + d.EntLineN + d.EntArcN + d.EntTextN + d.EntDimN, 0);
  EXPECT_TRUE(d.EntCirc.empty());
  EXPECT_EQ(d.t_MemN, 0);
  EXPECT_TRUE(d.t_Mem.empty());
  EXPECT_EQ(d.EntSunLine.att.Col, 1);
  EXPECT_EQ(d.EntSunLine.att.Ltp, 1);
  EXPECT_EQ(d.EntSunLine.x2, 1.0);
  EXPECT_EQ(d.EntSunLine.y2, 0.0);
  EXPECT_TRUE(Access::AllFlags(d));
  EXPECT_EQ(Access::Font(d), testutil::U16("<ＭＳ ゴシック>"));
  Access::Defaults(d);
}

TEST(Model, GrowthRuleInBlocksOfThousand) {
  std::vector<int> v;
  int32_t n = 0;
  // Pairs of total appends and expected size: append 1000 still fits the first block, 1001 adds a
  // second. Counts must ascend, as n carries over between steps.
  const std::pair<int, size_t> steps[] = {{1, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000},
                                          {2001, 3000}};
  for (const auto& [count, length] : steps) {
    while (n < count) {
      // GrowAppend raises n itself, which ends the loop, so the slot at index 0 receives 1. The
      // reference is used before the next append, since growth may move the elements.
      int& slot = GrowAppend(v, n);
      slot = n;
    }
    EXPECT_EQ(v.size(), length) << "after " << count << " appends";
  }
  // Values written before the growth at 1001 and 2001 must have survived it.
  for (int i = 0; i < n; ++i) ASSERT_EQ(v[static_cast<size_t>(i)], i + 1);
  EXPECT_EQ(v[static_cast<size_t>(n)], 0);  // spare records stay zero
}

TEST(Model, EntityIndexKeepsArrivalOrder) {
  TJGdata d;
  int32_t circles = 0;
  int32_t lines = 0;
  // Circles arrive at k = 0, 2, 4 and lines at 1, 3, each kind with its own numbering, so k = 3
  // gives {1, 1}.
  for (int k = 0; k < 5; ++k) {
    if (k % 2 == 0) {
      TJGdataTestAccess::AddEntNo(d, kEntCirc, circles++);
    } else {
      TJGdataTestAccess::AddEntNo(d, kEntLine, lines++);
    }
  }
  ASSERT_EQ(d.EntN, 5);
  EXPECT_EQ(d.EntNo.size(), 1000u);
  const std::pair<int32_t, int32_t> expected[] = {{2, 0}, {1, 0}, {2, 1}, {1, 1}, {2, 2}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d.EntNo[i].yn, expected[i].first);
    EXPECT_EQ(d.EntNo[i].no, expected[i].second);
  }
}

TEST(Model, AttributesAndReinitialisation) {
  TJGdata d;
  // Both values differ from the default 0, so finding them in a proves they came from the current
  // state.
  Access::SetAttrState(d, 12, 4);
  TJwwEntAttr a;
  TJGdataTestAccess::GetCurAttr(d, a);
  EXPECT_EQ(a.IPNo, 12);
  EXPECT_EQ(a.Attr, 4);
  EXPECT_EQ(a.Col, 1);
  EXPECT_EQ(a.Ltp, 1);

  // The destination comes first: a.IPNo turns from 12 into 1.
  TJwwEntAttr b{1, 2, 3, 4, 5, 6, 7};
  d.CopyEntAttr(a, b);
  EXPECT_EQ(a.IPNo, 1);
  EXPECT_EQ(a.Attr, 7);

  // A nonzero mark, since a reset to 0 would otherwise go unnoticed.
  d.RGB[5] = 9;
  d.DataFree();
  EXPECT_TRUE(d.LayName.empty());
  d.DataInit();
  EXPECT_EQ(d.LayName.size(), 256u);
  EXPECT_EQ(d.RGB[5], 9);  // the RGB table is not part of the defaults
  // IPNo and Attr, set to 12 and 4 above, must be 0 again.
  Access::Defaults(d);
}

}  // namespace
