// The entity commands: the exact geometry lines, and nothing for degenerate geometry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "tests/testutil.h"

using testutil::U16;
using testutil::U8;

namespace {

using Lines = std::vector<std::string>;

// Takes t_MemN, not the size of t_Mem, as the number of lines that count, and turns them into
// UTF-8 so that they compare with plain string literals.
Lines Buffer(const TJGdata& d) {
  Lines r;
  for (int32_t i = 0; i < d.t_MemN; ++i) r.push_back(U8(d.t_Mem[static_cast<size_t>(i)]));
  return r;
}

// One table row. A call may issue several commands, and lines is the whole buffer expected
// afterwards, so an empty list states that none of them wrote anything.
struct Case {
  const char* name;
  std::function<void(TJGdata&)> call;
  Lines lines;
};

// Comparing the whole buffer also catches a line too many or a wrong order. EXPECT rather than
// ASSERT lets the rows after a failed one still run, and the trace names the row that failed.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object per row, so that neither lines nor attributes of one case reach the next.
    TJGdata d;
    d.S_Init();
    c.call(d);
    EXPECT_EQ(Buffer(d), c.lines);
  }
}

// The edge of the tolerance, 1e-10, falls differently here: a line is dropped only when both its x
// and y extents are below it, so an extent of exactly 1e-10 is written, while a mark size of
// exactly 1e-10 already counts as zero.
TEST(EntityCommands, LinesPointsAndMarks) {
  RunCases({
      {"line", [](TJGdata& d) { d.S_Line(1.5, -2, 3, 4); }, {"1.5 -2 3 4"}},
      {"line shorter than the tolerance", [](TJGdata& d) { d.S_Line(0, 0, 5e-11, 0); }, {}},
      {"line of exactly the tolerance",
       [](TJGdata& d) { d.S_Line(0, 0, 1e-10, 0); },
       {"0 0 1E-10 0"}},
      {"line of twice the tolerance",
       [](TJGdata& d) { d.S_Line(0, 0, 0, 2e-10); },
       {"0 0 0 2E-10"}},
      {"line short in both directions",
       [](TJGdata& d) { d.S_Line(1, 1, 1 + 5e-11, 1 - 5e-11); },
       {}},
      {"line short in x only", [](TJGdata& d) { d.S_Line(0, 0, 5e-11, 1); }, {"0 0 5E-11 1"}},
      {"point", [](TJGdata& d) { d.S_Ten(1.5, -2); }, {"pt 1.5 -2"}},
      {"point at the origin", [](TJGdata& d) { d.S_Ten(0, 0); }, {"pt 0 0"}},
      {"mark with unknown code and zero size",
       [](TJGdata& d) { d.S_Mark(1, 2, 0, 0, 12); },
       {"pt 1 2 1 0 -3"}},
      {"mark codes at the ends of the range",
       [](TJGdata& d) {
         // Both ends, -7 and 11, pass unchanged. One step below, -8 becomes -3, just as 12, one
         // step above, does in the case before.
         d.S_Mark(1, 2, 0.5, 45, -7);
         d.S_Mark(1, 2, 0.5, 45, 11);
         d.S_Mark(1, 2, 0.5, 45, -8);
       },
       {"pt 1 2 0.5 45 -7", "pt 1 2 0.5 45 11", "pt 1 2 0.5 45 -3"}},
      {"mark sizes around zero",
       [](TJGdata& d) {
         // The size is judged by its magnitude: 1e-10 and -1e-10 are both replaced by 1, 2e-10 is
         // written as it is, and -2 keeps its sign.
         d.S_Mark(0, 0, 1e-10, 0, 1);
         d.S_Mark(0, 0, -1e-10, 0, 1);
         d.S_Mark(0, 0, 2e-10, 0, 1);
         d.S_Mark(0, 0, -2, 0, 1);
       },
       {"pt 0 0 1 0 1", "pt 0 0 1 0 1", "pt 0 0 2E-10 0 1", "pt 0 0 -2 0 1"}},
  });
}

