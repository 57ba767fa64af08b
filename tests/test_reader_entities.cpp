// Reading the entity records of the hand-over file: what each record stores, how the
// attribute state travels into entities, polyline runs, dimensions and the solid rules.
#include "tests/test_reader_support.h"

using Acc = Access;
using readertest::Numbers;
using readertest::Read;
using readertest::RecordCase;
using readertest::RunCases;
using testutil::U16;

namespace {

// The attributes of an entity read with nothing set before it.
const TJwwEntAttr kPlain{0, 0, 0, 1, 1, 0, 0};
// The font a text record carries when no cn" record came before it. The angle brackets belong to
// the stored name.
const std::u16string kFont = U16("<ＭＳ ゴシック>");

void AddLine(TJGdata& e, const TJwwEntAttr& a, int32_t crv, double x1, double y1, double x2,
             double y2) {
  // The record is assigned at once through the reference Add returns, because a later Add may move
  // the array and leave that reference dangling.
  Acc::Add(e, e.EntLine, e.EntLineN, kEntLine) = {a, crv, x1, y1, x2, y2};
}

TEST(ReaderEntities, CirclesAndArcs) {
  RunCases({
      {"circle", {"ci 10 20 5"},
       [](TJGdata& e, ReaderState&) {
         Acc::Add(e, e.EntCirc, e.EntCircN, kEntCirc) = {kPlain, 10, 20, 5};
       }},
      {"degenerate circles are kept", {"ci 1 2 0", "ci 1 2 -3"},
       [](TJGdata& e, ReaderState&) {
         // A radius of 0 or -3 is stored as it stands: the reader neither drops such a circle nor
         // takes the absolute value.
         Acc::Add(e, e.EntCirc, e.EntCircN, kEntCirc) = {kPlain, 1, 2, 0};
         Acc::Add(e, e.EntCirc, e.EntCircN, kEntCirc) = {kPlain, 1, 2, -3};
       }},
      {"arc keeps its angles unconverted", {"ci 1 2 3 -45 400 0.5 1e-3", "ci 1 2 3 4 5 6 7 8 9"},
       [](TJGdata& e, ReaderState&) {
         // Neither -45 nor 400 is brought into the range of one turn. Of the nine numbers in the
         // second record the first seven are used, and 8 and 9 are dropped.
         Acc::Add(e, e.EntArc, e.EntArcN, kEntArc) = {kPlain, 1, 2, 3, -45, 400, 0.5, 1e-3};
         Acc::Add(e, e.EntArc, e.EntArcN, kEntArc) = {kPlain, 1, 2, 3, 4, 5, 6, 7};
       }},
  });
}

TEST(ReaderEntities, TextKeywordsAndWords) {
  // The position in this array is the code expected in the record's no field, so the order
  // matters: ch is 0 and cs is 2, which the dimension cases rely on too.
  const char* keywords[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
  for (int32_t code = 0; code < 10; ++code) {
    const std::string kw = keywords[code];
    SCOPED_TRACE(kw);
    // The case list must stay inside the call. Its lines are pointers into temporary strings that
    // live until the end of this full expression, so a list kept in a variable would hold dangling
    // pointers.
    RunCases({
        {"keyword", {(kw + " 1 2 3 4 \"a b").c_str(), (kw + " 5 6 7 8 plain words").c_str()},
         [&](TJGdata& e, ReaderState&) {
           // Style 1 is current after the defaults: its size and colour 2.
           const TJwwEntAttr a{0, 0, 0, 2, 1, 0, 0};
           // A leading quote mark makes the rest of the line the text, blank included, and is not
           // stored itself. Without it the text is one word, so "plain words" gives "plain".
           Acc::Add(e, e.EntText, e.EntTextN, kEntText) = {a, code, 0, 1, 3, 3, 0, 1, 2,
                                                           3, 4, kFont, u"a b"};
           Acc::Add(e, e.EntText, e.EntTextN, kEntText) = {a, code, 0, 1, 3, 3, 0, 5, 6,
                                                           7, 8, kFont, u"plain"};
         }},
    });
  }
  // The word count decides here. "ch 1 2 3" has four words and becomes a line from 0,1 to 2,3, its
  // first word reading as 0. The six words of "cx 1 2 3 4 t" fit neither a text nor a line and
  // leave the model unchanged.
  RunCases({
      {"a text record with three numbers is a line", {"ch 1 2 3"},
       [](TJGdata& e, ReaderState&) { AddLine(e, kPlain, 0, 0, 1, 2, 3); }},
      {"other c words are no text", {"cx 1 2 3 4 t", "cs1 1 2 3 4 t"},
       [](TJGdata&, ReaderState&) {}},
  });
}

TEST(ReaderEntities, TextStyleDecidesSizeAndColour) {
  const struct {
    const char* style;
    int32_t cn;
    double mw, mh, md;
    int32_t col;
  } cases[] = {
      {"cn3", 3, 3, 13, 23, 33},  // from the style table
      {"cn10", 10, 10, 20, 30, 40},
      {"cn0", 0, 1.5, 2.5, 0.5, 7},  // the free style's own values
      {"cn11", 11, 1.5, 2.5, 0.5, 7},  // no such style: the text's own values as well
      {"cn-1", -1, 1.5, 2.5, 0.5, 7},
  };
  // Style k gets the values k, 10+k, 20+k and 30+k, so a mixed-up table or a neighbouring style
  // shows at once: style 3 must give 3, 13, 23 and 33.
  const std::string hcw = "hcw" + Numbers(1, 10), hch = "hch" + Numbers(11, 10),
                    hcd = "hcd" + Numbers(21, 10), hcc = "hcc" + Numbers(31, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // The style under test comes last, after cn0 has set the free values that cn11 and cn-1 must
    // fall back to.
    const auto d = Read({hcw.c_str(), hch.c_str(), hcd.c_str(), hcc.c_str(), "cn0 1.5 2.5 0.5 7",
                         "lc5", "cc6", "cn\"$Font A", c.style, "ch 1 2 3 4 \"x"});
    // This has to stop the test, since the next line takes element 0 of an array that is empty
    // when no text was stored.
    ASSERT_EQ(d->EntTextN, 1);
    const TJwwEntText& t = d->EntText[0];
    EXPECT_EQ(t.mw, c.mw);
    EXPECT_EQ(t.mh, c.mh);
    EXPECT_EQ(t.md, c.md);
    EXPECT_EQ(t.att.Col, c.col);  // the text colour replaces the line colour 5
    // The number is kept as written even where no such style exists: -1 and 11 stay -1 and 11
    // although their sizes come from elsewhere.
    EXPECT_EQ(t.cn, c.cn);
    EXPECT_EQ(t.cc, 6);
    EXPECT_EQ(t.fo, u"Font A");
  }
}

TEST(ReaderEntities, PointsMarksAndBlocks) {
  RunCases({
      {"point takes the point colour", {"pt 1 2", "pn4", "lc9", "pt 3 4"},
       [](TJGdata& e, ReaderState& s) {
         Acc::Add(e, e.EntPnt, e.EntPntN, kEntPnt) = {kPlain, 1, 2};
         // The point has colour 4 from pn4, although lc9 came later: line and point colours are
         // separate states, and both are expected below.
         Acc::Add(e, e.EntPnt, e.EntPntN, kEntPnt) = {{0, 0, 0, 4, 1, 0, 0}, 3, 4};
         e.CurCol = s.Col = 9;
         s.FlgCol = false;
         s.PtCol = 4;
       }},
      {"pt with three numbers is a line", {"pt 1 2 3"},
       [](TJGdata& e, ReaderState&) { AddLine(e, kPlain, 0, 0, 1, 2, 3); }},
      {"mark", {"pn3", "pt 1 2 1.5 90 12", "pt 1 2 1.5 90 7.5 extra"},
       [](TJGdata& e, ReaderState& s) {
         const TJwwEntAttr a{0, 0, 0, 3, 1, 0, 0};
         Acc::Add(e, e.EntMark, e.EntMarkN, kEntMark) = {a, 1, 2, 1.5, 90, 12};
         // The code has to be an integer. 7.5 is not cut down to 7 but gives 0, and the extra word
         // after it is ignored.
         Acc::Add(e, e.EntMark, e.EntMarkN, kEntMark) = {a, 1, 2, 1.5, 90, 0};
         s.PtCol = 3;
       }},
      {"block name is text", {"BL 1 2 12.50 more", "BL 3 4 \"部品 A"},
       [](TJGdata& e, ReaderState&) {
         // The name must not pass through a number, or 12.50 would lose its last zero. Unquoted it
         // ends at the blank before "more"; quoted, as in the next record, it keeps its blank.
         Acc::Add(e, e.EntBlk, e.EntBlkN, kEntBlk) = {kPlain, 1, 2, u"12.50"};
         Acc::Add(e, e.EntBlk, e.EntBlkN, kEntBlk) = {kPlain, 3, 4, U16("部品 A")};
       }},
  });
}

TEST(ReaderEntities, CurvedSolids) {
  RunCases({
      {"sc se so sg",
       {"lc10 77", "sc 1 2 3 4 5 6 7 8", "se 1 2 3 4 5 6 7 8.5", "so 1 2 3 4 5 6 7 8.5",
        "sg 9 8 7 6 5 4 3 2 1"},
       [](TJGdata& e, ReaderState& s) {
         // The two numbers of "lc10 77" go separate ways: 10 is the colour in the attributes, 77
         // the solids' own Color.
         const TJwwEntAttr a{0, 0, 0, 10, 1, 0, 0};
         Acc::Add(e, e.EntSldC, e.EntSldCN, kEntSldC) = {a, 77, 1, 2, 3, 4, 5, 6, 7, 8};
         // A last number of 8.5 is stored as 0 for se, while so keeps it as 8.5. For sg the ninth
         // number is dropped.
         Acc::Add(e, e.EntSldE, e.EntSldEN, kEntSldE) = {a, 77, 1, 2, 3, 4, 5, 6, 7, 0};
         Acc::Add(e, e.EntSldO, e.EntSldON, kEntSldO) = {a, 77, 1, 2, 3, 4, 5, 6, 7, 8.5};
         Acc::Add(e, e.EntSldG, e.EntSldGN, kEntSldG) = {a, 77, 9, 8, 7, 6, 5, 4, 3, 2};
         e.CurCol = s.Col = 10;
         s.FlgCol = false;
         s.SlCol = 77;
       }},
      {"too few words", {"sc 1 2 3 4 5 6 7", "so 1 2 3", "sg 1 2 3"},
       [](TJGdata& e, ReaderState&) {
         AddLine(e, kPlain, 0, 0, 1, 2, 3);
         AddLine(e, kPlain, 0, 0, 1, 2, 3);
       }},
  });
}

// Which kind a solid by points is stored as, and its points in order.
struct SolidCase {
  const char* line;
  // The kind expected in the index entry, which differs from the number of points written whenever
  // corners fall together.
  int32_t kind;
  // The x and y values in turn, so the length is twice the number of corners left.
  std::vector<double> points;
};

// Follows the first index entry to the array of its kind and takes record 0 there, so the model
// must hold at least one entity. Another kind gives an empty list, which matches no case.
std::vector<double> SolidPoints(const TJGdata& d) {
  switch (d.EntNo[0].yn) {
    case kEntSld2: {
      const auto& s = d.EntSld2[0];
      return {s.x1, s.y1, s.x2, s.y2};
    }
    case kEntSld3: {
      const auto& s = d.EntSld3[0];
      return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
    }
    case kEntSld4: {
      const auto& s = d.EntSld4[0];
      return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
    }
    default:
      return {};
  }
}

// The value for another kind, -1, cannot be taken for the 42 that the test sets.
int32_t SolidColour(const TJGdata& d) {
  switch (d.EntNo[0].yn) {
    case kEntSld2: return d.EntSld2[0].Color;
    case kEntSld3: return d.EntSld3[0].Color;
    case kEntSld4: return d.EntSld4[0].Color;
    default: return -1;
  }
}

TEST(ReaderEntities, SolidsByPointsDropCoincidentCorners) {
  // The gaps fix the tolerance from both sides: corners 1e-12 apart in one coordinate coincide,
  // corners 1e-11 apart do not. With three points only neighbours are compared, so 1,1 5,5 1,1
  // stays a three-point solid. With four points each of the six pairs counts: 1,1 2,2 1,1 4,4
  // loses its third corner and leaves 1,1 2,2 4,4.
  const SolidCase cases[] = {
      {"sl 1 1 1 1", kEntSld2, {1, 1, 1, 1}},  // two points: kept as they come
      {"sl 1 2 3 4", kEntSld2, {1, 2, 3, 4}},
      // three points
      {"sl 1 1 1 1 5 5", kEntSld2, {1, 1, 5, 5}},
      {"sl 1 1 5 5 5 5", kEntSld2, {1, 1, 5, 5}},
      {"sl 1 1 5 5 1 1", kEntSld3, {1, 1, 5, 5, 1, 1}},
      {"sl 0 0 1 0 1 1", kEntSld3, {0, 0, 1, 0, 1, 1}},
      {"sl 0 0 1e-13 0 5 5", kEntSld2, {0, 0, 5, 5}},
      {"sl 0 0 0 1e-12 5 5", kEntSld2, {0, 0, 5, 5}},
      {"sl 0 0 1e-11 0 5 5", kEntSld3, {0, 0, 1e-11, 0, 5, 5}},
      {"sl 0 0 5 5 5 5.0000000000001", kEntSld2, {0, 0, 5, 5}},
      {"sl 0 0 5 5 5 5.00000000001", kEntSld3, {0, 0, 5, 5, 5, 5.00000000001}},
      // four points, in the order the rules are tried
      {"sl 1 1 1 1 1 1 9 9", kEntSld2, {1, 1, 9, 9}},
      {"sl 1 1 1 1 1 1 1 1", kEntSld2, {1, 1, 1, 1}},
      {"sl 1 1 5 5 5 5 5 5", kEntSld2, {1, 1, 5, 5}},
      {"sl 1 1 1 1 7 7 7 7", kEntSld2, {1, 1, 7, 7}},
      {"sl 1 1 2 2 3 3 1 1", kEntSld3, {1, 1, 2, 2, 3, 3}},
      {"sl 1 1 2 2 3 3 2 2", kEntSld3, {1, 1, 2, 2, 3, 3}},
      {"sl 1 1 2 2 3 3 3 3", kEntSld3, {1, 1, 2, 2, 3, 3}},
      {"sl 1 1 2 2 1 1 4 4", kEntSld3, {1, 1, 2, 2, 4, 4}},
      {"sl 1 1 2 2 2 2 4 4", kEntSld3, {1, 1, 2, 2, 4, 4}},
      {"sl 1 1 1 1 3 3 4 4", kEntSld3, {1, 1, 3, 3, 4, 4}},
      {"sl 0 0 1 0 1 1 0 1", kEntSld4, {0, 0, 1, 0, 1, 1, 0, 1}},
      {"sl 0 0 1 0 1 1 0 1 9 9", kEntSld4, {0, 0, 1, 0, 1, 1, 0, 1}},
      {"sl 0 0 1e-13 -1e-13 3 3 4 4", kEntSld3, {0, 0, 3, 3, 4, 4}},
      {"sl 0 0 1e-11 0 3 3 4 4", kEntSld4, {0, 0, 1e-11, 0, 3, 3, 4, 4}},
      {"sl 0 0 1 1 2 2 1e-13 1e-13", kEntSld3, {0, 0, 1, 1, 2, 2}},
      {"sl 0 0 1 1 2 2 0 1e-11", kEntSld4, {0, 0, 1, 1, 2, 2, 0, 1e-11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The z2 record is there for the last check of the loop: the solid must use up the attribute
    // bits whichever kind it is stored as.
    const auto d = Read({"lc10 42", "z2", c.line});
    // Without an entity the helpers below would read past the end of the index, so this check
    // stops the test.
    ASSERT_EQ(d->EntN, 1);
    EXPECT_EQ(d->EntNo[0].yn, c.kind);
    EXPECT_EQ(d->EntNo[0].no, 0);
    EXPECT_EQ(d->EntSld2N + d->EntSld3N + d->EntSld4N, 1);
    // The comparison is exact. Corners that remain must be the ones given, not averages: 0,0 and
    // 1e-13,0 leave 0,0.
    EXPECT_EQ(SolidPoints(*d), c.points);
    EXPECT_EQ(SolidColour(*d), 42);
    EXPECT_EQ(Acc::State(*d).Attr, 0);
  }
}

TEST(ReaderEntities, AnyFourWordLineIsALine) {
  // Exactly four words make a line, whatever the first one is. "ci 1 2 3 4 5 6" has seven, too
  // many for a circle or a line and too few for an arc, so it leaves nothing.
  RunCases({
      {"numbers", {"1 2 3 4", "-1.5 1e3 .5 5."},
       [](TJGdata& e, ReaderState&) {
         AddLine(e, kPlain, 0, 1, 2, 3, 4);
         // A missing digit on either side of the point is accepted, and so is an exponent: 1e3, .5
         // and 5. read as 1000, 0.5 and 5.
         AddLine(e, kPlain, 0, -1.5, 1000, 0.5, 5);
       }},
      {"a first word that is no number reads as 0", {"abc 2 3 4", "ci 1 2 3 4 5 6"},
       [](TJGdata& e, ReaderState&) { AddLine(e, kPlain, 0, 0, 2, 3, 4); }},
      {"zero length is kept", {"5 5 5 5"},
       [](TJGdata& e, ReaderState&) { AddLine(e, kPlain, 0, 5, 5, 5, 5); }},
  });
}

TEST(ReaderEntities, AttributeBitsAndPointNumberGoToTheNextEntityOnly) {
  RunCases({
      {"circle", {"z3", "ci 1 2 3", "ci 4 5 6"},
       [](TJGdata& e, ReaderState&) {
         // The z number names a bit, counted from 1: z3 sets bit 2, value 4, and z4 below gives 8.
         Acc::Add(e, e.EntCirc, e.EntCircN, kEntCirc) = {{0, 0, 0, 1, 1, 0, 4}, 1, 2, 3};
         Acc::Add(e, e.EntCirc, e.EntCircN, kEntCirc) = {kPlain, 4, 5, 6};
       }},
      {"state records in between keep them", {"z1", "hhp5", "lc2", "lgn x", "1 2 3 4", "1 2 3 4"},
       [](TJGdata& e, ReaderState& s) {
         AddLine(e, {5, 0, 0, 2, 1, 0, 1}, 0, 1, 2, 3, 4);
         // The bits and the point number 5 are gone after one entity, but colour 2 stays, being
         // lasting state.
         AddLine(e, {0, 0, 0, 2, 1, 0, 0}, 0, 1, 2, 3, 4);
         e.CurCol = s.Col = 2;
         s.FlgCol = false;
         // The name is everything behind lgn, so the blank is part of it.
         e.LGrpName[0] = u" x";
       }},
      {"an ignored record does not use them", {"z4", "ci 1 2 3 ", "pt 1 2"},
       [](TJGdata& e, ReaderState&) {
         // The blank at the end makes the circle record ignored, so the 8 from z4 is still waiting
         // when the point comes.
         Acc::Add(e, e.EntPnt, e.EntPntN, kEntPnt) = {{0, 0, 0, 1, 1, 0, 8}, 1, 2};
       }},
  });
}

TEST(ReaderEntities, PolylineRuns) {
  RunCases({
      {"runs are numbered",
       {"pl", "0 0 1 0", "1 0 1 1", "1 1 0 1", "#", "5 5 6 6", "pl", "7 7 8 8"},
       [](TJGdata& e, ReaderState& s) {
         AddLine(e, kPlain, 1, 0, 0, 1, 0);
         AddLine(e, kPlain, 1, 1, 0, 1, 1);
         AddLine(e, kPlain, 1, 1, 1, 0, 1);
         AddLine(e, kPlain, 0, 5, 5, 6, 6);
         // Numbering goes on across the plain line in between: the second pl starts run 2. A line
         // outside a run has 0.
         AddLine(e, kPlain, 2, 7, 7, 8, 8);
         s.CrvNo = 2;
         s.CrvFl = true;
       }},
      {"a colour record ends the run", {"pl", "0 0 1 0", "lc2", "1 0 1 1"},
       [](TJGdata& e, ReaderState& s) {
         AddLine(e, kPlain, 1, 0, 0, 1, 0);
         AddLine(e, {0, 0, 0, 2, 1, 0, 0}, 0, 1, 0, 1, 1);
         e.CurCol = s.Col = 2;
         s.FlgCol = false;
         // Only the flag falls when a run ends. The number stays at 1, so that the next pl can
         // count on from it.
         s.CrvNo = 1;
       }},
  });

  // These strings are named because the table of keepers holds pointers into them until its loop
  // is done.
  const std::string hs = "hs" + Numbers(1, 16), hcw = "hcw" + Numbers(1, 10),
                    rgb = "hrgb" + Numbers(1, 8);
  // Several of these, such as lc1, lt1 and pn1, repeat the value already in force. It is the
  // record that ends the run, not a change of value.
  const char* enders[] = {"lg1", "ly1", "lc1", "lt1", "lw1", "cn\"$F", "cn1", "cc1", "pn1", "#",
                          "msg", "ci 1 2 3", "ci 1 2 3 4 5 6 7", "ch 1 2 3 4 t", "cs 1 2 3 4 t",
                          "pt 1 2", "pt 1 2 3 4 5", "BL 1 2 b", "sl 1 2 3 4", "sl 1 2 3 4 5 6",
                          "sl 1 2 3 4 5 6 7 8", "sc 1 2 3 4 5 6 7 8", "se 1 2 3 4 5 6 7 8",
                          "so 1 2 3 4 5 6 7 8", "sg 1 2 3 4 5 6 7 8"};
  for (const char* x : enders) {
    SCOPED_TRACE(x);
    const auto d = Read({"pl", "0 0 1 0", x});
    EXPECT_FALSE(Acc::State(*d).CrvFl);
  }
  const char* keepers[] = {"z1", "hhp5", "hp1 1 2", "lgnX", "lynX", "hk 1", hs.c_str(),
                           "hzs 1 2", hcw.c_str(), "bz", "hn 1 2 3 4", rgb.c_str(), "file=x",
                           "xyz", "ci 1 2 3 ", ""};
  for (const char* x : keepers) {
    SCOPED_TRACE(x);
    const auto d = Read({"pl", "0 0 1 0", x, "1 0 1 1"});
    EXPECT_TRUE(Acc::State(*d).CrvFl);
    // Exactly two lines also shows that the record in between made no line of its own, and it
    // guards the access to the second one.
    ASSERT_EQ(d->EntLineN, 2);
    EXPECT_EQ(d->EntLine[1].CrvNo, 1);
  }
}

TEST(ReaderEntities, Dimensions) {
  // The text of "cs 1 2 3 4 100" read with the defaults: code 2 for cs, style 1 with its size 3,
  // 3, 0 and its colour 2.
  const TJwwEntText dimText{{0, 0, 0, 2, 1, 0, 0}, 2, 0, 1, 3, 3, 0, 1, 2, 3, 4, kFont, u"100"};
  RunCases({
      {"cs without msg is a text", {"cs 1 2 3 4 100"},
       [&](TJGdata& e, ReaderState&) { Acc::Add(e, e.EntText, e.EntTextN, kEntText) = dimText; }},
      {"msg, line, cs", {"msg", "10 20 30 40", "cs 1 2 3 4 100"},
       [&](TJGdata& e, ReaderState&) {
         // A line after msg does not go into the line array or the index. It waits in EntSunLine
         // until cs builds the dimension with a copy of it.
         e.EntSunLine = {kPlain, 0, 10, 20, 30, 40};
         auto& d = Acc::Add(e, e.EntDim, e.EntDimN, kEntDim);
         d.att = kPlain;
         d.lin = e.EntSunLine;
         d.txt = dimText;
       }},
      {"msg and cs alone use the line in waiting", {"msg", "cs 1 2 3 4 100"},
       [&](TJGdata& e, ReaderState&) {
         auto& d = Acc::Add(e, e.EntDim, e.EntDimN, kEntDim);
         d.att = kPlain;
         // The waiting line of a fresh model runs from 0,0 to 1,0, so a dimension without a line
         // of its own still gets one of length 1.
         d.lin = {kPlain, 0, 0, 0, 1, 0};
         d.txt = dimText;
       }},
      {"the line in waiting stays for the next dimension",
       {"msg", "10 20 30 40", "cs 1 2 3 4 100", "msg", "cs 1 2 3 4 100"},
       [&](TJGdata& e, ReaderState&) {
         e.EntSunLine = {kPlain, 0, 10, 20, 30, 40};
         for (int k = 0; k < 2; ++k) {
           // The reference is taken anew in each round because the array may have moved.
           auto& d = Acc::Add(e, e.EntDim, e.EntDimN, kEntDim);
           d.att = kPlain;
           d.lin = e.EntSunLine;
           d.txt = dimText;
         }
       }},
      {"attributes of line and text are their own",
       {"lc3", "msg", "10 20 30 40", "z2", "hhp3", "5 6 7 8", "lc5", "z1", "cs 1 2 3 4 100"},
       [&](TJGdata& e, ReaderState& s) {
         // The last line wins, with the bits and point number given just before it.
         e.EntSunLine = {{3, 0, 0, 3, 1, 0, 2}, 0, 5, 6, 7, 8};
         auto& d = Acc::Add(e, e.EntDim, e.EntDimN, kEntDim);
         // The dimension takes the state at the cs record: colour 5 and the bit from z1. Point
         // number 3 and the bit from z2 went to the line before it.
         d.att = {0, 0, 0, 5, 1, 0, 1};
         d.lin = e.EntSunLine;
         d.txt = dimText;
         d.txt.att.Attr = 1;
         // CurCol keeps the first colour of the file, 3, while the running state has moved on to
         // 5.
         e.CurCol = 3;
         s.Col = 5;
         s.FlgCol = false;
       }},
      {"another text or entity ends the dimension",
       {"msg", "ch 1 2 3 4 100", "1 2 3 4", "msg", "ci 1 2 3", "1 2 3 4", "msg", "#", "1 2 3 4"},
       [&](TJGdata& e, ReaderState&) {
         auto t = dimText;
         t.no = 0;
         Acc::Add(e, e.EntText, e.EntTextN, kEntText) = t;
         // Had the dimension still been open, these four numbers would have gone to EntSunLine.
         // That they are a line entity shows that the text closed it.
         AddLine(e, kPlain, 0, 1, 2, 3, 4);
         Acc::Add(e, e.EntCirc, e.EntCircN, kEntCirc) = {kPlain, 1, 2, 3};
         AddLine(e, kPlain, 0, 1, 2, 3, 4);
         AddLine(e, kPlain, 0, 1, 2, 3, 4);
       }},
  });
}

TEST(ReaderEntities, ArraysGrowInBlocksAndTheIndexFollows) {
  TJGdata d;
  // Each line is read by a call of its own, so the array has to grow on the way: the 1001st circle
  // needs a second block of 1000.
  for (int k = 0; k < 1001; ++k) Acc::Parse(d, u"ci 1 2 3");
  Acc::Parse(d, u"1 2 3 4");
  EXPECT_EQ(d.EntCircN, 1001);
  // The size of an array is its room, not its number of records; that is kept in the matching N
  // field.
  EXPECT_EQ(d.EntCirc.size(), 2000u);
  EXPECT_EQ(d.EntLine.size(), 1000u);
  EXPECT_EQ(d.EntN, 1002);
  EXPECT_EQ(d.EntNo.size(), 2000u);
  EXPECT_EQ(d.EntNo[1000].yn, kEntCirc);
  EXPECT_EQ(d.EntNo[1000].no, 1000);
  EXPECT_EQ(d.EntNo[1001].yn, kEntLine);
  // The no field counts within a kind. Entry 1001 of the index is the first line, so it holds 0.
  EXPECT_EQ(d.EntNo[1001].no, 0);
}

// The room of each kind comes from the count of the text's first words, at once: the circles'
// array is not moved to one twice its size on the way (the growth alone leaves room for 4000
// after 2001), and a kind the text lacks gets none (room that is never written costs nothing).
TEST(ReaderEntities, ArraysGetTheirRoomAtOnceFromTheText) {
  std::u16string text;
  // The whole text goes to the reader in one call, unlike in the test above, so that its words can
  // be counted before the first record is stored.
  for (int k = 0; k < 2500; ++k) text += u"ci 1 2 3\r\n";
  text += u"1 2 3 4\r\n";
  TJGdata d;
  Acc::Parse(d, text);
  EXPECT_EQ(d.EntCircN, 2500);
  EXPECT_EQ(d.EntCirc.size(), 3000u);
  EXPECT_EQ(d.EntCirc.capacity(), 3000u);
  EXPECT_EQ(d.EntLine.capacity(), 1000u);
  // The index needs 2501 entries, one for each circle and one for the line, which round up to
  // 3000.
  EXPECT_EQ(d.EntNo.capacity(), 3000u);
  EXPECT_EQ(d.EntText.capacity(), 0u);
}

}  // namespace
