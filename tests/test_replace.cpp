// Replacing a file's content under faults: taken temporary names, leftovers of a killed run,
// a folder that refuses new files, a full or failing disk, links. What is left in the folder
// is checked name by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "platform/files.h"
#include "platform/parallel.h"
#include "platform/replace.h"
#include "platform/seams.h"
#include "tests/folder_helpers.h"
#include "tests/testutil.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

// While armed, every allocation on the arming thread fails: a thread that cannot be had (its
// start needs memory).
namespace {
thread_local bool t_failNew = false;
void* Allocate(std::size_t n) {
  if (t_failNew) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
}  // namespace
#include "tests/new_through.h"

namespace {

namespace fs = std::filesystem;
using platform::WriteFault;
using testutil::Held;
using testutil::Names;
using testutil::TempDir;

const std::vector<std::u16string> kLines = {u"hd", u"ci 100 50 30"};
const std::string kBytes = "hd\r\nci 100 50 30\r\n";

std::u16string NameOf(const std::u16string& path) {
  return fs::path(path).filename().u16string();
}

class Replace : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
  }
  TempDir dir_;
  const std::u16string target_ = dir_.Path(u"JWC_TEMP.TXT");
};

// A taken temporary name, in whatever form, is never a reason to fail: the next one is tried.
TEST_F(Replace, TakenTemporaryNamesAreSkipped) {
  testutil::WriteBytes(target_, "old\r\n");
  const std::u16string folder = platform::detail::TempFileName(target_, 0);
  const std::u16string inUse = platform::detail::TempFileName(target_, 1);
  testutil::MakeDir(folder);
  Held held(inUse);
  ASSERT_TRUE(platform::WriteTextFile(target_, kLines, platform::Encoding::Ansi));
  EXPECT_EQ(testutil::ReadBytes(target_), kBytes);
  std::vector<std::u16string> want = {NameOf(target_), NameOf(folder), NameOf(inUse)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(dir_.Dir()), want);
}

// What a killed run left is removed by the next write of the same target, and nothing else:
// not a name that merely looks alike, not another target's, not one that a writer holds.
TEST_F(Replace, LeftoversOfAKilledRunAreRemoved) {
  testutil::WriteBytes(target_, "old\r\n");
  const std::vector<std::u16string> leftovers = {
      NameOf(platform::detail::TempFileName(target_, 0)),
      NameOf(platform::detail::TempFileName(target_, 7)),
      u"JWC_TEMP.TXT.~kelvo-0badf00d.tmp",
  };
  for (const auto& n : leftovers) testutil::WriteBytes(dir_.Path(n), "partial res");
  std::vector<std::u16string> keep = {
      u"JWC_TEMP.TXT.~kelvo-0badf00d.tmp.bak", u"JWC_TEMP.TXT.~kelvo-0badf0.tmp",
      u"JWC_TEMP.TXT.~kelvo-0badf00g.tmp",     u"JWC_TEMP.TXT.tmp1_0",
      u"OTHER.TXT.~kelvo-0badf00d.tmp",        u"JWC_TEMP.TXT.bak",
      u"XJWC_TEMP.TXT.~kelvo-0badf00d.tmp",
  };
  for (const auto& n : keep) testutil::WriteBytes(dir_.Path(n), "host's");
  const std::u16string folderLike = u"JWC_TEMP.TXT.~kelvo-12345678.tmp";
  testutil::MakeDir(dir_.Path(folderLike));
  const std::u16string heldName = u"JWC_TEMP.TXT.~kelvo-abcdef01.tmp";
  Held held(dir_.Path(heldName));

  ASSERT_TRUE(platform::WriteTextFile(target_, kLines, platform::Encoding::Ansi));
  EXPECT_EQ(testutil::ReadBytes(target_), kBytes);
  keep.push_back(NameOf(target_));
  keep.push_back(folderLike);
  keep.push_back(heldName);
  std::sort(keep.begin(), keep.end());
  EXPECT_EQ(Names(dir_.Dir()), keep);
  for (const auto& n : keep) {
    if (n.find(u".~kelvo-") == std::u16string::npos && n != NameOf(target_)) {
      EXPECT_EQ(testutil::ReadBytes(dir_.Path(n)), "host's");
    }
  }
}