// A radius has to be greater than 1e-10, so exactly 1e-10 gives nothing and a negative one is
// refused too. Flatness is judged by magnitude instead: -0.5 is written, -1e-10 is not.
TEST(EntityCommands, CirclesAndArcs) {
  RunCases({
      {"circle", [](TJGdata& d) { d.S_Circle(100, 50, 20); }, {"ci 100 50 20"}},
      {"circle of radius zero", [](TJGdata& d) { d.S_Circle(0, 0, 0); }, {}},
      {"circle of negative radius", [](TJGdata& d) { d.S_Circle(0, 0, -5); }, {}},
      {"circle of radius 1e-10", [](TJGdata& d) { d.S_Circle(0, 0, 1e-10); }, {}},
      {"circle of radius 2e-10", [](TJGdata& d) { d.S_Circle(0, 0, 2e-10); }, {"ci 0 0 2E-10"}},
      {"arc", [](TJGdata& d) { d.S_Arc(0, 0, 10, 0.5, 1.5, 1, 0); }, {"ci 0 0 10 0.5 1.5 1 0"}},
      {"elliptic arc",
       [](TJGdata& d) { d.S_Arc(1, 2, 3, 4, 5, -0.5, 30); },
       {"ci 1 2 3 4 5 -0.5 30"}},
      {"arc of flatness zero", [](TJGdata& d) { d.S_Arc(0, 0, 10, 0.5, 1.5, 0, 0); }, {}},
      {"arc of flatness -1e-10", [](TJGdata& d) { d.S_Arc(0, 0, 10, 0.5, 1.5, -1e-10, 0); }, {}},
      {"arc of radius zero", [](TJGdata& d) { d.S_Arc(0, 0, 0, 0.5, 1.5, 1, 0); }, {}},
  });
}

TEST(EntityCommands, Texts) {
  // The index is the kind passed to S_Text, 0 for "ch" up to 9 for "c2". Kinds outside this range,
  // such as 42 and -1 below, fall back to "ch".
  const char* const keywords[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
  for (int32_t no = 0; no <= 9; ++no) {
    TJGdata d;
    d.S_Text(no, 1, 2, 0, 1, u"x");
    // The text follows an opening quote and has no closing one, which is why quotes inside a text
    // can be written without escaping.
    EXPECT_EQ(Buffer(d), Lines{std::string(keywords[no]) + " 1 2 0 1 \"x"});
  }
  RunCases({
      {"unknown kind", [](TJGdata& d) { d.S_Text(42, 0, 0, 1, 0, u"A B"); }, {"ch 0 0 1 0 \"A B"}},
      {"negative kind", [](TJGdata& d) { d.S_Text(-1, 0, 0, 1, 0, u"A"); }, {"ch 0 0 1 0 \"A"}},
      {"text kept with its blanks",
       [](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, u"  A\u3000"); },
       {"ch 0 0 1 0 \"  A\u3000"}},
      {"Japanese text and quotes",
       [](TJGdata& d) { d.S_Text(1, 0.5, 0.25, 0, -1, U16("日本語 \"テキスト\"")); },
       {"cv 0.5 0.25 0 -1 \"日本語 \"テキスト\""}},
      {"nothing visible",
       [](TJGdata& d) {
         // Four ways to have nothing to show: empty, blanks, ideographic spaces and control
         // characters. The same blanks are kept when a visible character stands beside them.
         d.S_Text(0, 0, 0, 1, 0, u"");
         d.S_Text(0, 0, 0, 1, 0, u"   ");
         d.S_Text(0, 0, 0, 1, 0, u"\u3000 \u3000");
         d.S_Text(0, 0, 0, 1, 0, u"\t\x01\x1f");
       },
       {}},
      {"no direction", [](TJGdata& d) { d.S_Text(0, 0, 0, 0, 0, u"A"); }, {}},
      {"direction within the tolerance",
       [](TJGdata& d) { d.S_Text(0, 0, 0, 1e-10, -1e-10, u"A"); },
       {}},
      {"direction just beyond the tolerance",
       [](TJGdata& d) { d.S_Text(0, 0, 0, 2e-10, 0, u"A"); },
       {"ch 0 0 2E-10 0 \"A"}},
  });
}

// A dimension is written whole or not at all: if its line or its text direction is unusable, even
// "msg" is left out. A blank text is replaced by the length, 5 for the offsets 3 and 4, rounded to
// ten decimals, while the coordinates of the line keep more digits.
TEST(EntityCommands, Dimensions) {
  RunCases({
      {"blank text gives the length",
       [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, u" "); },
       {"msg", "0 0 3 4", "cs 1 2 1 0 \"5"}},
      {"own text",
       [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 2, 0.6, 0.8, u" 5.0 mm"); },
       {"msg", "0 0 3 4", "cs 1 2 0.6 0.8 \" 5.0 mm"}},
      {"length on a grid of 1e-10",
       [](TJGdata& d) { d.S_Dim(0, 0, 1.0 / 3, 0, 0, 0, 1, 0, u""); },
       {"msg", "0 0 0.333333333333333 0", "cs 0 0 1 0 \"0.3333333333"}},
      {"length rounded upward",
       [](TJGdata& d) { d.S_Dim(0, 0, 12.34567890126, 0, 0, 0, 1, 0, u""); },
       {"msg", "0 0 12.34567890126 0", "cs 0 0 1 0 \"12.3456789013"}},
      {"line short in x only",
       [](TJGdata& d) { d.S_Dim(0, 0, 5e-11, 1, 0, 0, 1, 0, u"a"); },
       {"msg", "0 0 5E-11 1", "cs 0 0 1 0 \"a"}},
      {"line of no length", [](TJGdata& d) { d.S_Dim(1, 1, 1, 1 + 5e-11, 0, 0, 1, 0, u"a"); }, {}},
      {"text without direction", [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 0, 0, 1e-10, 0, u"a"); }, {}},
  });
}

