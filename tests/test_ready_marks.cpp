// The marks passed between threads, each checked where it is passed: every line the workers of
// the walk tell is in the buffer is its own line, and the result written ahead writes only the
// bytes it is given, as they are when it is given them. Both hold in every run, whoever wins a
// race: the workers are held until the walk has told its first mark, and what the writer is not
// given yet is wrong until it is put right.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "exchange/JwwCommandLines.h"
#include "exchange/JwwNumberLines.h"
#include "exchange/JwwResultAhead.h"
#include "platform/encoding.h"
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
#include "tests/new_through.h"

namespace {

constexpr std::size_t kLines = 20000;

std::u16string LineOf(std::size_t k) {
  std::u16string line;
  const double values[] = {static_cast<double>(k), 50.0, 30.0};
  jww::FormatNumberLine(line, u"ci", values, 3, jww::LineEnd{});
  return line;
}

// Every line in the buffer at each mark the workers tell is its line. The workers are held until
// two blocks are handed over, so the first mark always comes from blocks the workers made while
// the walk went on, and a block told one line too long (or too short) finds a line that is not
// its own in every run.
TEST(ReadyMarks, EveryLineTheWorkersTellIsInItsPlace) {
  t_testThread = true;
  std::vector<std::u16string> want;
  for (std::size_t k = 0; k < kLines; ++k) want.push_back(LineOf(k));
  for (const int workers : {1, 3}) {
    SCOPED_TRACE(workers);
    jww::CommandLines mem;
    int marks = 0;
    std::size_t last = 0;
    {
      g_hold = true;
      jww::NumberLines lines(mem, workers, false);
      lines.OnCollected([&] {
        ++marks;
        const std::size_t n = mem.Lines();
        EXPECT_GT(n, last);  // a mark never stands still or goes back
        last = n;
        mem.SetLength(n);
        for (std::size_t k = 0; k < n; ++k)
          ASSERT_EQ(mem[k], want[k]) << "line " << k << " of the " << n << " told";
      });
      for (std::size_t k = 0; k < kLines; ++k) {
        // At most two blocks are handed over by now, and the ring holds at least three: the walk
        // has not had to wait for a held worker yet.
        if (k == 2048) g_hold = false;
        ASSERT_TRUE(lines.Add(u"ci", {static_cast<double>(k), 50.0, 30.0}, jww::LineEnd{},
                              platform::Encoding::Ansi));
      }
      lines.Drain();
      g_hold = false;
    }
    EXPECT_GT(marks, 2);
    EXPECT_EQ(last, kLines);
  }
}

// The result written ahead writes only the bytes it is given: bytes beyond them that are not
// final yet (here wrong ones) never reach the file, since they are put right before they are
// given.
TEST(ReadyMarks, TheResultWrittenAheadWritesOnlyWhatItIsGiven) {
  t_testThread = true;
  testutil::TempDir dir;
  const std::u16string path = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(path, "ci 0 0 1\r\n");
  std::string want;
  for (std::size_t k = 0; k < kLines; ++k) want += testutil::U8(LineOf(k)) + "\r\n";
  for (const std::size_t mark : {std::size_t{1}, std::size_t{8192}, std::size_t{123456}}) {
    SCOPED_TRACE(mark);
    std::string now = want;
    for (std::size_t k = mark; k < now.size(); ++k) now[k] = '?';
    jww::ResultAhead file(path, platform::Encoding::Utf8);
    const std::string_view all(now);
    file.Add(all.substr(0, mark));
    // Long enough for the thread to have written what it was given, had it been woken.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::size_t k = mark; k < now.size(); ++k) now[k] = want[k];
    file.Add(all.substr(mark, 1000));  // follows in place: one run with the first
    file.Add(all.substr(mark + 1000));
    ASSERT_TRUE(file.Finish());
    EXPECT_TRUE(testutil::ReadBytes(path) == "\xEF\xBB\xBF" + want);
  }
}

}  // namespace