TEST_F(Replace, OnlyOurPatternCountsAsATemporaryName) {
  using platform::detail::IsTempFileName;
  const std::u16string t = u"C:\\Tools\\JWC_TEMP.TXT";
  EXPECT_TRUE(IsTempFileName(NameOf(platform::detail::TempFileName(u"JWC_TEMP.TXT", 3)), t));
  EXPECT_TRUE(IsTempFileName(u"JWC_TEMP.TXT.~kelvo-00000000.tmp", t));
  EXPECT_FALSE(IsTempFileName(u"JWC_TEMP.TXT.~kelvo-0000000.tmp", t));
  EXPECT_FALSE(IsTempFileName(u"JWC_TEMP.TXT.~kelvo-000000000.tmp", t));
  EXPECT_FALSE(IsTempFileName(u"JWC_TEMP.TXT.~kelvo-0000000A.tmp", t));
  EXPECT_FALSE(IsTempFileName(u"JWC_TEMP.TXT.~kelvo-00000000.tmpx", t));
  EXPECT_FALSE(IsTempFileName(u"Kelvo.dat.~kelvo-00000000.tmp", t));
  EXPECT_FALSE(IsTempFileName(u"JWC_TEMP.TXT", t));
  // Each attempt gives another name.
  EXPECT_NE(platform::detail::TempFileName(u"a", 0), platform::detail::TempFileName(u"a", 1));
}

// Outcomes of a write that meets a fault; in every case nothing of ours is left in the folder
// and the target never holds part of the new content.
TEST_F(Replace, FaultsDuringTheWrite) {
  struct Case {
    const char* name;
    WriteFault fault;
    bool ok;
    const char* after;  // the target's bytes afterwards
  };
  const std::string big(300000, 'x');  // bigger than one piece of the writer
  const Case cases[] = {
      // The folder takes no new file, the target can be written: written in place.
      {"folder refuses new files", {WriteFault::kFolderRefusesNewFile, 0, false}, true, nullptr},
      // No room for a second copy, but the target's own room suffices: written in place.
      {"disk full, room in place", {WriteFault::kDiskFullAfter, 5, false}, true, nullptr},
      // No room anywhere: the in-place write fails too and leaves the target empty.
      {"disk full everywhere", {WriteFault::kDiskFullAfter, 5, true}, false, ""},
      {"disk full later", {WriteFault::kDiskFullAfter, 270000, true}, false, ""},
      // A failing disk: nothing is written, the old content stays.
      {"i/o error", {WriteFault::kIoErrorAfter, 5, false}, false, "old\r\n"},
      {"i/o error later", {WriteFault::kIoErrorAfter, 270000, false}, false, "old\r\n"},
  };
  std::vector<std::u16string> lines(20000, u"ci 100 50 30 0 1.5707963267949 1 0");
  std::string want;
  for (const auto& l : lines) want += testutil::U8(l) + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteBytes(target_, "old\r\n");
    platform::SetSeamForTests(&platform::Seams::writeFault, c.fault);
    EXPECT_EQ(platform::WriteTextFile(target_, lines, platform::Encoding::Ansi), c.ok);
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
    EXPECT_EQ(testutil::ReadBytes(target_), c.after ? std::string(c.after) : want);
    EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(target_)});
  }
}

#ifdef __linux__
// Whether a descriptor of this process still holds a file that is gone under the name.
bool HoldsRemovedFile(const std::string& name) {
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string to = fs::read_symlink(e.path(), ec).string();
    if (!ec && to.find(name) != std::string::npos && to.find("(deleted)") != std::string::npos)
      return true;
  }
  return false;
}
#endif

