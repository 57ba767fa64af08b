// The command buffer and the state commands: which lines each call writes, and when it writes
// nothing at all.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwStateNumbers.h"
#include "tests/engines.h"
#include "tests/testutil.h"
#include "util/MyFunc.h"

using testutil::U16;
using testutil::U8;

// Everything the state commands remember, so a test can see that a call changed nothing.
struct OutputState {
  // The ten flags are the send flags: while one is raised, the next call of its command writes its
  // line even if the value is unchanged. S_Init raises all ten. Access::State and the expected
  // value in InitResetsTheOutputStateOnly fill this struct by position, so a field that is moved
  // or added must change in both.
  bool fLGrp, fLay, fCol, fLtp, fWid, fMjs, fMbs, fFont, fPCol, fSCol;
  int32_t lgrp, lay, col, ltp, wid, mjs;
  double mjsW, mjsH, mjsD;
  int32_t mjsC, mbs;
  std::u16string font;
  int32_t ptCol, slCol;
  bool operator==(const OutputState&) const = default;
};

// Gives the tests here one place through which they read or change the private state of a TJGdata.
struct Access {
  using In = TJGdataTestAccess;
  static OutputState State(const TJGdata& d) {
    const auto w = In::W(d);
    // Positional, in the order OutputState declares its fields. Two neighbours of the same type
    // that change places would still compile and would compare the wrong values.
    return {w.FlgLGrp, w.FlgLay,  w.FlgCol,  w.FlgLtp,  w.FlgWid, w.FlgMjs,
            w.FlgMbs,  w.FlgFont, w.FlgPCol, w.FlgSCol, w.LGrp,   w.Lay,
            w.Col,     w.Ltp,     w.Wid,     w.Mjs,     w.MjsW,   w.MjsH,
            w.MjsD,    w.MjsC,    w.Mbs,     w.Font,    w.PtCol,  w.SlCol};
  }
  // Puts junk into every field S_Init resets and into the reader's own fields it must not touch.
  static void Scramble(TJGdata& d) {
    // The members of w refer to the fields of d, which is why assigning through a const w changes
    // d itself.
    const auto w = In::W(d);
    // The junk differs from what S_Init sets: false against true here, then 7 and 7.5 against
    // start values of 0, 1 and 2. A field that S_Init forgot would therefore show.
    w.FlgLGrp = w.FlgLay = w.FlgCol = w.FlgLtp = w.FlgWid = false;
    w.FlgMjs = w.FlgMbs = w.FlgFont = w.FlgPCol = w.FlgSCol = false;
    w.LGrp = w.Lay = w.Col = w.Ltp = w.Wid = w.Mjs = 7;
    w.MjsW = w.MjsH = w.MjsD = 7.5;
    w.MjsC = w.Mbs = w.PtCol = w.SlCol = 7;
    w.Font = u"<x>";
    // From here on these are the reader's own fields. ReaderFields expects exactly these values
    // after S_Init, so the two methods must change together.
    w.IPNo = 3;
    w.Attr = 5;
    w.CrvNo = 4;
    w.CrvFl = true;
    w.DimFl = true;
  }
  static void ReaderFields(const TJGdata& d) {
    const auto w = In::W(d);
    EXPECT_EQ(w.IPNo, 3);
    EXPECT_EQ(w.Attr, 5);
    EXPECT_EQ(w.CrvNo, 4);
    EXPECT_TRUE(w.CrvFl);
    EXPECT_TRUE(w.DimFl);
  }
  static double MjsW(const TJGdata& d) { return In::W(d).MjsW; }
};

