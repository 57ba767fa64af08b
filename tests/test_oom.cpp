// Running out of memory at every allocation of a run, one at a time: the global operator new of
// this program fails once, at the Nth allocation from the moment the dialog is shown, for every
// N of a small drawing's OK path (a small drawing is read and written on one thread; under Wine,
// where each run makes real windows, for every fifth N). Whatever
// allocation fails, the program never ends abnormally, the host finds its file as it wrote it or
// the complete result, no temporary file is left, and the user is told when a confirmed result
// was not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/seams.h"
#include "tests/folder_helpers.h"
#include "tests/settings_file.h"
#include "tests/testutil.h"
#include "tool/Unit1.h"

namespace {

// Counting only while armed; the allocation numbered failAt (from 1) throws, once.
std::atomic<bool> g_armed{false};
std::atomic<long> g_count{0};
std::atomic<long> g_failAt{0};

bool FailsNow() {
  if (!g_armed.load(std::memory_order_relaxed)) return false;
  const long n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
  return n == g_failAt.load(std::memory_order_relaxed);
}

void* Allocate(std::size_t n) {
  if (FailsNow()) return nullptr;
  return std::malloc(n == 0 ? 1 : n);
}

void* AllocateAligned(std::size_t n, std::align_val_t al) {
  if (FailsNow()) return nullptr;
  const auto a = static_cast<std::size_t>(al);
#ifdef _WIN32
  return _aligned_malloc(n == 0 ? 1 : n, a);
#else
  return std::aligned_alloc(a, (std::max<std::size_t>(n, 1) + a - 1) / a * a);
#endif
}

// Out of line, so that the compiler does not pair our operator delete with malloc's free.
[[gnu::noinline]] void Free(void* p) { std::free(p); }

void FreeAligned(void* p) {
#ifdef _WIN32
  _aligned_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = AllocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(n, a);
}
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }

// Whether the dialog read the hand-over file.
struct TForm1TestAccess {
  static bool TempRead(const TForm1& f) { return f.TempRead; }
};

namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";

