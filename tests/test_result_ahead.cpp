// The result of a large re-emission, written to the hand-over file while the walk goes on:
// byte for byte what the save would write, and nothing at all where the save does not come to
// that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/JwwEmitter.h"
#include "exchange/JwwEncoding.h"
#include "exchange/JwwGaibu.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "platform/seams.h"
#include "tests/engines.h"
#include "tests/testutil.h"

namespace {

// Every walk on `workers` threads and its result written during the walk.
void Threads(TJGdata& d, int32_t workers) {
  engines::WalkOnWorkers(d, 1, workers);
  engines::ResultAhead(d, 1);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

std::vector<std::u16string> Names(const std::u16string& dir) {
  std::vector<std::u16string> r;
  for (const auto& e : fs::directory_iterator(fs::path(dir)))
    r.push_back(e.path().filename().u16string());
  return r;
}

// A hand-over file of n circles, lines and texts; with `busy` each entity has a layer and a
// colour of its own, so that the result has about three lines per entity and the buffer grows
// past the room the walk takes for it (it moves while its lines are being written).
std::string HandOver(int n, bool busy, bool utf8) {
  std::string s = utf8 ? "\xEF\xBB\xBF" : "";
  for (int i = 0; i < n; ++i) {
    if (busy || i == 0)
      s += "ly" + std::to_string(i % 16) + "\r\nlc" + std::to_string(1 + i % 9) + "\r\n";
    const std::string v = std::to_string(i) + "." + std::to_string(i % 7);
    switch (i % 3) {
      case 0: s += "ci " + v + " -" + v + " " + std::to_string(1 + i % 50) + "\r\n"; break;
      case 1: s += v + " 0 " + v + " 10\r\n"; break;
      default:
        s += "ch " + v + " 1 2 0 \"" + (utf8 ? "\xE6\x96\x87 " : "\x95\xB6 ") + std::to_string(i) +
             "\r\n";
    }
  }
  return s;
}

// What the save writes for the buffer as it is, the plain way.
std::string PlainBytes(const TJGdata& d) {
  std::string bytes;
  platform::detail::EncodeLines(d.t_Mem.data(), static_cast<std::size_t>(d.t_MemN),
                                jww::ResultEncoding(d.MojiCode), [&bytes](std::string_view p) {
                                  bytes.append(p);
                                  return true;
                                });
  return bytes;
}

struct NoEscape {
  NoEscape() { platform::SetSeamForTests(&platform::Seams::escapeDown, [] { return false; }); }
  ~NoEscape() { platform::SetSeamForTests(&platform::Seams::escapeDown, {}); }
};

TEST(ResultAhead, WritesWhatTheSaveWouldWrite) {
  NoEscape noEscape;
  // told: whether the caller said, as the dialog does, that the result goes to the file it
  // was read from; a caller that did not has it written at the save, the same bytes.
  const struct {
    bool utf8, busy;
    int workers;
    bool told;
  } cases[] = {{true, false, 1, true},
               {true, true, 3, true},
               {false, true, 1, true},
               {false, false, 3, true},
               {true, true, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "utf8 " << c.utf8 << " busy " << c.busy << " workers "
                                    << c.workers << " told " << c.told);
    testutil::TempDir dir;
    const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
    testutil::WriteBytes(fn, HandOver(6000, c.busy, c.utf8));
    TJGdata d;
    Threads(d, c.workers);
    ASSERT_TRUE(d.OpenTempFile(fn));
    if (c.told) jww::ResultGoesTo(d, fn);
    d.S_Init();
    d.SendMem(u"hd");
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(engines::WritingAhead(d), c.told);
    if (c.busy) {
      EXPECT_GT(d.t_MemN, d.EntN * 3 / 2 + 1000);  // the buffer has moved
    }
    d.SendMem(u"h# after the walk");
    ASSERT_TRUE(d.SaveTempFile(fn));
    EXPECT_FALSE(engines::WritingAhead(d));
    EXPECT_EQ(testutil::ReadBytes(fn), PlainBytes(d));
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::u16string>{u"JWC_TEMP.TXT"});
  }
}

// Escape, a save to another file, or no save: the hand-over file stays as it was and no
// temporary file is left beside it.
TEST(ResultAhead, NoSaveToTheFileLeavesItAsItWas) {
  enum End { kEscape, kSaveElsewhere, kNoSave };
  for (const End end : {kEscape, kSaveElsewhere, kNoSave}) {
    SCOPED_TRACE(end);
    testutil::TempDir dir;
    const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
    const std::string handOver = HandOver(6000, true, true);
    testutil::WriteBytes(fn, handOver);
    int polls = 0;
    platform::SetSeamForTests(&platform::Seams::escapeDown,
                              [&] { return end == kEscape && ++polls > 3; });
    {
      TJGdata d;
      Threads(d, 2);
      ASSERT_TRUE(d.OpenTempFile(fn));
      jww::ResultGoesTo(d, fn);
      d.S_Init();
      d.SendMem(u"hd");
      d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
      EXPECT_EQ(engines::WritingAhead(d), end != kEscape);
      EXPECT_EQ(testutil::ReadBytes(fn), handOver);
      if (end == kSaveElsewhere) {
        const std::u16string other = dir.Path(u"other.txt");
        ASSERT_TRUE(d.SaveTempFile(other));
        EXPECT_EQ(testutil::ReadBytes(other), PlainBytes(d));
        fs::remove(fs::path(other));
      }
      if (end == kEscape) {
        EXPECT_LE(d.t_MemN, 2);  // at most the final layer group and layer
        ASSERT_TRUE(d.SaveTempFile(fn));
        EXPECT_EQ(testutil::ReadBytes(fn), PlainBytes(d));
        testutil::WriteBytes(fn, handOver);
      }
    }
    platform::SetSeamForTests(&platform::Seams::escapeDown, {});
    EXPECT_EQ(testutil::ReadBytes(fn), handOver);
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::u16string>{u"JWC_TEMP.TXT"});
  }
}

// Where writing the result ahead fails, the save writes it as ever: a folder that takes no new
// file gets the plain write; a failing disk fails the save by the failure rule.
TEST(ResultAhead, AFailureLeavesTheSaveToDoItAsEver) {
  using platform::WriteFault;
  NoEscape noEscape;
  const struct {
    WriteFault fault;
    bool saved;
  } cases[] = {{{WriteFault::kFolderRefusesNewFile, 0, false}, true},
               {{WriteFault::kIoErrorAfter, 100000, false}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault.kind);
    testutil::TempDir dir;
    const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
    testutil::WriteBytes(fn, HandOver(6000, true, false));
    TJGdata d;
    Threads(d, 2);
    ASSERT_TRUE(d.OpenTempFile(fn));
    jww::ResultGoesTo(d, fn);
    d.S_Init();
    platform::SetSeamForTests(&platform::Seams::writeFault, c.fault);
    d.SendMem(u"hd");
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(d.SaveTempFile(fn), c.saved);
    platform::SetSeamForTests(&platform::Seams::writeFault, {});
    if (c.saved) {
      EXPECT_EQ(testutil::ReadBytes(fn), PlainBytes(d));
      EXPECT_EQ(Names(dir.Dir()), std::vector<std::u16string>{u"JWC_TEMP.TXT"});
    } else {
      EXPECT_TRUE(Names(dir.Dir()).empty());  // no stale result for the host
    }
  }
}

}  // namespace
