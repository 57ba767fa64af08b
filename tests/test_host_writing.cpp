// The stand-in host writing its new drawing: whatever it does not hand over (geometry the
// writer refuses, entities outside the rectangle) goes back to the file exactly as it was read,
// its own lines byte for byte, with the attributes it had; a drawing kept whole is the file it
// came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/apply.h"
#include "host/drawing.h"
#include "platform/files.h"
#include "testutil.h"

namespace {

using testutil::TempDir;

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
    TempDir dir;
    host::Drawing drawing;
    ASSERT_TRUE(host::ReadDrawing(drawing, testutil::FixturePath(u"host/refused.txt")));
    const TJGdata& dm = drawing.model;
    ASSERT_EQ(dm.EntN, 31);

    TJGdata sel;
    host::HandOver handed;
    std::vector<int32_t> refused;
    int32_t outside = 0;
    const host::Rect right{0.0, -100.0, 100.0, 100.0};
    host::Select(dm, c.rect ? &right : nullptr, sel, handed, refused, outside);
    // Of each half: the zero-length lines (one free, one in a run), circles of radius 0, arcs
    // of radius 0, blank texts and the code-1 solids; of the right half also a flat arc, a ring
    // whose inside is not inside, a text without direction, a dimension of length 0 and solids
    // with repeated corners.
    EXPECT_EQ(refused.size(), c.rect ? 14u : 21u);
    EXPECT_EQ(outside, c.rect ? 11 : 0);

    const std::u16string temp = dir.Path(u"JWC_TEMP.TXT");
    ASSERT_TRUE(host::SaveFile(sel, temp, true, host::Layout::HandOver));
    ASSERT_TRUE(host::ReadBytes(temp, handed.bytes));
    if (c.factor) ToolWithFactor(temp);

    host::Drawing next, result;
    host::Applied applied;
    std::string error;
    ASSERT_TRUE(host::ApplyResult(drawing, handed, temp, next, result, applied, error)) << error;
    EXPECT_EQ(applied.outcome, c.factor ? host::Outcome::Applied : host::Outcome::Unchanged);
    const std::u16string path = dir.Path(u"new.txt");
    ASSERT_TRUE(host::SaveDrawing(next, path));

    // Every entity not handed over: its own lines in the file as they were read, and read back
    // with the attributes it had.
    const std::vector<std::u16string> file = Lines(path);
    host::Drawing back;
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
    // And nothing else but what the tool gave back.
    EXPECT_EQ(back.model.EntN, dm.EntN);
    EXPECT_EQ(records, SortedRecords(next));
    if (c.factor) {
      // The circles taken (radius 10, the arc 20) came back changed, the others stayed.
      int32_t changed = 0;
      for (int32_t i = 0; i < back.model.EntCircN; ++i) changed += back.model.EntCirc[static_cast<std::size_t>(i)].cr == 15.0;
      for (int32_t i = 0; i < back.model.EntArcN; ++i) changed += back.model.EntArc[static_cast<std::size_t>(i)].cr == 30.0;
      EXPECT_EQ(changed, c.rect ? 2 : 3);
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
  host::ParseDrawing(d, u"lg1\r\nz1\r\nlc3\r\nhhp4\r\nci 1 1 0\r\nmsg\r\n0 0 0 0\r\ncs 0 1 1 0 \"5\r\n"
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