// Content of many megabytes, which the disk gets piece by piece while the rest is made: it
// arrives whole, and a fault late in it still leaves nothing of ours behind. A large old
// content's room is given back soon after the move.
TEST_F(Replace, LargeContentUnderFaults) {
  const std::vector<std::u16string> lines(400000, u"ci 1234.5678 -98.765 30 0 6.2831853 1 0");
  std::string want;
  for (const auto& l : lines) want += testutil::U8(l) + "\r\n";
  ASSERT_GT(want.size(), 15u << 20);
  const std::string largeOld(12u << 20, 'o');
  struct Case {
    const char* name;
    const std::string& before;
    WriteFault fault;
    bool ok;
    const char* after;  // the target's bytes afterwards; nullptr: the new content
  };
  const std::string smallOld = "old\r\n";
  const Case cases[] = {
      {"no fault", smallOld, {}, true, nullptr},
      {"no fault, large old content", largeOld, {}, true, nullptr},
      {"i/o error late", smallOld, {WriteFault::kIoErrorAfter, 13u << 20, false}, false,
       "old\r\n"},
      {"disk full late, everywhere", smallOld, {WriteFault::kDiskFullAfter, 13u << 20, true},
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteBytes(target_, c.before);
    platform::SetSeamForTests(&platform::Seams::writeFault, c.fault);
    EXPECT_EQ(platform::WriteTextFile(target_, lines, platform::Encoding::Ansi), c.ok);
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
    const std::string got = testutil::ReadBytes(target_);
    EXPECT_TRUE(got == (c.after ? std::string(c.after) : want)) << got.size() << " bytes";
    EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(target_)});
  }
#ifdef __linux__
  for (int waited = 0; waited < 500 && HoldsRemovedFile("JWC_TEMP.TXT"); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(HoldsRemovedFile("JWC_TEMP.TXT"));
#endif
}

// A thread that cannot be had (no memory to start it) is no failure: the work is done without
// it. The early flushes of a large content (where there are any, platform/tuning.h) are then
// left to the flush before the move, and the content arrives whole.
TEST_F(Replace, NoThreadToBeHadIsNoFailure) {
  platform::BesideThread t;
  t_failNew = true;
  const bool started = t.Start([] {});
  t_failNew = false;
  EXPECT_FALSE(started);
  EXPECT_FALSE(t.Running());

  testutil::WriteBytes(target_, "old\r\n");
  const std::string piece(1u << 20, 'x');
  const bool ok = platform::ReplaceFileContent(target_, [&piece](platform::ByteSink& sink) {
    bool put = true;
    for (int k = 0; k < 20 && put; ++k) {
      t_failNew = k >= 7;  // from 8 MB on, where the flushing thread would start
      put = sink.Put(piece.data(), piece.size());
    }
    t_failNew = false;
    return put;
  });
  t_failNew = false;
  EXPECT_TRUE(ok);
  EXPECT_EQ(fs::file_size(fs::path(target_)), 20u * piece.size());
  EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(target_)});
}

// A folder that refuses new files and no target: there is nothing to write in place.
TEST_F(Replace, FolderRefusesNewFilesAndNoTarget) {
  platform::SetSeamForTests(&platform::Seams::writeFault,
                            {WriteFault::kFolderRefusesNewFile, 0, false});
  EXPECT_FALSE(platform::WriteTextFile(target_, kLines, platform::Encoding::Ansi));
  EXPECT_TRUE(Names(dir_.Dir()).empty());
}

// The content producer may give up halfway: the temporary file goes, the target stays.
TEST_F(Replace, ProducerThatGivesUp) {
  testutil::WriteBytes(target_, "old\r\n");
  const bool ok = platform::ReplaceFileContent(target_, [](platform::ByteSink& sink) {
    return sink.Put("partial", 7) && false;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(testutil::ReadBytes(target_), "old\r\n");
  EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(target_)});
}