namespace {

using A = Access;
using Lines = std::vector<std::string>;

// The same text as <ＭＳ ゴシック> in the Fonts table, written as escapes so that it does not depend on
// the encoding of this source.
const std::u16string kDefaultFont = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

// Stops at t_MemN and not at the size of t_Mem, which also counts the spare entries of the current
// block. When from equals t_MemN, the result is empty.
Lines BufferFrom(const TJGdata& d, int32_t from) {
  Lines r;
  for (int32_t i = from; i < d.t_MemN; ++i) r.push_back(U8(d.t_Mem[static_cast<size_t>(i)]));
  return r;
}

// One call and the lines it must add to the buffer.
struct Step {
  std::function<void(TJGdata&)> call;
  // Left empty for a call that must write nothing; RunCases then also checks that the state did
  // not change.
  Lines lines;
};

struct Case {
  const char* name;
  // May be null, which leaves the host settings as a new TJGdata has them.
  std::function<void(TJGdata&)> setup;  // host settings, before S_Init
  std::vector<Step> steps;
};

// The steps of a case share one TJGdata, so each starts from the state the earlier ones left and
// their order matters. A new case starts again from S_Init.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    TJGdata d;
    if (c.setup) c.setup(d);
    d.S_Init();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(i + 1));
      // Both snapshots must be taken before the call: the count marks where the new lines begin,
      // and the state is what a silent call has to leave behind.
      const int32_t before = d.t_MemN;
      const OutputState state = A::State(d);
      c.steps[i].call(d);
      EXPECT_EQ(BufferFrom(d, before), c.steps[i].lines);
      // A call that writes nothing leaves every remembered value and flag as it was.
      if (d.t_MemN == before) {
        EXPECT_TRUE(A::State(d) == state);
      }
    }
  }
}

// ---- command buffer

TEST(CommandBuffer, GrowsInBlocksOfThousandLines) {
  TJGdata d;
  EXPECT_EQ(d.t_Mem.size(), 0u);
  d.SendMem(u"hd");
  EXPECT_EQ(d.t_MemN, 1);
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  // "hd" took entry 0, so line i lands in entry i - 1 and this loop fills the first block exactly,
  // up to entry 999.
  for (int i = 2; i <= 1000; ++i) d.SendMem(IntToText(i));
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  // The first line without room: the array grows from 1000 to 2000 entries, and the lines already
  // sent keep their places.
  d.SendMem(u"1001");
  EXPECT_EQ(d.t_MemN, 1001);
  EXPECT_EQ(d.t_Mem.size(), 2000u);
  EXPECT_EQ(d.t_Mem[0], u"hd");
  EXPECT_EQ(d.t_Mem[999], u"1000");
  EXPECT_EQ(d.t_Mem[1000], u"1001");
  EXPECT_TRUE(d.t_Mem[1001].empty());
}

TEST(CommandBuffer, SendingOneOfItsOwnLinesAcrossTheGrowthStep) {
  TJGdata d;
  // Fills entries 0 to 999, so that the next SendMem is the one that has to grow the array.
  for (int i = 0; i < 1000; ++i) d.SendMem(u"line " + IntToText(i));
  d.SendMem(std::u16string(d.t_Mem[0]));  // the array moves while this line is appended
  EXPECT_EQ(d.t_Mem[1000], u"line 0");
}

TEST(CommandBuffer, StopEmptiesTheBufferButKeepsTheState) {
  TJGdata d;
  d.S_Init();
  d.SendMem(u"hd");
  d.S_LGrp(3);
  d.S_Lay(2);
  d.StopJwwGaibu();
  EXPECT_EQ(d.t_MemN, 0);
  EXPECT_EQ(d.t_Mem.size(), 0u);
  // The capacity is checked as well as the size, because the memory must be given back and not
  // just marked as empty.
  EXPECT_EQ(d.t_Mem.capacity(), 0u);
  // Compared with what was written before the stop, although those lines are gone.
  d.S_LGrp(3);
  d.S_Lay(2);
  EXPECT_EQ(d.t_MemN, 0);
  // A changed value is written as usual, and the emptied buffer starts again with a fresh block of
  // 1000 entries.
  d.S_LGrp(4);
  EXPECT_EQ(BufferFrom(d, 0), (Lines{"lg4"}));
  EXPECT_EQ(d.t_Mem.size(), 1000u);
}

