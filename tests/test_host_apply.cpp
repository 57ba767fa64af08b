// The stand-in host carrying out what the tool left in JWC_TEMP.TXT: nothing changes for a
// missing, untouched or "hq" file; "hd" removes what was handed over except blocks; the lines
// after it add entities in file order; the last "lg"/"ly" become the current layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/apply.h"
#include "host/drawing.h"
#include "platform/files.h"
#include "testutil.h"

namespace {

using testutil::TempDir;
using testutil::U16;

// As the host does: other tests press Escape on the same desktop meanwhile.
const bool kEscapeIgnored = [] {
  host::IgnoreEscape();
  return true;
}();

// CR LF lines in UTF-8 with its mark, as the host writes its drawings.
std::string File(const std::vector<std::string>& lines) {
  std::string s = "\xEF\xBB\xBF";
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The entity records of a model in index order.
std::vector<std::string> Records(const TJGdata& d) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < d.EntN; ++i) {
    r.push_back(testutil::U8(host::EntityRecord(d, d.EntNo[static_cast<std::size_t>(i)])));
  }
  return r;
}
std::vector<std::string> Records(const host::Drawing& d) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < d.model.EntN; ++i) r.push_back(testutil::U8(host::EntityRecord(d, i)));
  return r;
}

// A drawing of four entities on layer group 0 / layer 1 (current) and 2 / 3; the circle, the
// block and the text (positions 1, 2, 3) are handed over, the line at position 0 is not.
class HostApply : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::WriteBytes(dir.Path(u"drawing.txt"),
                         File({"hs 1 1 4 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg0", "ly1", "lc2", "lt1",
                               "0 0 10 0", "lg2", "ly3", "ci 5 5 2", "BL 1 1 mark",
                               "ch 0 0 1 0 \"半径 R=2"}));
    ASSERT_TRUE(host::ReadDrawing(drawing, dir.Path(u"drawing.txt")));
    ASSERT_EQ(drawing.model.EntN, 4);
    handed.positions = {1, 2, 3};
    handed.bytes = File({"lg0", "ly1", "lg2", "ly3", "ci 5 5 2", "BL 1 1 mark"});
    testutil::WriteBytes(temp(), handed.bytes);
  }
  std::u16string temp() const { return dir.Path(u"JWC_TEMP.TXT"); }
  bool Apply() { return host::ApplyResult(drawing, handed, temp(), out, result, applied, error); }

  TempDir dir;
  host::Drawing drawing, out, result;
  host::HandOver handed;
  host::Applied applied;
  std::string error;
};

TEST_F(HostApply, NothingChangesWithoutCommands) {
  struct Case {
    const char* name;
    bool remove;                 // no file at all
    std::string bytes;           // else the file's bytes ("" keeps the hand-over)
    host::Outcome outcome;
  };
  const Case cases[] = {
      {"missing", true, "", host::Outcome::Missing},
      {"untouched", false, "", host::Outcome::Unchanged},
      {"hq", false, "hq\r\n", host::Outcome::Quit},
      {"hq after blank lines, in UTF-8", false, File({"", "  ", "hq"}), host::Outcome::Quit},
      // What the tool's write in place leaves when it is killed: "hq", then part of the result
      // and the old file's tail, cut anywhere, even inside a character.
      {"hq before anything", false,
       "\xEF\xBB\xBFhq\r\nlg0\r\nci 1 1 1\r\nhd\r\n\xE3\x81" "ci 5 5 2\r\n", host::Outcome::Quit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.remove) {
      ASSERT_TRUE(platform::RemoveFile(temp()));
    } else {
      testutil::WriteBytes(temp(), c.bytes.empty() ? handed.bytes : c.bytes);
    }
    host::Drawing o, r;
    ASSERT_TRUE(host::ApplyResult(drawing, handed, temp(), o, r, applied, error)) << error;
    EXPECT_EQ(applied.outcome, c.outcome);
    EXPECT_EQ(Records(o), Records(drawing));
    EXPECT_EQ(o.model.CurLGrp, 0);
    EXPECT_EQ(o.model.CurLay, 1);
    EXPECT_EQ(r.model.EntN, 0);
  }
}