// A target marked read-only while its new content is being made is not replaced: Windows'
// move refuses it, and so does the move everywhere. Nothing is left over; the reason is told.
TEST_F(Replace, TargetMadeReadOnlyMeanwhileIsNotReplaced) {
  testutil::WriteBytes(target_, "old\r\n");
  const bool ok = platform::ReplaceFileContent(target_, [this](platform::ByteSink& sink) {
    testutil::SetReadOnly(target_, true);
    return sink.Put("new\r\n", 5);
  });
  testutil::SetReadOnly(target_, false);
  EXPECT_FALSE(ok);
  EXPECT_EQ(testutil::ReadBytes(target_), "old\r\n");
  EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(target_)});
#ifdef _WIN32
  EXPECT_EQ(platform::LastReplaceError(), static_cast<unsigned long>(ERROR_ACCESS_DENIED));
#else
  EXPECT_EQ(platform::LastReplaceError(), static_cast<unsigned long>(EACCES));
#endif
  // The next write that succeeds clears the reason.
  ASSERT_TRUE(platform::WriteTextFile(target_, kLines, platform::Encoding::Ansi));
  EXPECT_EQ(platform::LastReplaceError(), 0u);
}

// No memory for the content: the exception goes on to the caller, who must tell it apart from
// the disk's failure; the temporary file goes, and the target keeps its content. Written in
// place, it stays untouched while nothing of it was written, and is emptied (as after any
// failed in-place write) once part of it was.
TEST_F(Replace, ProducerOutOfMemory) {
  struct Case {
    const char* name;
    WriteFault fault;
    bool partly;        // the producer puts some bytes before it runs out
    const char* after;  // the target afterwards
  };
  const Case cases[] = {
      {"through a temporary file", {}, false, "old\r\n"},
      {"through a temporary file, partly put", {}, true, "old\r\n"},
      {"in place", {WriteFault::kFolderRefusesNewFile, 0, false}, false, "old\r\n"},
      {"in place, partly put", {WriteFault::kFolderRefusesNewFile, 0, false}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteBytes(target_, "old\r\n");
    platform::SetSeamForTests(&platform::Seams::writeFault, c.fault);
    EXPECT_THROW(platform::ReplaceFileContent(target_,
                                              [&c](platform::ByteSink& sink) -> bool {
                                                if (c.partly) sink.Put("new", 3);
                                                throw std::bad_alloc();
                                              }),
                 std::bad_alloc);
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
    EXPECT_EQ(testutil::ReadBytes(target_), c.after);
    EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(target_)});
  }
}