TEST(CommandBuffer, InitResetsTheOutputStateOnly) {
  TJGdata d;
  A::Scramble(d);
  d.S_Init();
  // After the ten flags come layer group 0, layer 0, colour 1, line type 1, width 0 and text style
  // 1, then the free style's 2 by 2, spacing value 0 and colour 1, then cc 0, the default font,
  // point colour 1 and solid colour 0.
  const OutputState want{true, true, true, true, true, true, true, true, true, true,         0, 0,
                         1,    1,    0,    1,    2.0,  2.0,  0.0,  1,    0,    kDefaultFont, 1, 0};
  EXPECT_TRUE(A::State(d) == want);
  A::ReaderFields(d);
  EXPECT_EQ(d.t_MemN, 0);
}

// None of these calls is compared with an earlier one, so an identical repeat is written again.
TEST(CommandBuffer, CommentAreaAndPlainLines) {
  RunCases({
      {"comment",
       nullptr,
       {{[](TJGdata& d) { d.S_Comment(u"abc def"); }, {"h#abc def"}},
        {[](TJGdata& d) { d.S_Comment(u""); }, {"h#"}},
        {[](TJGdata& d) { d.S_Comment(u"abc def"); }, {"h#abc def"}}}},
      {"area",
       [](TJGdata& d) {
         // The four values cover how numbers are written: a fraction, a negative whole number
         // without a decimal point, a large one, and a third cut to fifteen digits.
         d.AreaX1 = 1.5;
         d.AreaY1 = -2;
         d.AreaX2 = 1189;
         d.AreaY2 = 1.0 / 3;
       },
       {{[](TJGdata& d) { d.S_Area(); }, {"hn 1.5 -2 1189 0.333333333333333"}},
        {[](TJGdata& d) { d.S_Area(); }, {"hn 1.5 -2 1189 0.333333333333333"}}}},
      {"plain lines",
       nullptr,
       {{[](TJGdata& d) { d.SendMem(u"hd"); }, {"hd"}},
        {[](TJGdata& d) { d.SendMem(std::u16string(u"bz")); }, {"bz"}}}},
  });
}

// ---- state commands, one table per family

TEST(StateCommands, LayerGroupAndLayer) {
  // A layer-group line raises the layer's send flag, so ly0 comes again after lg4 although the
  // layer is still 0. Numbers are written as unsigned 32-bit hexadecimal: 16 gives 10 and -1 gives
  // FFFFFFFF.
  RunCases({
      {"a layer line always follows a layer-group line",
       nullptr,
       {{[](TJGdata& d) { d.S_LGrp(3); }, {"lg3"}},
        {[](TJGdata& d) { d.S_LGrp(3); }, {}},
        {[](TJGdata& d) { d.S_Lay(0); }, {"ly0"}},
        {[](TJGdata& d) { d.S_Lay(0); }, {}},
        {[](TJGdata& d) { d.S_LGrp(4); }, {"lg4"}},
        {[](TJGdata& d) { d.S_Lay(0); }, {"ly0"}},
        {[](TJGdata& d) { d.S_Lay(0); }, {}}}},
      {"the send flag writes an unchanged value once",
       nullptr,
       {{[](TJGdata& d) { d.S_Lay(0); }, {"ly0"}},
        {[](TJGdata& d) { d.S_LGrp(0); }, {"lg0"}},
        {[](TJGdata& d) { d.S_LGrp(0); }, {}}}},
      {"hexadecimal without leading zeros",
       nullptr,
       {{[](TJGdata& d) { d.S_LGrp(10); }, {"lgA"}},
        {[](TJGdata& d) { d.S_Lay(15); }, {"lyF"}},
        {[](TJGdata& d) { d.S_Lay(16); }, {"ly10"}},
        {[](TJGdata& d) { d.S_Lay(255); }, {"lyFF"}},
        {[](TJGdata& d) { d.S_LGrp(-1); }, {"lgFFFFFFFF"}},
        {[](TJGdata& d) { d.S_Lay(INT32_MIN); }, {"ly80000000"}}}},
  });
}

