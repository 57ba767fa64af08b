// The stand-in host writing its new drawing: whatever it does not hand over (geometry the
// writer refuses, entities outside the rectangle) goes back to the file exactly as it was read,
// its own lines byte for byte, with the attributes it had; a drawing kept whole is the file it
// came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/apply.h"
#include "host/drawing.h"
#include "platform/files.h"
#include "testutil.h"

namespace {

using testutil::TempDir;

// As the host does: other tests press Escape on the same desktop meanwhile.
const bool kEscapeIgnored = [] {
  host::IgnoreEscape();
  return true;
}();

// The lines of a file the host wrote (UTF-8 with mark, CR LF).
std::vector<std::u16string> Lines(const std::u16string& path) {
  std::vector<std::u16string> lines;
  EXPECT_TRUE(platform::ReadTextFile(path, lines).ok);
  return lines;
}

bool HoldsInARow(const std::vector<std::u16string>& file, std::span<const std::u16string> own) {
  return std::search(file.begin(), file.end(), own.begin(), own.end()) != file.end();
}

std::vector<std::u16string> SortedRecords(const host::Drawing& d) {
  std::vector<std::u16string> r;
  for (int32_t i = 0; i < d.model.EntN; ++i) r.push_back(host::EntityRecord(d, i));
  std::sort(r.begin(), r.end());
  return r;
}

// What the tool does with the factor 1.5: "hd", then every entity it was handed with its radius
// changed, through the writer.
void ToolWithFactor(const std::u16string& temp) {
  TJGdata t;
  ASSERT_TRUE(t.OpenTempFile(temp));
  for (int32_t i = 0; i < t.EntCircN; ++i) t.EntCirc[static_cast<std::size_t>(i)].cr *= 1.5;
  for (int32_t i = 0; i < t.EntArcN; ++i) t.EntArc[static_cast<std::size_t>(i)].cr *= 1.5;
  t.StopJwwGaibu();
  t.S_Init();
  t.SendMem(std::u16string(u"hd"));
  t.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(t.SaveTempFile(temp));
}

// The host's steps on `drawing`: the selection (all, or what lies in rect), the hand-over in
// UTF-8, the tool (cancelling, or with the factor 1.5), carrying out, the new drawing written
// and read back into `back`. Every entity not handed over must be in the file as read: its own
// lines in a row, and its record (attributes and lines) among those read back; and the file
// holds nothing but those and what the tool gave back.
void CarryOutAndCheck(const host::Drawing& drawing, const host::Rect* rect, bool factor,
                      host::Drawing& back, std::vector<int32_t>& refused, int32_t& outside) {
  const TJGdata& dm = drawing.model;
  TempDir dir;
  TJGdata sel;
  host::HandOver handed;
  host::Select(dm, rect, sel, handed, refused, outside);
  const std::u16string temp = dir.Path(u"JWC_TEMP.TXT");
  ASSERT_TRUE(host::SaveFile(sel, temp, true, host::Layout::HandOver));
  ASSERT_TRUE(host::ReadBytes(temp, handed.bytes));
  {
    // As the host checks before it starts the tool: the hand-over reads back as it was made
    // (the blocks last).
    TJGdata check;
    ASSERT_TRUE(check.OpenTempFile(temp));
    const auto sorted = [](const TJGdata& m) {
      std::vector<std::u16string> r;
      for (int32_t i = 0; i < m.EntN; ++i)
        r.push_back(host::EntityRecord(m, m.EntNo[static_cast<std::size_t>(i)]));
      std::sort(r.begin(), r.end());
      return r;
    };
    ASSERT_EQ(sorted(sel), sorted(check));
  }
  if (factor) ToolWithFactor(temp);

  host::Drawing next, result;
  host::Applied applied;
  std::string error;
  ASSERT_TRUE(host::ApplyResult(drawing, handed, temp, next, result, applied, error)) << error;
  EXPECT_EQ(applied.outcome, factor ? host::Outcome::Applied : host::Outcome::Unchanged);
  const std::u16string path = dir.Path(u"new.txt");
  ASSERT_TRUE(host::SaveDrawing(next, path));

  const std::vector<std::u16string> file = Lines(path);
  ASSERT_TRUE(host::ReadDrawing(back, path));
  const std::vector<std::u16string> records = SortedRecords(back);
  std::vector<bool> isHanded(static_cast<std::size_t>(dm.EntN), false);
  for (int32_t p : handed.positions) isHanded[static_cast<std::size_t>(p)] = true;
  for (int32_t i = 0; i < dm.EntN; ++i) {
    if (isHanded[static_cast<std::size_t>(i)]) continue;
    const std::u16string record = host::EntityRecord(drawing, i);
    SCOPED_TRACE(testutil::U8(record));
    EXPECT_TRUE(HoldsInARow(file, drawing.Own(i)));
    EXPECT_TRUE(std::binary_search(records.begin(), records.end(), record));
  }
  EXPECT_EQ(back.model.EntN, dm.EntN);
  EXPECT_EQ(records, SortedRecords(next));
}

const host::Rect kRightHalf{0.0, -100.0, 100.0, 100.0};

// tests/fixtures/host/refused.txt holds each kind of entity the writer refuses twice, left of
// x = 0 and right of it, with attribute bits, an indicated point, a style of its own, solid
// colours and zero-length lines inside polyline runs, and a few entities it takes.
TEST(HostWriting, EveryEntityNotHandedOverIsWrittenAsRead) {
  struct Case {
    const char* name;
    bool rect;    // hand over only the right half
    bool factor;  // the tool changes the radii (else it cancels)
  };
  const Case cases[] = {
      {"all, cancelled", false, false},
      {"all, factor 1.5", false, true},
      {"right half, cancelled", true, false},
      {"right half, factor 1.5", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Drawing drawing, back;
    ASSERT_TRUE(host::ReadDrawing(drawing, testutil::FixturePath(u"host/refused.txt")));
    ASSERT_EQ(drawing.model.EntN, 31);
    std::vector<int32_t> refused;
    int32_t outside = 0;
    CarryOutAndCheck(drawing, c.rect ? &kRightHalf : nullptr, c.factor, back, refused, outside);
    // Of each half: the zero-length lines (one free, one in a run), circles of radius 0, arcs
    // of radius 0, blank texts and the code-1 solids; of the right half also a flat arc, a ring
    // whose inside is not inside, a text without direction, a dimension of length 0 and solids
    // with repeated corners.
    EXPECT_EQ(refused.size(), c.rect ? 14u : 21u);
    EXPECT_EQ(outside, c.rect ? 11 : 0);
    if (c.factor) {
      // The circles taken (radius 10, the arc 20) came back changed, the others stayed.
      int32_t changed = 0;
      for (int32_t i = 0; i < back.model.EntCircN; ++i)
        changed += back.model.EntCirc[static_cast<std::size_t>(i)].cr == 15.0;
      for (int32_t i = 0; i < back.model.EntArcN; ++i)
        changed += back.model.EntArc[static_cast<std::size_t>(i)].cr == 30.0;
      EXPECT_EQ(changed, c.rect ? 2 : 3);
    }
  }
}

// A random drawing of n entities of every kind, a quarter of them degenerate (lengths, radii,
// flatness 0, blank or directionless texts, repeated corners, codes the host does not know),
// among attribute lines of every kind, polyline runs and dimensions.
std::u16string RandomDrawing(std::mt19937& rng, int n) {
  const auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
  const auto coord = [&] {
    const int v = pick(20001) - 10000;  // -100 … 100 in steps of 0.01
    return std::to_string(v / 100) + (v % 100 != 0 ? "." + std::to_string(std::abs(v % 100)) : "");
  };
  const auto num = [&](int lo, int hi) { return std::to_string(lo + pick(hi - lo + 1)); };
  std::string s = "hs 1 2 5 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nhch 2 2.5 3 3.5 4 5 6 7 8 10\r\n";
  const auto line = [&](const std::string& l) { s += l + "\r\n"; };
  for (int e = 0; e < n; ++e) {
    while (pick(3) == 0) {
      static const char* const attrs[] = {"lg", "ly", "lc", "lt", "lw", "cn", "cn0", "cc",
                                          "font", "pn", "lc10", "z", "hhp"};
      const std::string a = attrs[pick(13)];
      if (a == "lg" || a == "ly") line(a + "0123456789ABCDEF"[pick(16)]);
      else if (a == "cn0") line("cn0 " + num(1, 5) + " " + num(1, 5) + " 0 " + num(1, 9));
      else if (a == "font") line(pick(2) ? "cn\"$ＭＳ 明朝" : "cn\"$Arial");
      else if (a == "lc10") line("lc10 " + num(0, 16777215));
      else if (a == "z") line("z" + num(1, 5));
      else if (a == "cc") line("cc" + num(0, 8));
      else line(a + num(1, 9));
    }
    const bool bad = pick(4) == 0;
    const std::string x = coord(), y = coord();
    switch (pick(15)) {
      case 0: line(x + " " + y + " " + (bad ? x + " " + y : coord() + " " + coord())); break;
      case 1: line("ci " + x + " " + y + " " + (bad ? "0" : num(1, 30))); break;
      case 2:
        line("ci " + x + " " + y + " " + (bad && pick(2) ? "0" : num(1, 30)) + " 0 " + num(1, 359) +
             " " + (bad ? "0" : "0.5") + " " + num(0, 90));
        break;
      case 3:
        line("c" + std::string(1, "hvsrop"[pick(6)]) + " " + x + " " + y + " " +
             (bad && pick(2) ? "0 0" : "1 0") + " \"" + (bad ? "  　" : "R" + num(1, 99) + " 穴"));
        break;
      case 4: line("pt " + x + " " + y); break;
      case 5:
        line("pt " + x + " " + y + " " + num(0, 3) + " " + num(0, 90) + " " + num(-9, 12));
        break;
      case 6: line("BL " + x + " " + y + " blk" + num(1, 5)); break;
      case 7:
        line("sl " + x + " " + y + " " + (bad ? x + " " + y : coord() + " " + coord()));
        break;
      case 8:
        line("sl " + x + " " + y + " " + coord() + " " + coord() + " " +
             (bad ? x + " " + y : coord() + " " + coord()));
        break;
      case 9:
        line("sl " + x + " " + y + " " + coord() + " " + coord() + " " + coord() + " " + coord() +
             " " + (bad ? x + " " + y : coord() + " " + coord()));
        break;
      case 10:
        line("sc " + x + " " + y + " " + num(1, 20) + " 1 0 0 90 " + (bad ? num(1, 4) : "0"));
        break;
      case 11:
        line("se " + x + " " + y + " " + num(1, 20) + " 0.5 0 0 90 " + (bad ? "1" : "100"));
        break;
      case 12:
        line(std::string(pick(2) ? "so " : "sg ") + x + " " + y + " 10 1 0 0 360 " +
             (bad ? "12" : "5"));
        break;
      case 13:
        line("msg");
        line(x + " " + y + " " + (bad ? x + " " + y : coord() + " " + y));
        line("cs " + x + " " + coord() + " 1 0 \"" + num(1, 200));
        break;
      default:
        line("pl");
        for (int k = pick(3) + 2; k > 0; --k) {
          line(x + " " + y + " " + (pick(4) == 0 ? x + " " + y : coord() + " " + coord()));
          ++e;
        }
        line("#");
        break;
    }
  }
  return testutil::U16(s);
}

// Random drawings as a user would make them: whatever the host does not hand over comes back
// as read, all of it, and the tool's result only adds what it gave back.
TEST(HostWriting, NoEntityOfARandomDrawingIsLost) {
  std::mt19937 rng(22);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("drawing " + std::to_string(k));
    host::Drawing drawing;
    host::ParseDrawing(drawing, RandomDrawing(rng, 200 + 100 * k));
    for (const bool rect : {false, true}) {
      for (const bool factor : {false, true}) {
        SCOPED_TRACE(std::string(rect ? "right half" : "all") +
                     (factor ? ", factor 1.5" : ", cancelled"));
        host::Drawing back;
        std::vector<int32_t> refused;
        int32_t outside = 0;
        CarryOutAndCheck(drawing, rect ? &kRightHalf : nullptr, factor, back, refused, outside);
        EXPECT_GT(refused.size(), 10u);
        if (HasFailure()) return;
      }
    }
  }
}

// A drawing of the writer's own kept whole is written back as the very file it was read from.
TEST(HostWriting, ADrawingKeptWholeIsTheFileItWasReadFrom) {
  {
    const std::u16string path = testutil::FixturePath(u"../../samples/flange.txt");
    host::Drawing d, copy;
    ASSERT_TRUE(host::ReadDrawing(d, path));
    host::CopySettings(d.model, copy.model);
    for (int32_t i = 0; i < d.model.EntN; ++i) host::Keep(d, i, copy);
    TempDir dir;
    ASSERT_TRUE(host::SaveDrawing(copy, dir.Path(u"copy.txt")));
    EXPECT_EQ(testutil::ReadBytes(dir.Path(u"copy.txt")), testutil::ReadBytes(path));
  }
}

// The lines that hold for the next entity only travel with it; those that hold for all that
// follow stay with the drawing.
TEST(HostWriting, AnEntityOwnsItsBitsItsPointAndTheLinesOfItsDimension) {
  host::Drawing d;
  host::ParseDrawing(d,
                     u"lg1\r\nz1\r\nlc3\r\nhhp4\r\nci 1 1 0\r\nmsg\r\n0 0 0 0\r\ncs 0 1 1 0 \"5\r\n"
                     u"msg\r\npl\r\n1 1 2 2\r\n#\r\nz2\r\nmsg\r\n5 5 6 6\r\n#\r\nci 2 2 0\r\n");
  ASSERT_EQ(d.model.EntN, 4);
  const auto own = [&](int32_t i) {
    const auto s = d.Own(i);
    return std::vector<std::u16string>(s.begin(), s.end());
  };
  EXPECT_EQ(own(0), (std::vector<std::u16string>{u"z1", u"hhp4", u"ci 1 1 0"}));
  EXPECT_EQ(own(1), (std::vector<std::u16string>{u"msg", u"0 0 0 0", u"cs 0 1 1 0 \"5"}));
  // A "msg" that a run ended before its line is no dimension's: the line stays a line.
  EXPECT_EQ(own(2), (std::vector<std::u16string>{u"1 1 2 2"}));
  // The line of a dimension that a "#" ended takes the bits before it along: the circle after
  // them has none, as read.
  EXPECT_EQ(own(3), (std::vector<std::u16string>{u"ci 2 2 0"}));
  EXPECT_EQ(d.model.EntCirc[1].att.Attr, 0);
  EXPECT_EQ(testutil::U8(host::EntityRecord(d, 0)), "lg1 ; ly0 ; lc3 ; lt1 ; z1 ; hhp4 ; ci 1 1 0");
}

}  // namespace