// The write in place behind a stub, as the result is written where no new file can be made:
// where it succeeds the content is whole, whether longer or shorter than the old one; where the
// content finds no room the old content is put back; a failure once the content has begun to
// go behind the stub leaves the stub alone, which the host takes as "nothing to do".
TEST_F(Replace, InPlaceBehindAStub) {
  const std::u16string stub = u"hq";
  std::vector<std::u16string> lines = {u"hd"};
  lines.resize(20000, u"ci 100 50 30 0 1.5707963267949 1 0");
  std::string want;
  for (const auto& l : lines) want += testutil::U8(l) + "\r\n";
  const std::string bom = "\xEF\xBB\xBF";
  const std::string shorter = "lg0\r\nly0\r\nci 1 1 1\r\n";
  const std::string longer(want.size() + 100000, 'o');
  struct Case {
    const char* name;
    const std::string& before;
    platform::Encoding encoding;
    WriteFault fault;
    bool ok;
    const char* after;  // nullptr: the new content; "=": the old one
  };
  const Case cases[] = {
      {"old content shorter", shorter, platform::Encoding::Ansi,
       {WriteFault::kFolderRefusesNewFile, 0, false}, true, nullptr},
      {"old content longer: its tail goes", longer, platform::Encoding::Ansi,
       {WriteFault::kFolderRefusesNewFile, 0, false}, true, nullptr},
      {"in UTF-8, behind the mark", shorter, platform::Encoding::Utf8,
       {WriteFault::kFolderRefusesNewFile, 0, false}, true, nullptr},
      {"no room for a second copy, room in place", shorter, platform::Encoding::Ansi,
       {WriteFault::kDiskFullAfter, 5, false}, true, nullptr},
      {"no room anywhere: the old content is put back", shorter, platform::Encoding::Ansi,
       {WriteFault::kDiskFullAfter, 5, true}, false, "="},
      {"no room anywhere, in UTF-8", shorter, platform::Encoding::Utf8,
       {WriteFault::kDiskFullAfter, 5, true}, false, "="},
      {"the disk fails behind the stub", shorter, platform::Encoding::Ansi,
       {WriteFault::kIoErrorAfter, 5000, true, true}, false, "hq\r\n"},
      {"the disk fails behind the stub, in UTF-8", longer, platform::Encoding::Utf8,
       {WriteFault::kIoErrorAfter, 5000, true, true}, false, "\xEF\xBB\xBFhq\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteBytes(target_, c.before);
    platform::SetSeamForTests(&platform::Seams::writeFault, c.fault);
    EXPECT_EQ(platform::WriteTextFile(target_, lines.data(), lines.size(), c.encoding, &stub),
              c.ok);
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
    const std::string whole = c.encoding == platform::Encoding::Utf8 ? bom + want : want;
    const std::string after =
        c.after == nullptr ? whole : std::string(c.after) == "=" ? c.before : c.after;
    const std::string got = testutil::ReadBytes(target_);
    EXPECT_TRUE(got == after) << got.size() << " bytes, want " << after.size();
    EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(target_)});
  }
  // A content shorter than the stub cannot stand behind it: nothing is written.
  testutil::WriteBytes(target_, shorter);
  platform::SetSeamForTests(&platform::Seams::writeFault,
                            {WriteFault::kFolderRefusesNewFile, 0, false});
  const std::u16string x = u"x";
  EXPECT_FALSE(platform::WriteTextFile(target_, &x, 1, platform::Encoding::Ansi, &stub));
  EXPECT_EQ(testutil::ReadBytes(target_), shorter);
}

// What the file holds at every moment of the write in place behind a stub, as a kill there
// would leave it: after each of its steps, and at many places in the rest of the content. Each
// is the old content, the stub followed by anything, or, once the first bytes are written, the
// complete content; never "hd" in front of anything else.
std::u16string g_watched;
std::vector<std::string> g_seen;
void Snapshot() { g_seen.push_back(testutil::ReadBytes(g_watched)); }

TEST_F(Replace, EveryMomentOfTheWriteInPlaceIsHarmless) {
  const std::u16string stub = u"hq";
  std::vector<std::u16string> lines = {u"hd"};
  lines.resize(30000, u"ci 100 50 30");
  const std::string bom = "\xEF\xBB\xBF";
  std::string want = bom;
  for (const auto& l : lines) want += testutil::U8(l) + "\r\n";
  const std::string stubBytes = bom + "hq\r\n";
  g_watched = target_;
  for (const std::size_t oldSize : {std::size_t{20}, want.size() + 5000}) {
    SCOPED_TRACE(oldSize);
    const std::string before(oldSize, 'o');
    std::vector<WriteFault> moments;
    for (std::size_t step = 0; step <= 4; ++step)
      moments.push_back({WriteFault::kStallAtStep, step, false, true, 0, Snapshot});
    for (std::size_t at = 0; at < want.size(); at += want.size() / 40 + 1)
      moments.push_back({WriteFault::kStallAfter, at, true, true, 0, Snapshot});
    for (const WriteFault& m : moments) {
      testutil::WriteBytes(target_, before);
      g_seen.clear();
      platform::SetSeamForTests(&platform::Seams::writeFault, m);
      ASSERT_TRUE(platform::WriteTextFile(target_, lines.data(), lines.size(),
                                          platform::Encoding::Utf8, &stub));
      platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
      ASSERT_EQ(g_seen.size(), 1u) << "the stall at " << m.kind << "/" << m.afterBytes;
      const std::string& s = g_seen[0];
      const bool step = m.kind == WriteFault::kStallAtStep;
      if (step && m.afterBytes == 0) {
        EXPECT_TRUE(s == before) << "step 0";
      } else if (step && m.afterBytes == 4) {
        EXPECT_TRUE(s == want) << "step 4";
      } else {
        EXPECT_EQ(s.substr(0, stubBytes.size()), stubBytes) << m.kind << "/" << m.afterBytes;
      }
      EXPECT_EQ(testutil::ReadBytes(target_), want);
    }
  }
}