// Only a second argument of 1 converts a number to a code, so S_Col(12, 1) writes 12 + 91 = 103,
// while 0 and 2 take 12 as it is. With conversion, zero or less means CurCol, which is used
// unconverted: a host colour of 12 stays 12. The comparison uses the final value, so a call that
// resolves to the colour in force writes nothing.
TEST(StateCommands, Colours) {
  // S_SCol turns values outside 0 to 0xFFFFFF into 0 and makes 10 the remembered line colour, so
  // S_Col(10, 0) is then silent and S_SCol(0) writes again after lc2. S_SColRGB leaves the line
  // colour alone: S_Col(3, 0) stays silent after it. Red is the low byte, so 1, 2, 3 gives 1 + 2 *
  // 256 + 3 * 65536 = 197121, and a component outside 0 to 255 counts as 0.
  RunCases({
      {"colour numbers and codes",
       [](TJGdata& d) { d.CurCol = 5; },
       {{[](TJGdata& d) { d.S_Col(12, 1); }, {"lc103"}},
        {[](TJGdata& d) { d.S_Col(12, 0); }, {"lc12"}},
        {[](TJGdata& d) { d.S_Col(12, 2); }, {}},
        {[](TJGdata& d) { d.S_Col(0, 1); }, {"lc5"}},
        {[](TJGdata& d) { d.S_Col(-3, 1); }, {}},
        {[](TJGdata& d) { d.S_Col(9, 1); }, {"lc9"}},
        {[](TJGdata& d) { d.S_Col(-3, 0); }, {"lc-3"}}}},
      {"the host's colour that is already in force",
       [](TJGdata& d) { d.CurCol = 12; },
       {{[](TJGdata& d) { d.S_Col(12, 0); }, {"lc12"}}, {[](TJGdata& d) { d.S_Col(0, 1); }, {}}}},
      {"the send flag writes the start value",
       nullptr,
       {{[](TJGdata& d) { d.S_Col(1, 0); }, {"lc1"}}, {[](TJGdata& d) { d.S_Col(1, 0); }, {}}}},
      {"solid colour and colour 10",
       nullptr,
       {{[](TJGdata& d) { d.S_SCol(-5); }, {"lc10 0"}},
        {[](TJGdata& d) { d.S_SCol(0); }, {}},
        {[](TJGdata& d) { d.S_Col(10, 0); }, {}},
        {[](TJGdata& d) { d.S_Col(2, 0); }, {"lc2"}},
        {[](TJGdata& d) { d.S_SCol(0); }, {"lc10 0"}},
        {[](TJGdata& d) { d.S_SCol(0x1000000); }, {}},
        {[](TJGdata& d) { d.S_SCol(0xFFFFFF); }, {"lc10 16777215"}},
        {[](TJGdata& d) { d.S_Col(2, 0); }, {"lc2"}}}},
      {"a colour 10 line lowers the solid colour's flag",
       nullptr,
       {{[](TJGdata& d) { d.S_Col(10, 0); }, {"lc10"}},
        {[](TJGdata& d) { d.S_SCol(0); }, {}},
        {[](TJGdata& d) { d.S_SCol(33023); }, {"lc10 33023"}}}},
      {"solid colour from components ignores the line colour",
       nullptr,
       {{[](TJGdata& d) { d.S_Col(3, 0); }, {"lc3"}},
        {[](TJGdata& d) { d.S_SColRGB(0, 0, 300); }, {}},
        {[](TJGdata& d) { d.S_SColRGB(1, 2, 3); }, {"lc10 197121"}},
        {[](TJGdata& d) { d.S_SColRGB(1, 2, 3); }, {}},
        {[](TJGdata& d) { d.S_Col(3, 0); }, {}},
        {[](TJGdata& d) { d.S_SColRGB(-1, 256, 0); }, {"lc10 0"}},
        {[](TJGdata& d) { d.S_SCol(0); }, {"lc10 0"}}}},
      {"solid colour from components right after init",
       nullptr,
       {{[](TJGdata& d) { d.S_SColRGB(255, 0, 300); }, {"lc10 255"}},
        {[](TJGdata& d) { d.S_SColRGB(255, 0, 0); }, {}},
        {[](TJGdata& d) { d.S_SCol(255); }, {"lc10 255"}},
        {[](TJGdata& d) { d.S_SColRGB(255, 128, 0); }, {"lc10 33023"}}}},
      {"point colour has its own state",
       [](TJGdata& d) { d.CurCol = 4; },
       {{[](TJGdata& d) { d.S_PCol(12, 1); }, {"pn103"}},
        {[](TJGdata& d) { d.S_PCol(12, 0); }, {"pn12"}},
        {[](TJGdata& d) { d.S_PCol(12, 0); }, {}},
        {[](TJGdata& d) { d.S_PCol(0, 1); }, {"pn4"}},
        {[](TJGdata& d) { d.S_Col(4, 0); }, {"lc4"}},
        {[](TJGdata& d) { d.S_PCol(4, 0); }, {}}}},
  });
}