// With four points, two neighbours that coincide leave a triangle, but coinciding opposite corners
// (P1 and P3, or P2 and P4) leave nothing. In the last case P4 lies 6e-11 from both P2 and P3,
// which are 1.2e-10 apart: merging P3 and P4 first would leave a triangle to write, testing P2 and
// P4 first refuses it.
TEST(EntityCommands, PointSolids) {
  RunCases({
      {"two points", [](TJGdata& d) { d.S_Solid2(0, 0, 1, 1); }, {"sl 0 0 1 1"}},
      {"two points that coincide", [](TJGdata& d) { d.S_Solid2(0, 0, 5e-11, 0); }, {}},
      {"three points", [](TJGdata& d) { d.S_Solid3(0, 0, 1, 0, 0, 1); }, {"sl 0 0 1 0 0 1"}},
      {"three points, two coincide",
       [](TJGdata& d) {
         // The three calls take the pairs in turn: P1 and P2, P1 and P3, then P2 and P3, the last
         // only within the tolerance.
         d.S_Solid3(0, 0, 0, 0, 0, 1);
         d.S_Solid3(0, 0, 1, 0, 0, 0);
         d.S_Solid3(0, 0, 1, 0, 1, 5e-11);
       },
       {}},
      {"four points",
       [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1); },
       {"sl 0 0 1 0 1 1 0 1"}},
      {"P1 = P2", [](TJGdata& d) { d.S_Solid4(0, 0, 0, 0, 1, 1, 0, 1); }, {"sl 0 0 1 1 0 1"}},
      {"P1 = P3", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 0, 0, 0, 1); }, {}},
      {"P1 = P4", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 0); }, {"sl 0 0 1 0 1 1"}},
      {"P2 = P3", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 0, 0, 1); }, {"sl 0 0 1 0 0 1"}},
      {"P2 = P4", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 0); }, {}},
      {"P3 = P4", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 1); }, {"sl 0 0 1 0 1 1"}},
      {"collapses to two points", [](TJGdata& d) { d.S_Solid4(0, 0, 0, 0, 1, 1, 1, 1); }, {}},
      // Coincidence within the tolerance is not transitive, so the order of the tests shows.
      {"P1 = P2 is tested before P2 = P3",
       [](TJGdata& d) { d.S_Solid4(0, 0, 6e-11, 0, 1.2e-10, 0, 0, 1); },
       {"sl 0 0 1.2E-10 0 0 1"}},
      {"P2 = P4 is tested before P3 = P4",
       [](TJGdata& d) { d.S_Solid4(0, 1, 0, 0, 1.2e-10, 0, 6e-11, 0); },
       {}},
  });
}

TEST(EntityCommands, ArcSolids) {
  RunCases({
      {"sc with every allowed code",
       [](TJGdata& d) {
         for (const int32_t cod : {100, 5, 0, -1}) d.S_SolidC(1, 2, 3, 0.5, 0.25, 10, 20, cod);
       },
       {"sc 1 2 3 0.5 0.25 10 20 100", "sc 1 2 3 0.5 0.25 10 20 5", "sc 1 2 3 0.5 0.25 10 20 0",
        "sc 1 2 3 0.5 0.25 10 20 -1"}},
      {"sc refused",
       [](TJGdata& d) {
         // Each call spoils one argument of an accepted one: the code, then the radius, then the
         // flatness.
         d.S_SolidC(1, 2, 3, 0.5, 0.25, 10, 20, 3);
         d.S_SolidC(1, 2, 1e-10, 0.5, 0.25, 10, 20, 0);
         d.S_SolidC(1, 2, 3, 1e-10, 0.25, 10, 20, 0);
       },
       {}},
      {"se with every allowed code",
       [](TJGdata& d) {
         d.S_SolidD(1, 2, 3, 1, 0, 0, 360, 100);
         d.S_SolidD(1, 2, 3, 1, 0, 0, 360, 0);
       },
       {"se 1 2 3 1 0 0 360 100", "se 1 2 3 1 0 0 360 0"}},
      {"se refused",
       [](TJGdata& d) {
         // Codes 5 and -1 are accepted for "sc" but not here, so the two commands cannot share one
         // check of the code.
         d.S_SolidD(1, 2, 3, 1, 0, 0, 360, 5);
         d.S_SolidD(1, 2, 3, 1, 0, 0, 360, -1);
         d.S_SolidD(1, 2, -3, 1, 0, 0, 360, 0);
         d.S_SolidD(1, 2, 3, 0, 0, 0, 360, 0);
       },
       {}},
      {"so and sg",
       [](TJGdata& d) {
         d.S_SolidO(0, 0, 10, 1, 0.5, 0, 360, 5);
         // The inner radius is 2e-10 below the outer one, just enough to be accepted; a gap of
         // 1e-10 is refused in the next case.
         d.S_SolidG(0, 0, 10, 1, 0.5, 0, 360, 10 - 2e-10);
       },
       {"so 0 0 10 1 0.5 0 360 5", "sg 0 0 10 1 0.5 0 360 9.9999999998"}},
      {"so and sg refused",
       [](TJGdata& d) {
         // One list can hold both member pointers only because the two methods have the same
         // signature.
         for (const auto f : {&TJGdata::S_SolidO, &TJGdata::S_SolidG}) {
           (d.*f)(0, 0, 10, 1, 0, 0, 360, 10);          // inner radius equal to the outer one
           (d.*f)(0, 0, 10, 1, 0, 0, 360, 10 - 1e-10);  // not clearly inside
           (d.*f)(0, 0, 10, 1, 0, 0, 360, 1e-10);       // inner radius not usable
           (d.*f)(0, 0, 1e-10, 1, 0, 0, 360, 0.5e-10);  // outer radius not usable
           (d.*f)(0, 0, 10, 1e-10, 0, 0, 360, 5);       // flatness zero
         }
       },
       {}},
  });
}