// A step after the first bytes went over the stub fails (their sync, the close): the stub is
// put back, and the write fails only where the file then starts with it. Where it cannot be put
// back, the complete content stands and the write counts as done: a user told "not written"
// would run it again and have every radius changed twice. The steps before keep what they did.
TEST_F(Replace, AFailureAfterTheFirstBytesTellsWhatTheFileSays) {
  const std::u16string stub = u"hq";
  std::vector<std::u16string> lines = {u"hd"};
  lines.resize(3000, u"ci 100 50 30");
  std::string want;
  for (const auto& l : lines) want += testutil::U8(l) + "\r\n";
  const std::string before = "lg0\r\nly0\r\nci 1 1 1\r\n";
  const std::string stubBytes = "hq\r\n";
  const std::string stubAndRest = stubBytes + want.substr(stubBytes.size());
  using W = WriteFault;
  const auto fails = [](W::Op op, std::size_t nth, bool onward = false, bool anyway = false) {
    W f{W::kInPlaceOpFails, nth, false, true};
    f.op = op, f.onward = onward, f.doneAnyway = anyway;
    return f;
  };
  struct Case {
    const char* name;
    WriteFault fault;
    bool ok;
    const std::string& after;
  };
  const Case cases[] = {
      {"the stub's sync fails: the old content is put back", fails(W::kSyncOp, 1), false, before},
      {"the sync of the rest fails: the stub alone", fails(W::kSyncOp, 2), false, stubBytes},
      {"the last sync fails: the stub goes back", fails(W::kSyncOp, 3), false, stubAndRest},
      {"the close fails: the stub goes back", fails(W::kCloseOp, 1), false, stubAndRest},
      {"the first bytes' write fails", fails(W::kWriteOp, 3), false, stubAndRest},
      {"the first bytes' write fails but went through", fails(W::kWriteOp, 3, false, true), false,
       stubAndRest},
      {"the last sync fails and the stub cannot be written back", fails(W::kSyncOp, 3, true),
       true, want},
      {"the last sync fails, the stub written back but not synced", fails(W::kSyncOp, 3, false),
       false, stubAndRest},
      {"the close fails and the file cannot be opened again", fails(W::kCloseOp, 1, true), true,
       want},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteBytes(target_, before);
    platform::SetSeamForTests(&platform::Seams::writeFault, c.fault);
    const bool ok = platform::WriteTextFile(target_, lines.data(), lines.size(),
                                            platform::Encoding::Ansi, &stub);
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
    EXPECT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_NE(platform::LastReplaceError(), 0u);
    }
    const std::string got = testutil::ReadBytes(target_);
    EXPECT_TRUE(got == c.after) << got.size() << " bytes: " << got.substr(0, 20);
    EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(target_)});
  }
  // Every operation failing in turn, alone or with all after it, carried out or not: a failure
  // leaves the old content or the stub first; a success the complete content, but for the one
  // case nobody can tell (the first bytes' write and everything after it fail, reading too).
  int told = 0, done = 0;
  for (std::size_t nth = 1; nth <= 16; ++nth) {
    for (const bool onward : {false, true}) {
      for (const bool anyway : {false, true}) {
        SCOPED_TRACE(testing::Message() << "operation " << nth << (onward ? " onward" : "")
                                        << (anyway ? " done anyway" : ""));
        testutil::WriteBytes(target_, before);
        platform::SetSeamForTests(&platform::Seams::writeFault,
                                  fails(W::kAnyOp, nth, onward, anyway));
        const bool ok = platform::WriteTextFile(target_, lines.data(), lines.size(),
                                                platform::Encoding::Ansi, &stub);
        platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
        const std::string got = testutil::ReadBytes(target_);
        const bool stubFirst = got.compare(0, stubBytes.size(), stubBytes) == 0;
        if (ok) {
          EXPECT_TRUE(got == want || (onward && !anyway && stubFirst)) << got.substr(0, 20);
          ++done;
        } else {
          EXPECT_TRUE(got == before || stubFirst) << got.substr(0, 20);
          ++told;
        }
      }
    }
  }
  EXPECT_GT(told, 0);
  EXPECT_GT(done, 0);
}