// With conversion, 1 to 9 stay, 10 to 18 gain 1 and numbers from 19 gain 12, so 18 gives 19 but 19
// gives 31. Zero or less takes CurLtp unconverted. S_Ltp(32, 0) is silent because S_Ltp(20, 1)
// already put 32 in force.
TEST(StateCommands, LineTypes) {
  RunCases({
      {"line-type numbers and codes",
       [](TJGdata& d) { d.CurLtp = 7; },
       {{[](TJGdata& d) { d.S_Ltp(12, 1); }, {"lt13"}},
        {[](TJGdata& d) { d.S_Ltp(19, 1); }, {"lt31"}},
        {[](TJGdata& d) { d.S_Ltp(-1, 1); }, {"lt7"}},
        {[](TJGdata& d) { d.S_Ltp(0, 1); }, {}},
        {[](TJGdata& d) { d.S_Ltp(9, 1); }, {"lt9"}},
        {[](TJGdata& d) { d.S_Ltp(10, 1); }, {"lt11"}},
        {[](TJGdata& d) { d.S_Ltp(18, 1); }, {"lt19"}},
        {[](TJGdata& d) { d.S_Ltp(20, 1); }, {"lt32"}},
        {[](TJGdata& d) { d.S_Ltp(32, 0); }, {}},
        {[](TJGdata& d) { d.S_Ltp(12, 0); }, {"lt12"}}}},
      {"the host's line type that is already in force",
       [](TJGdata& d) { d.CurLtp = 31; },
       {{[](TJGdata& d) { d.S_Ltp(19, 1); }, {"lt31"}}, {[](TJGdata& d) { d.S_Ltp(-1, 1); }, {}}}},
      {"the send flag writes the start value",
       nullptr,
       {{[](TJGdata& d) { d.S_Ltp(1, 0); }, {"lt1"}}, {[](TJGdata& d) { d.S_Ltp(1, 1); }, {}}}},
  });
}

