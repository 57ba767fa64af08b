// The marks passed between threads, each checked where it is passed: every line below the
// mark that the workers of the walk tell is already in its place, and the result written ahead
// reads no line at or above the mark it is given. Both hold in every run, whoever wins a race:
// the workers are held until the walk has told its first mark, and the writer is caught up
// with before anything it must not have read changes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "exchange/JwwLines.h"
#include "exchange/JwwNumberLines.h"
#include "platform/encoding.h"
#include "platform/result_writer.h"
#include "tests/testutil.h"

// While g_hold is set, every allocation on a thread other than the test's own waits: the
// workers cannot finish a line until the test lets them.
namespace {
std::atomic<bool> g_hold{false};
thread_local bool t_testThread = false;
void* Allocate(std::size_t n) {
  while (!t_testThread && g_hold.load(std::memory_order_acquire)) std::this_thread::yield();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::size_t kLines = 20000;

std::u16string LineOf(std::size_t k) {
  std::u16string line;
  const double values[] = {static_cast<double>(k), 50.0, 30.0};
  jww::FormatNumberLine(line, u"ci", values, 3, jww::LineEnd{});
  return line;
}

// Every line below each mark the workers tell is its line; the first mark comes while the
// first block is still with the held workers, so a mark one line too far finds that block's
// first line empty in every run.
TEST(ReadyMarks, EveryLineBelowTheWorkersMarkIsInItsPlace) {
  t_testThread = true;
  std::vector<std::u16string> want;
  for (std::size_t k = 0; k < kLines; ++k) want.push_back(LineOf(k));
  for (const int workers : {1, 3}) {
    SCOPED_TRACE(workers);
    jww::LineArenas arenas;
    std::vector<jww::Line> mem(kLines);
    int marks = 0;
    std::size_t last = 0;
    {
      g_hold = true;
      jww::NumberLines lines(mem, arenas, workers, false);
      lines.OnReady([&](int32_t upTo) {
        // Only this thread places lines: what the workers do from now on changes none of them.
        g_hold = false;
        ++marks;
        ASSERT_GE(upTo, 0);
        const auto n = static_cast<std::size_t>(upTo);
        EXPECT_GE(n, last);  // a mark never goes back
        last = n;
        for (std::size_t k = 0; k < n && k < kLines; ++k)
          ASSERT_EQ(std::u16string_view(mem[k]), want[k]) << "line " << k << " below the mark " << n;
      });
      for (std::size_t k = 0; k < kLines; ++k)
        ASSERT_TRUE(lines.Add(static_cast<int32_t>(k), u"ci", {static_cast<double>(k), 50.0, 30.0},
                              jww::LineEnd{}));
      lines.Drain();
      g_hold = false;
    }
    EXPECT_GT(marks, 2);
    EXPECT_EQ(last, kLines);
    for (std::size_t k = 0; k < kLines; ++k) ASSERT_EQ(std::u16string_view(mem[k]), want[k]) << k;
    mem.clear();
  }
}

// The result written ahead reads only lines below its mark: a line at the mark that is not
// final yet (here a wrong one) never reaches the file, since the writer is caught up with
// before it is put right.
TEST(ReadyMarks, TheResultWrittenAheadReadsNothingAtOrAboveItsMark) {
  t_testThread = true;
  testutil::TempDir dir;
  const std::u16string path = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(path, "ci 0 0 1\r\n");
  std::pmr::u16string wrong(u"WRONG");
  std::vector<std::pmr::u16string> lines;
  std::string want;
  for (std::size_t k = 0; k < kLines; ++k) {
    lines.emplace_back(LineOf(k));
    want += testutil::U8(std::u16string(lines.back())) + "\r\n";
  }
  for (const std::size_t mark : {std::size_t{1}, std::size_t{8192}, std::size_t{12345}}) {
    SCOPED_TRACE(mark);
    std::vector<std::pmr::u16string> now = lines;
    for (std::size_t k = mark; k < kLines; ++k) now[k] = wrong;
    platform::GrowingTextFile file(path, platform::Encoding::Ansi, now.data(), 0);
    file.Ready(mark);
    file.CatchUp();
    // From here the writer reads nothing until Finish: the rest becomes final.
    for (std::size_t k = mark; k < kLines; ++k) now[k] = lines[k];
    ASSERT_TRUE(file.Finish(now.data(), kLines));
    EXPECT_TRUE(testutil::ReadBytes(path) == want);
  }
}

}  // namespace