#ifdef _WIN32
// Another program holds the target open without sharing for longer than the writer waits: the
// target can be neither replaced nor written nor deleted, so it stays as the host wrote it, as
// if the dialog had been cancelled; nothing is left over. Held only for a moment, it is waited
// for and replaced.
class HeldByAnotherProgram {
 public:
  HeldByAnotherProgram(const std::u16string& path, int ms) {
    std::wstring exe(MAX_PATH, L'\0');
    exe.resize(GetModuleFileNameW(nullptr, exe.data(), MAX_PATH));
    exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"hold_file.exe";
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &sa, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    std::wstring cmd = L"\"" + exe + L"\" \"" +
                       std::wstring(reinterpret_cast<const wchar_t*>(path.c_str())) + L"\" " +
                       std::to_wstring(ms);
    const bool started = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &si, &pi_) != 0;
    EXPECT_TRUE(started) << "cannot start hold_file.exe";
    CloseHandle(writeEnd);
    char buf[16] = {};
    DWORD got = 0;
    held_ = started && ReadFile(readEnd, buf, 4, &got, nullptr) && got == 4 &&
            std::string(buf, 4) == "held";
    CloseHandle(readEnd);
  }
  ~HeldByAnotherProgram() {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(pi_.hProcess, 1);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
  }
  HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
  HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;
  bool held() const { return held_; }

 private:
  PROCESS_INFORMATION pi_{};
  bool held_ = false;
};

TEST_F(Replace, TargetHeldOpenByAnotherProgram) {
  const std::u16string temp = target_;
  {
    testutil::WriteBytes(temp, "old\r\n");
    HeldByAnotherProgram other(temp, 4000);
    ASSERT_TRUE(other.held());
    TJGdata d;
    d.SendMem(u"hd");
    EXPECT_FALSE(d.SaveTempFile(temp));
    EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(temp)});
  }
  EXPECT_EQ(testutil::ReadBytes(temp), "old\r\n");
  {
    HeldByAnotherProgram other(temp, 300);
    ASSERT_TRUE(other.held());
    EXPECT_TRUE(platform::WriteTextFile(temp, kLines, platform::Encoding::Ansi));
  }
  EXPECT_EQ(testutil::ReadBytes(temp), kBytes);
  EXPECT_EQ(Names(dir_.Dir()), std::vector<std::u16string>{NameOf(temp)});
}
#endif