TEST(StateCommands, Widths) {
  RunCases({
      {"no width lines for a host that sent none",
       nullptr,
       {{[](TJGdata& d) { d.S_Wid(5); }, {}},
        {[](TJGdata& d) { d.S_Wid(0); }, {}},
        {[](TJGdata& d) { d.S_Wid(-1); }, {}}}},
      {"width range",
       [](TJGdata& d) {
         // Without WidF no width line is written, not even the first one after S_Init, when the
         // send flag is raised.
         d.WidF = true;
         d.CurWid = 7;
       },
       {{[](TJGdata& d) { d.S_Wid(30000); }, {"lw30000"}},
        {[](TJGdata& d) { d.S_Wid(30000); }, {}},
        {[](TJGdata& d) { d.S_Wid(30001); }, {"lw0"}},
        {[](TJGdata& d) { d.S_Wid(-5); }, {}},
        {[](TJGdata& d) { d.S_Wid(-1); }, {"lw7"}},
        {[](TJGdata& d) { d.S_Wid(7); }, {}},
        {[](TJGdata& d) { d.S_Wid(-5); }, {"lw0"}}}},
      {"the send flag writes a normalised zero",
       [](TJGdata& d) { d.WidF = true; },
       {{[](TJGdata& d) { d.S_Wid(-5); }, {"lw0"}}, {[](TJGdata& d) { d.S_Wid(40000); }, {}}}},
      {"an out-of-range host width becomes zero",
       [](TJGdata& d) {
         d.WidF = true;
         // The range check also applies to the host's own width: -1 picks 40000, which is above
         // 30000 and so becomes 0.
         d.CurWid = 40000;
       },
       {{[](TJGdata& d) { d.S_Wid(3); }, {"lw3"}}, {[](TJGdata& d) { d.S_Wid(-1); }, {"lw0"}}}},
  });
}

// Style 0 carries sizes, spacing and colour, and a change in one of them writes a new line. Styles
// 1 to 10 compare by number alone. Other numbers, such as -1, 11 and 12, take CurMjs, and when
// that is 0 the host's sizes and colour replace those of the call.
TEST(StateCommands, TextStyles) {
  RunCases({
      {"free style with its own size and colour",
       nullptr,
       {{[](TJGdata& d) { d.S_Mjs(0, 2.5, 2.5, 0, 1, 0); }, {"cn0 2.5 2.5 0 1"}},
        {[](TJGdata& d) { d.S_Mjs(0, 2.5, 2.5, 0, 1, 0); }, {}},
        {[](TJGdata& d) { d.S_Mjs(0, 2.5, 3, 0, 1, 0); }, {"cn0 2.5 3 0 1"}},
        {[](TJGdata& d) { d.S_Mjs(0, 2.5, 3, 0.25, 1, 0); }, {"cn0 2.5 3 0.25 1"}},
        {[](TJGdata& d) { d.S_Mjs(0, 2.5, 3, 0.25, 12, 1); }, {"cn0 2.5 3 0.25 103"}},
        {[](TJGdata& d) { d.S_Mjs(0, 2.5, 3, 0.25, 103, 0); }, {}},
        {[](TJGdata& d) { d.S_Mjs(0, 1.0 / 3, 3, 0.25, 103, 0); },
         {"cn0 0.333333333333333 3 0.25 103"}}}},
      {"numbered styles ignore sizes and colour",
       nullptr,
       {{[](TJGdata& d) { d.S_Mjs(1, 9, 9, 9, 9, 0); }, {"cn1"}},
        {[](TJGdata& d) { d.S_Mjs(1, 8, 8, 8, 8, 0); }, {}},
        {[](TJGdata& d) {
           // The check sits inside the step because it looks at remembered state, which the lines
           // in the buffer cannot show.
           d.S_Mjs(10, 9, 9, 9, 9, 0);
           EXPECT_EQ(A::MjsW(d), 2.0);  // the free style's size is not taken from the call
         },
         {"cn10"}},
        {[](TJGdata& d) { d.S_Mjs(0, 2, 2, 0, 1, 0); }, {"cn0 2 2 0 1"}},
        {[](TJGdata& d) { d.S_Mjs(3, 2, 2, 0, 1, 0); }, {"cn3"}},
        {[](TJGdata& d) { d.S_Mjs(0, 2, 2, 0, 1, 0); }, {"cn0 2 2 0 1"}}}},
      {"out of range takes the host's numbered style",
       [](TJGdata& d) { d.CurMjs = 3; },
       {{[](TJGdata& d) { d.S_Mjs(12, 1, 1, 1, 1, 0); }, {"cn3"}},
        {[](TJGdata& d) { d.S_Mjs(-1, 1, 1, 1, 1, 0); }, {}},
        {[](TJGdata& d) { d.S_Mjs(11, 1, 1, 1, 1, 0); }, {}}}},
      {"out of range takes the host's free style",
       [](TJGdata& d) {
         d.CurMjs = 0;
         d.CurMjsW = 4;
         d.CurMjsH = 5;
         d.CurMjsD = 0.5;
         // Differs from CurCol so that the source of the colour shows: the host's free style gives
         // 6, while a colour of 0 with conversion gives 8.
         d.CurMjsC = 6;
         d.CurCol = 8;
       },
       {{[](TJGdata& d) { d.S_Mjs(-1, 1, 1, 1, 1, 0); }, {"cn0 4 5 0.5 6"}},
        {[](TJGdata& d) { d.S_Mjs(0, 4, 5, 0.5, 0, 1); }, {"cn0 4 5 0.5 8"}},
        {[](TJGdata& d) { d.S_Mjs(11, 1, 1, 1, 1, 0); }, {"cn0 4 5 0.5 6"}}}},
  });
}