TEST_F(HostApply, HdReplacesTheHandedOverEntitiesButKeepsBlocks) {
  // What the tool writes: "hd", the entities again with their attributes, the current layer.
  testutil::WriteBytes(temp(), File({"hd", "lg2", "ly3", "lc2", "lt1", "ci 5 5 3", "lg0",
                                     "ly1", "lc5", "ci 7 7 1 0 90 1 0", "lg4", "lyA"}));
  ASSERT_TRUE(Apply()) << error;
  EXPECT_EQ(applied.outcome, host::Outcome::Applied);
  EXPECT_TRUE(applied.deleted);
  EXPECT_EQ(applied.removed, 2);     // the circle and the text
  EXPECT_EQ(applied.keptBlocks, 1);
  EXPECT_EQ(applied.added, 2);
  const std::vector<std::string> want = {
      "lg0 ; ly1 ; lc2 ; lt1 ; 0 0 10 0",          // not handed over: kept, in place
      "lg2 ; ly3 ; lc2 ; lt1 ; BL 1 1 mark",       // a handed-over block: kept
      "lg2 ; ly3 ; lc2 ; lt1 ; ci 5 5 3",          // then what the file adds, in its order,
      "lg0 ; ly1 ; lc5 ; lt1 ; ci 7 7 1 0 90 1 0"  // each with the attributes in force
  };
  EXPECT_EQ(Records(out), want);
  // The last "lg"/"ly" of the file are the host's current layer group and layer.
  EXPECT_EQ(out.model.CurLGrp, 4);
  EXPECT_EQ(out.model.CurLay, 10);
  // The added entities also come back as a model of their own, for the summary.
  EXPECT_EQ(result.model.EntCircN, 1);
  EXPECT_EQ(result.model.EntArcN, 1);
}

TEST_F(HostApply, LinesWithoutHdOnlyAddAndWithoutLgKeepTheCurrentLayer) {
  // As after an aborted output: no "hd", so nothing is removed.
  testutil::WriteBytes(temp(), File({"lc3", "ci 1 2 3"}));
  ASSERT_TRUE(Apply()) << error;
  EXPECT_FALSE(applied.deleted);
  EXPECT_EQ(applied.removed, 0);
  ASSERT_EQ(out.model.EntN, 5);
  EXPECT_EQ(Records(out)[4], "lg0 ; ly1 ; lc3 ; lt1 ; ci 1 2 3");
  EXPECT_EQ(out.model.CurLGrp, 0);
  EXPECT_EQ(out.model.CurLay, 1);
}

TEST_F(HostApply, AnUndecodableResultIsAnErrorAndNotApplied) {
  testutil::WriteBytes(temp(), "\xEF\xBB\xBFhd\r\n\xFF\xFE\xFD\r\n");
  EXPECT_FALSE(Apply());
  EXPECT_NE(error.find("cannot be decoded"), std::string::npos) << error;
}

TEST(HostSelection, AppendersRefuseWhatTheWriterWouldDropAndBlocksAreCopied) {
  TempDir dir;
  testutil::WriteBytes(dir.Path(u"d.txt"),
                       File({"lg1", "ly2", "lc3", "5 5 5 5", "1 2 3 4", "BL 0 0 \"a b",
                             "cn0 2 2 0 7", "ch 0 0 1 0 \"   ", "ch 1 1 1 0 \"ok"}));
  TJGdata d, sel;
  ASSERT_TRUE(d.OpenTempFile(dir.Path(u"d.txt")));
  ASSERT_EQ(d.EntN, 5);
  std::vector<bool> took;
  for (int32_t i = 0; i < d.EntN; ++i) {
    took.push_back(host::AppendEntity(d, d.EntNo[static_cast<std::size_t>(i)], sel));
  }
  EXPECT_EQ(took, (std::vector<bool>{false, true, true, false, true}));
  // What was taken is an exact copy, a block name with a blank included.
  const std::vector<std::string> all = Records(d);
  EXPECT_EQ(Records(sel), (std::vector<std::string>{all[1], all[2], all[4]}));
  EXPECT_EQ(all[2], "lg1 ; ly2 ; lc3 ; lt1 ; BL 0 0 \"a b");
}

}  // namespace
