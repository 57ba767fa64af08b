// What a thread beside the main one throws (no memory, above all) comes back to the thread that
// waits for it: reading ahead, the number-line workers, the result written ahead (the parts
// side by side: test_parallel). The main thread then sees the same exception, and no temporary
// file is left.
//
// This program's global operator new fails, when armed, the Nth allocation made on a thread
// other than the main one; each case walks N over the allocations its threads make.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "exchange/JwwEmitter.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwTape.h"
#include "platform/files.h"
#include "exchange/JwwResultAhead.h"
#include "platform/seams.h"
#include "tests/engines.h"
#include "tests/testutil.h"

namespace {

const std::thread::id g_main = std::this_thread::get_id();
std::atomic<long> g_failAt{0};  // 0: never
std::atomic<long> g_made{0};

void* Allocate(std::size_t n) {
  if (g_failAt.load(std::memory_order_relaxed) > 0 && std::this_thread::get_id() != g_main &&
      g_made.fetch_add(1) + 1 == g_failAt.load())
    throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

// From now on the nth allocation of another thread fails; 0 disarms.
void FailAt(long n) {
  g_made = 0;
  g_failAt = n;
}
// Whether the armed allocation was reached.
bool Reached() { return g_made.load() >= g_failAt.load(); }

}  // namespace

#include "tests/new_through.h"

struct Access {
  // The workers read and make every block: otherwise the waiting thread may take them all,
  // and no allocation of a worker is ever made (or fails).
  static void Threads(TJGdata& d) {
    engines::ReadAhead(d, 0, 512, 2, false);
    engines::WalkOnWorkers(d, 1, 2, false);
    engines::ResultAhead(d, 1);
  }
};

namespace {

namespace fs = std::filesystem;

std::vector<std::u16string> Names(const std::u16string& dir) {
  std::vector<std::u16string> r;
  for (const auto& e : fs::directory_iterator(fs::path(dir)))
    r.push_back(e.path().filename().u16string());
  return r;
}

std::string HandOver(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const std::string v = std::to_string(i) + ".5";
    switch (i % 3) {
      case 0: s += "ci " + v + " -" + v + " 7\r\n"; break;
      case 1: s += v + " 0 " + v + " 10\r\n"; break;
      default: s += "ch " + v + " 1 2 0 \"text " + std::to_string(i) + "\r\n";
    }
  }
  return s;
}

struct NoEscape {
  NoEscape() { platform::SetSeamForTests(&platform::Seams::escapeDown, [] { return false; }); }
  ~NoEscape() { platform::SetSeamForTests(&platform::Seams::escapeDown, {}); }
};

TEST(ThreadErrors, ReadingAheadThrowsOnTheReadingThread) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(fn, HandOver(3000));
  TJGdata plain;
  ASSERT_TRUE(plain.OpenTempFile(fn));
  int threw = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    TJGdata d;
    Access::Threads(d);
    bool read = false;
    FailAt(n);
    try {
      read = d.OpenTempFile(fn);
    } catch (const std::bad_alloc&) {
      ++threw;
    }
    const bool reached = Reached();
    FailAt(0);
    if (!reached) {
      // Every allocation of the workers went through: the model is the one thread's.
      ASSERT_TRUE(read);
      EXPECT_EQ(d.EntN, plain.EntN);
      break;
    }
    ASSERT_LT(n, 1000);
  }
  EXPECT_GT(threw, 0);
}

// The walk's workers and the result's thread fail at every allocation in turn: the walk or the
// save throws, the hand-over file stays as the host wrote it and nothing else is left beside
// it; where nothing failed, the result is the plain one.
TEST(ThreadErrors, TheWalkAndTheResultWrittenAheadThrowAndLeaveNothing) {
  NoEscape noEscape;
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  const std::string handOver = HandOver(6000);
  testutil::WriteBytes(fn, handOver);
  std::string want;
  {
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(fn));
    d.S_Init();
    d.SendMem(u"hd");
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    ASSERT_TRUE(d.SaveTempFile(fn));
    want = testutil::ReadBytes(fn);
    testutil::WriteBytes(fn, handOver);
  }
  int threw = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    bool saved = false;
    bool reached = false;
    {
      TJGdata d;
      Access::Threads(d);
      engines::ReadAlone(d);
      ASSERT_TRUE(d.OpenTempFile(fn));
      jww::ResultGoesTo(d, fn);
      d.S_Init();
      d.SendMem(u"hd");
      FailAt(n);
      try {
        d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
        saved = d.SaveTempFile(fn);
      } catch (const std::bad_alloc&) {
        ++threw;
      }
      reached = Reached();
      FailAt(0);
    }
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::u16string>{u"JWC_TEMP.TXT"});
    if (saved) {
      EXPECT_EQ(testutil::ReadBytes(fn), want);
      testutil::WriteBytes(fn, handOver);
    } else {
      EXPECT_EQ(testutil::ReadBytes(fn), handOver);
    }
    if (!reached) {
      EXPECT_TRUE(saved);
      break;
    }
    ASSERT_LT(n, 2000);
  }
  EXPECT_GT(threw, 0);
}

TEST(ThreadErrors, TheResultWriterThrowsFromFinishAndRemovesItsFile) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"result.txt");
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "line " + std::string(40, 'x') + "\r\n";
  int threw = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    testutil::WriteBytes(fn, "old");
    bool written = false;
    bool threwNow = false;
    FailAt(n);
    try {
      jww::ResultAhead w(fn, platform::Encoding::Utf8);
      const std::string_view all(bytes);
      w.Add(all.substr(0, all.size() / 2));
      w.Add(all.substr(all.size() / 2));
      written = w.Finish();
    } catch (const std::bad_alloc&) {
      threwNow = true;
      ++threw;
    }
    const bool reached = Reached();
    FailAt(0);
    // A failure never passes for a write that merely did not happen.
    EXPECT_EQ(threwNow, reached);
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::u16string>{u"result.txt"});
    if (!written) {
      EXPECT_EQ(testutil::ReadBytes(fn), "old");
    }
    if (!reached) {
      EXPECT_TRUE(written);
      break;
    }
    ASSERT_LT(n, 1000);
  }
  EXPECT_GT(threw, 0);
}

}  // namespace