// Values outside 0 to 8 become 0 before the comparison, so 9 is silent once cc0 is in force. Here
// -1 is just another value out of range and does not ask for a host setting.
TEST(StateCommands, TextCcValues) {
  RunCases({
      {"cc range",
       nullptr,
       {{[](TJGdata& d) { d.S_Mbs(9); }, {"cc0"}},
        {[](TJGdata& d) { d.S_Mbs(0); }, {}},
        {[](TJGdata& d) { d.S_Mbs(8); }, {"cc8"}},
        {[](TJGdata& d) { d.S_Mbs(8); }, {}},
        {[](TJGdata& d) { d.S_Mbs(-1); }, {"cc0"}},
        {[](TJGdata& d) { d.S_Mbs(9); }, {}},
        {[](TJGdata& d) { d.S_Mbs(1); }, {"cc1"}}}},
  });
}

// Names are compared exactly, upper and lower case included, so <arial black> after <Arial Black>
// writes a new line.
TEST(StateCommands, Fonts) {
  RunCases({
      {"empty and <> mean the host's font",
       [](TJGdata& d) { d.CurFont = U16("<ＭＳ 明朝>"); },
       {{[](TJGdata& d) { d.S_Font(u""); }, {"cn\"$<ＭＳ 明朝>"}},
        {[](TJGdata& d) { d.S_Font(U16("<ＭＳ 明朝>")); }, {}},
        {[](TJGdata& d) { d.S_Font(u"<>"); }, {}},
        {[](TJGdata& d) { d.S_Font(u"<Arial Black>"); }, {"cn\"$<Arial Black>"}},
        {[](TJGdata& d) { d.S_Font(u"<arial black>"); }, {"cn\"$<arial black>"}},
        {[](TJGdata& d) { d.S_Font(u"<>"); }, {"cn\"$<ＭＳ 明朝>"}}}},
      {"the send flag writes the default font",
       nullptr,
       {{[](TJGdata& d) { d.S_Font(kDefaultFont); }, {"cn\"$<ＭＳ ゴシック>"}},
        {[](TJGdata& d) { d.S_Font(kDefaultFont); }, {}}}},
  });
}