#ifndef _WIN32
// A link is written through, as a plain write goes: the file it names gets the content and the
// link stays a link. A link that names nothing is replaced by the file.
TEST_F(Replace, SymbolicLinkIsWrittenThrough) {
  testutil::MakeDir(dir_.Path(u"real"));
  const std::u16string real = dir_.Path(u"real/JWC_TEMP.TXT");
  testutil::WriteBytes(real, "old\r\n");
  fs::create_symlink(fs::path(real), fs::path(target_));
  ASSERT_TRUE(platform::WriteTextFile(target_, kLines, platform::Encoding::Ansi));
  EXPECT_TRUE(fs::is_symlink(fs::path(target_)));
  EXPECT_EQ(testutil::ReadBytes(real), kBytes);
  EXPECT_EQ(Names(dir_.Dir()), (std::vector<std::u16string>{u"JWC_TEMP.TXT", u"real"}));
  EXPECT_EQ(Names(dir_.Path(u"real")), std::vector<std::u16string>{u"JWC_TEMP.TXT"});

  fs::remove(fs::path(real));
  ASSERT_TRUE(platform::WriteTextFile(target_, kLines, platform::Encoding::Ansi));
  EXPECT_FALSE(fs::is_symlink(fs::path(target_)));
  EXPECT_EQ(testutil::ReadBytes(target_), kBytes);
  EXPECT_TRUE(Names(dir_.Path(u"real")).empty());
}

// Anything but a plain file is never replaced nor written, whether named directly or through a
// link, and the folder a link leads to keeps what looks like our leftovers there: a pipe (which
// no open may wait on) and a device (made here, as only root can). The save fails, told by
// its reason.
void CheckNotReplaced(const TempDir& dir, bool device) {
  const std::u16string there = dir.Path(device ? u"dev" : u"fifo");
  testutil::MakeDir(there);
  const std::u16string node = there + u"/null";
  const std::string n8 = testutil::U8(node);
  ASSERT_EQ(device ? mknod(n8.c_str(), S_IFCHR | 0666, makedev(1, 3)) : mkfifo(n8.c_str(), 0666),
            0);
  testutil::WriteBytes(there + u"/null.~kelvo-0badf00d.tmp", "not ours");
  const std::u16string link = dir.Path(device ? u"Kelvo.dat" : u"JWC_TEMP.TXT");
  fs::create_symlink(fs::path(node), fs::path(link));
  for (const std::u16string& path : {link, node}) {
    for (const WriteFault& f : {WriteFault{}, WriteFault{WriteFault::kFolderRefusesNewFile}}) {
      platform::SetSeamForTests(&platform::Seams::writeFault, f);
      EXPECT_FALSE(platform::WriteTextFile(path, kLines, platform::Encoding::Ansi));
      EXPECT_EQ(platform::LastReplaceError(), static_cast<unsigned long>(ENOTSUP));
      platform::RemoveLeftoverTempFiles(path);
    }
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
  }
  struct stat st {};
  ASSERT_EQ(lstat(n8.c_str(), &st), 0);
  EXPECT_TRUE(device ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fs::is_symlink(fs::path(link)));
  EXPECT_EQ(Names(there), (std::vector<std::u16string>{u"null", u"null.~kelvo-0badf00d.tmp"}));
  EXPECT_EQ(Names(dir.Dir()), (std::vector<std::u16string>{NameOf(link), NameOf(there)}));
}

TEST_F(Replace, APipeIsNotReplaced) { CheckNotReplaced(dir_, false); }

TEST_F(Replace, ADeviceIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a device node";
  CheckNotReplaced(dir_, true);
}

// The replaced file keeps its permission bits, as a plain write would leave them, also those
// that the file creation mask would take away from a new file.
TEST_F(Replace, PermissionsAreKept) {
  testutil::WriteBytes(target_, "old\r\n");
  const auto rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  const mode_t mask = umask(022);
  fs::permissions(fs::path(target_), rw);
  const bool ok = platform::WriteTextFile(target_, kLines, platform::Encoding::Ansi);
  umask(mask);
  ASSERT_TRUE(ok);
  EXPECT_EQ(fs::status(fs::path(target_)).permissions(), rw);
}
#endif

}  // namespace