// One object goes through the whole test, so the steps depend on their order. Segments gather in
// t_PLine, and S_PLine turns them into lines of the output buffer.
TEST(EntityCommands, PolylineBuffer) {
  TJGdata d;
  d.S_PLine();
  EXPECT_TRUE(Buffer(d).empty());

  d.S_PLineSet(0, 0, 1, 0);
  EXPECT_EQ(d.t_PLineN, 1);
  EXPECT_EQ(d.t_PLine.size(), 1u);
  d.S_PLine();  // a single segment is a plain line
  EXPECT_EQ(Buffer(d), Lines{"0 0 1 0"});

  d.S_PLineSet(1, 0, 1, 5e-11);  // left out, the others still follow
  d.S_PLineSet(1, 0, 1, 1);
  // S_PLineSet stores the degenerate segment as well, so the count is 3; it is dropped only on
  // writing, which gives two lines between "pl" and "#".
  EXPECT_EQ(d.t_PLineN, 3);
  EXPECT_EQ(d.t_PLine.size(), 3u);
  EXPECT_EQ(d.t_PLine[2].y2, 1.0);
  // Empties the output lines but keeps the stored segments, which the next two calls write again.
  d.StopJwwGaibu();
  d.S_PLine();
  d.S_PLine();  // writing does not empty the buffer
  EXPECT_EQ(Buffer(d), (Lines{"pl", "0 0 1 0", "1 0 1 1", "#", "pl", "0 0 1 0", "1 0 1 1", "#"}));

  d.S_PLineReset();
  EXPECT_EQ(d.t_PLineN, 0);
  // A capacity of zero shows that the memory is given back, which clearing the vector alone would
  // not do.
  EXPECT_EQ(d.t_PLine.capacity(), 0u);
  d.StopJwwGaibu();
  d.S_PLine();
  EXPECT_TRUE(Buffer(d).empty());

  d.S_PLineSet(2, 2, 2, 2);  // one degenerate segment: nothing at all
  d.S_PLine();
  EXPECT_TRUE(Buffer(d).empty());
  // Called directly, these two write their marks even with no segment between them.
  d.S_PLineStart();
  d.S_PLineEnd();
  EXPECT_EQ(Buffer(d), (Lines{"pl", "#"}));
}

TEST(EntityCommands, TakeTheAttributesSentBefore) {
  // Only what changed is sent before the second entity.
  TJGdata d;
  d.S_Init();
  d.SendMem(u"hd");
  // The second round repeats the same attribute values, so it adds the arc line alone. S_Wid(0)
  // and S_Attr(0) give no line even in the first round.
  for (int i = 0; i < 2; ++i) {
    d.S_LGrp(0);
    d.S_Lay(1);
    d.S_Col(2, 0);
    d.S_Ltp(1, 0);
    d.S_Wid(0);
    d.S_Attr(0);
    if (i == 0) d.S_Circle(100, 50, 20);
    if (i == 1) d.S_Arc(0, 0, 10, 0.5, 1.5, 1, 0);
  }
  // Sending the values already in force after the last entity adds nothing either, so the buffer
  // ends with the arc.
  d.S_LGrp(0);
  d.S_Lay(1);
  EXPECT_EQ(Buffer(d),
            (Lines{"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 20", "ci 0 0 10 0.5 1.5 1 0"}));
}

}  // namespace