// Bits 1, 2 and 4 give z1, z2 and z3. Bit 8 gives z4 unless bit 16 is set too, which gives z5
// alone: 24 = 16 + 8 writes only z5. Higher bits are ignored. Nothing is remembered, so a repeated
// 7 writes its three lines again.
TEST(StateCommands, AttributeBits) {
  RunCases({
      {"bit set",
       nullptr,
       {{[](TJGdata& d) { d.S_Attr(24); }, {"z5"}},
        {[](TJGdata& d) { d.S_Attr(16); }, {"z5"}},
        {[](TJGdata& d) { d.S_Attr(8); }, {"z4"}},
        {[](TJGdata& d) { d.S_Attr(7); }, {"z1", "z2", "z3"}},
        {[](TJGdata& d) { d.S_Attr(7); }, {"z1", "z2", "z3"}},
        {[](TJGdata& d) { d.S_Attr(0); }, {}},
        {[](TJGdata& d) { d.S_Attr(32 | 64); }, {}},
        {[](TJGdata& d) { d.S_Attr(31); }, {"z1", "z2", "z3", "z5"}},
        {[](TJGdata& d) { d.S_Attr(-1); }, {"z1", "z2", "z3", "z5"}}}},
      {"switches",
       nullptr,
       {{[](TJGdata& d) { d.S_Attr(true, false, false, true, false); }, {"z1", "z4"}},
        {[](TJGdata& d) { d.S_Attr(false, false, false, true, true); }, {"z5"}},
        {[](TJGdata& d) { d.S_Attr(false, true, false, false, false); }, {"z2"}},
        {[](TJGdata& d) { d.S_Attr(false, false, false, false, false); }, {}}}},
      {"integer switches, non-zero is on",
       nullptr,
       {{[](TJGdata& d) { d.S_Attr(2, 0, -1, 5, 0); }, {"z1", "z3", "z4"}},
        {[](TJGdata& d) { d.S_Attr(0, 0, 0, 1, 7); }, {"z5"}},
        {[](TJGdata& d) { d.S_Attr(0, 0, 0, 0, 0); }, {}}}},
  });
}

// ---- conversions

TEST(Conversions, ColourAndLineTypeNumbersToCodes) {
  TJGdata d;
  d.CurCol = 6;
  d.CurLtp = 4;
  // Each row holds one number and the codes that ColNum and LtpNum make of it. The rows sit at the
  // edges: 0 and 1, 9 and 10, and 18 and 19, where only the line type jumps.
  const struct {
    int32_t in, col, ltp;
  } cases[] = {
      {INT32_MIN, 6, 4},
      {-1, 6, 4},
      {0, 6, 4},
      {1, 1, 1},
      {9, 9, 9},
      {10, 101, 11},
      {11, 102, 12},
      {18, 109, 19},
      {19, 110, 31},
      {20, 111, 32},
      // The largest numbers wrap like 32-bit arithmetic instead of overflowing.
      {INT32_MAX, INT32_MIN + 90, INT32_MIN + 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(jww::ColNum(d, c.in), c.col);
    EXPECT_EQ(jww::LtpNum(d, c.in), c.ltp);
  }
}

TEST(Conversions, ColourCodeToRgb) {
  TJGdata d;
  const struct {
    int32_t code, r, g, b;
  } table[] = {
      {1, 0, 192, 192},     {2, 0, 0, 0},       {3, 0, 192, 0},      {4, 192, 192, 0},
      {5, 192, 0, 192},     {6, 0, 0, 255},     {7, 0, 128, 128},    {8, 255, 0, 128},
      {9, 255, 128, 255},   {101, 0, 0, 0},     {102, 255, 0, 0},    {103, 0, 255, 0},
      {104, 0, 0, 255},     {105, 255, 255, 0}, {106, 255, 0, 255},  {107, 0, 255, 255},
      {108, 0, 0, 0},       {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0},
      {112, 128, 192, 128}, {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192},
      {116, 128, 128, 128},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(jww::ColRGB(c.code), RGBValue(c.r, c.g, c.b));
  }
  // Fixes the byte order without the help of RGBValue: red and green at 255 fill the two low
  // bytes.
  EXPECT_EQ(jww::ColRGB(105), 0x00FFFF);
  // The neighbours of the two known ranges, 1 to 9 and 101 to 116, and the extremes. An unknown
  // code gives 0, which is also the value of the black codes 2, 101 and 108, so the result cannot
  // tell them apart.
  for (const int32_t other : {INT32_MIN, -1, 0, 10, 100, 117, INT32_MAX}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(jww::ColRGB(other), 0);
  }
}

}  // namespace