std::string Crlf(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Something of every kind the walk writes differently: circles and arcs (changed), lines, a
// polyline run, a text with Japanese, a point, a solid, a block (never written back).
const std::string kInput =
    kBom + Crlf({"hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg0", "ly1", "lc2", "lt1", "ci 100 50 20",
                 "ci 0 0 10 0.5 1.5 1 0", "ci 5 5 8 0 6.28318530718 0.5 0.3", "0 0 100 100",
                 "pl", "0 0 10 0", "10 0 10 10", "#", "lc3", "ch 10 20 1 0 \"半径 R=20 の円",
                 "pt 3 4", "sl 0 0 1 0 1 1 0 1", "BL 0 0 \"部品", "z1", "ci 1 2 3"});
const std::string kOldDat = testutil::Settings().At(10, 20).Bytes();
const std::string kDat = testutil::Settings().At(10, 20).Mode(2).Value(3, "1.5").Bytes();
// The same choice over the defaults: where memory ran short for reading the settings file, it
// reads as no file.
const std::string kDatOverDefaults = testutil::Settings().Mode(2).Value(3, "1.5").Bytes();

// No settings file at all.
const std::string kNoDat = "(no settings file)";

// The settings the user chose, saved, or none.
::testing::AssertionResult Saved(const std::string& dat) {
  if (dat == kDat || dat == kDatOverDefaults || dat == kNoDat) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "settings file: " << ::testing::PrintToString(dat);
}

enum class Outcome { kWritten, kNotRead, kNotWritten, kEscapedShow, kEscapedOk };

const char* Name(Outcome o) {
  switch (o) {
    case Outcome::kWritten: return "written";
    case Outcome::kNotRead: return "not read (no memory)";
    case Outcome::kNotWritten: return "not written (no memory), told";
    case Outcome::kEscapedShow: return "out of memory before the model";
    case Outcome::kEscapedOk: return "out of memory after the model";
  }
  return "?";
}

struct RunResult {
  Outcome outcome;
  long allocations;  // counted while armed
};

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetSeamForTests(&platform::Seams::message, 
        [this](const std::u16string& caption, const std::u16string& text) {
          messages_.push_back({caption, text});
        });
  }
  void TearDown() override {
    g_armed = false;
    platform::SetSeamForTests(&platform::Seams::message, nullptr);
    platform::SetSeamForTests(&platform::Seams::programPath, u"");
  }

  // One run of show, factor 1.5, OK, with the allocation numbered failAt failing (0: none).
  // Each run has a folder of its own: on Windows a file whose reading ran out of memory stays
  // open until the program ends, and could not be written again for the next run.
  RunResult RunFailingAt(long failAt) {
    folder_ = dir_.Path(testutil::U16(std::to_string(failAt)));
    testutil::MakeDir(folder_);
    platform::SetSeamForTests(&platform::Seams::programPath, In(u"Kelvo.exe"));
    testutil::WriteBytes(In(u"JWC_TEMP.TXT"), kInput);
    testutil::WriteBytes(In(u"Kelvo.dat"), kOldDat);
    messages_.clear();
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    Outcome outcome = Outcome::kWritten;
    g_count = 0;
    g_failAt = failAt;
    g_armed = true;
    bool shown = false;
    try {
      form->Show();
      shown = true;
      if (failAt == 0 && form->JG) entities_ = form->JG->EntN;
      if (!TForm1TestAccess::TempRead(*form)) outcome = Outcome::kNotRead;
      form->RadioButton3->Click();
      form->Edit3->SetText(u"1.5");
      form->Button1->Click();
    } catch (const std::bad_alloc&) {
      outcome = shown ? Outcome::kEscapedOk : Outcome::kEscapedShow;
    }
    g_armed = false;
    const long counted = g_count;
    if (outcome == Outcome::kWritten && form->ExitCode() != 0) outcome = Outcome::kNotWritten;
    Check(*form, outcome);
    form.reset();
    Form1 = nullptr;
    return {outcome, counted};
  }

  std::u16string In(const std::u16string& name) const {
    return (fs::path(folder_) / fs::path(name)).u16string();
  }

  void Check(const TForm1& f, Outcome outcome) {
    const std::string temp = testutil::ReadBytes(In(u"JWC_TEMP.TXT"));
    // Nothing but the two files, whatever happened; the settings file may be gone (a save that
    // memory cut short removes it, as a failed one does).
    const bool hasDat = testutil::Exists(In(u"Kelvo.dat"));
    std::vector<std::u16string> names = {u"JWC_TEMP.TXT"};
    if (hasDat) names.push_back(u"Kelvo.dat");
    EXPECT_EQ(testutil::Names(folder_), names);
    const std::string dat = hasDat ? testutil::ReadBytes(In(u"Kelvo.dat")) : kNoDat;
    switch (outcome) {
      case Outcome::kWritten:
        if (result_.empty()) result_ = temp;  // the run without a failure comes first
        EXPECT_EQ(temp, result_);
        EXPECT_TRUE(messages_.empty());
        EXPECT_TRUE(Saved(dat));
        break;
      case Outcome::kNotRead:
        EXPECT_EQ(f.LabelM->Text(), u"メモリが足りないため JWC_TEMP.TXT を読み込めません");
        EXPECT_EQ(f.JG, nullptr);
        EXPECT_EQ(f.ExitCode(), 0);
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(temp, kInput);
        EXPECT_TRUE(Saved(dat));
        break;
      case Outcome::kNotWritten:
        EXPECT_EQ(f.ExitCode(), 1);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].caption, u"Kelvo－円弧半径変更");
        EXPECT_EQ(messages_[0].text,
                  u"結果を JWC_TEMP.TXT に書き込めませんでした。\n図面は変更されていません。"
                  u"\n\n理由: メモリが足りません。");
        EXPECT_EQ(temp, kInput);
        EXPECT_TRUE(Saved(dat));
        break;
      case Outcome::kEscapedShow:
        // Only outside the reading: before the model was made (the settings file, the
        // leftovers), or once the whole drawing is in it (the window's own work).
        if (f.JG != nullptr) {
          EXPECT_TRUE(TForm1TestAccess::TempRead(f));
          EXPECT_EQ(f.JG->EntN, entities_);
          EXPECT_NE(f.LabelM->Text(), u"メモリが足りないため JWC_TEMP.TXT を読み込めません");
        }
        EXPECT_EQ(temp, kInput);
        break;
      case Outcome::kEscapedOk:
        // Only outside the making of the result: before the dialog closed, or once the model
        // is gone (the result was written whole, or not at all).
        if (f.Closed()) {
          EXPECT_EQ(f.JG, nullptr);
        }
        EXPECT_TRUE(temp == kInput || temp == result_) << temp;
        break;
    }
  }

  testutil::TempDir dir_;
  std::u16string folder_;  // the program's folder of the run
  std::vector<platform::ShownMessage> messages_;
  std::string result_;
  int32_t entities_ = -1;  // what a whole read puts into the model
};

TEST_F(OutOfMemory, EveryAllocationOfTheOkPath) {
  const RunResult whole = RunFailingAt(0);
  ASSERT_EQ(whole.outcome, Outcome::kWritten);
  ASSERT_GT(whole.allocations, 50);
  long seen[5] = {};
#ifdef _WIN32
  // Every run makes real windows, some second each under Wine: every fifth allocation there.
  constexpr long kStride = 5;
#else
  constexpr long kStride = 1;
#endif
  for (long n = 1; n <= whole.allocations; n += kStride) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(whole.allocations));
    const RunResult r = RunFailingAt(n);
    ++seen[static_cast<int>(r.outcome)];
    if (HasFailure()) break;  // one broken allocation tells it; the rest would repeat it
  }
  std::string table;
  for (int k = 0; k < 5; ++k)
    table +=
        std::string("  ") + Name(static_cast<Outcome>(k)) + ": " + std::to_string(seen[k]) + "\n";
  std::printf("%ld allocations:\n%s", whole.allocations, table.c_str());
  // Both boundaries were met: in the reading, and after OK.
  EXPECT_GT(seen[static_cast<int>(Outcome::kNotRead)], 0);
  EXPECT_GT(seen[static_cast<int>(Outcome::kNotWritten)], 0);
}

}  // namespace
