// The temporary names of the safe file replacement, shared by both implementations.
#include "platform/replace.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/parallel.h"
#include "platform/tuning.h"

namespace platform {
namespace detail {
namespace {

constexpr char16_t kInfix[] = u".~kelvo-";
constexpr std::size_t kInfixLen = sizeof kInfix / sizeof kInfix[0] - 1;
constexpr char16_t kSuffix[] = u".tmp";
constexpr std::size_t kSuffixLen = sizeof kSuffix / sizeof kSuffix[0] - 1;
constexpr std::size_t kDigits = 8;

std::size_t NameStart(const std::u16string& path) {
  const std::size_t sep = path.find_last_of(u"/\\");
  return sep == std::u16string::npos ? 0 : sep + 1;
}

// Spreads neighbouring keys over all 64 bits, so that successive attempts get unrelated digits.
// Nothing is random: the same process and attempt give the same name again.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

std::u16string TempFileName(const std::u16string& path, unsigned attempt) {
  return TempFileName(path, attempt, CurrentProcessId());
}

std::u16string TempFileName(const std::u16string& path, unsigned attempt, unsigned long pid) {
  // The process id comes first, so two processes never try the same names; the attempt moves
  // past names that are taken.
  const uint64_t key = (static_cast<uint64_t>(pid) << 20) ^ attempt;
  const auto v = static_cast<uint32_t>(Mix(key));
  std::u16string r = path;
  r += kInfix;
  // Highest digit first, leading zeros kept: 0x2a becomes 0000002a. IsTempFileName counts on
  // exactly kDigits lower-case digits.
  for (int shift = 28; shift >= 0; shift -= 4)
    r.push_back(u"0123456789abcdef"[(v >> shift) & 0xF]);
  r += kSuffix;
  return r;
}

bool IsTempFileName(const std::u16string& entry, const std::u16string& name) {
  const std::u16string bare = name.substr(NameStart(name));
  const std::size_t n = bare.size();
  // The exact length comes first, which keeps the indexing below in range. For a.txt it is 5 + 8 +
  // 8 + 4 = 25 units.
  if (entry.size() != n + kInfixLen + kDigits + kSuffixLen) return false;
  if (entry.compare(0, n, bare) != 0) return false;
  if (entry.compare(n, kInfixLen, kInfix) != 0) return false;
  for (std::size_t k = n + kInfixLen; k < n + kInfixLen + kDigits; ++k) {
    const char16_t c = entry[k];
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return entry.compare(n + kInfixLen + kDigits, kSuffixLen, kSuffix) == 0;
}

namespace {
// Each thread's own: the result file is made ahead on a thread of its own, whose failure is
// not the save's.
thread_local unsigned long t_lastError = 0;
}  // namespace

// Returns false so that a caller can record the reason and fail in one return statement.
bool Failed(unsigned long code) {
  t_lastError = code;
  return false;
}

bool Succeeded() {
  t_lastError = 0;
  return true;
}

namespace {
WriteFault CurrentWriteFault() { return Seam(&Seams::writeFault); }
}  // namespace

FileSink::FileSink(bool inPlace) : fault_(CurrentWriteFault()) {
  if (inPlace ? !fault_.inPlaceToo : fault_.inPlaceOnly) fault_.kind = WriteFault::kNone;
}

bool FileSink::Write(const char* p, std::size_t n) {
  if (n == 0) return true;
  if (!WriteAll(p, n)) return false;
  // Counted only once the whole piece is out, so during WriteAll written() is still the offset
  // where the piece begins.
  written_ += n;
  return true;
}

void StallAtStep(unsigned step) {
  WriteFault fault;
  {
    std::lock_guard<std::mutex> lock(SeamsMutex());
    WriteFault& set = TheSeams().writeFault;
    if (set.kind != WriteFault::kStallAtStep || set.afterBytes != step) return;
    fault = std::exchange(set, WriteFault{});  // once
  }
  if (fault.onStall != nullptr) fault.onStall();
  std::this_thread::sleep_for(std::chrono::milliseconds(fault.stallMs));
}

namespace {

// Counts what the producer puts and keeps its first bytes.
class HeadSink final : public ByteSink {
 public:
  explicit HeadSink(std::size_t headSize) : headSize_(headSize) {}
  bool Put(const char* p, std::size_t n) override {
    if (head_.size() < headSize_) head_.append(p, std::min(n, headSize_ - head_.size()));
    size_ += n;
    return true;
  }
  const std::string& head() const { return head_; }
  std::uint64_t size() const { return size_; }

 private:
  const std::size_t headSize_;
  std::string head_;
  std::uint64_t size_ = 0;
};

// Passes on all but the first bytes of the content, which it keeps.
class TailSink final : public ByteSink {
 public:
  TailSink(ByteSink& to, std::size_t headSize) : to_(to), headSize_(headSize) {}
  bool Put(const char* p, std::size_t n) override {
    if (head_.size() < headSize_) {
      const std::size_t take = std::min(n, headSize_ - head_.size());
      head_.append(p, take);
      p += take;
      n -= take;
    }
    return n == 0 || to_.Put(p, n);
  }
  const std::string& head() const { return head_; }

 private:
  ByteSink& to_;
  const std::size_t headSize_;
  std::string head_;
};

}  // namespace

// The file of the write in place as the tests' faults make it (kInPlaceOpFails): each
// operation is counted, and the one the fault names fails (and, onward, every one after it).
class FaultyInPlace final : public InPlaceFile {
 public:
  explicit FaultyInPlace(InPlaceFile& file) : file_(file), fault_(CurrentWriteFault()) {
    if (fault_.kind != WriteFault::kInPlaceOpFails) fault_ = WriteFault{};
  }
  bool Close() override {
    const bool closed = file_.Close();  // a failing close lets the file go all the same
    return Fails(WriteFault::kCloseOp) ? Failed() : closed || Failed(false);
  }
  bool Reopen() override { return Run(WriteFault::kReopenOp, [&] { return file_.Reopen(); }); }
  bool Size(std::uint64_t& size) override {
    return Run(WriteFault::kSizeOp, [&] { return file_.Size(size); });
  }
  bool ReadAt(std::uint64_t at, char* p, std::size_t n) override {
    return Run(WriteFault::kReadOp, [&] { return file_.ReadAt(at, p, n); });
  }
  bool WriteAt(std::uint64_t at, const char* p, std::size_t n) override {
    return Run(WriteFault::kWriteOp, [&] { return file_.WriteAt(at, p, n); });
  }
  bool Reserve(std::uint64_t from, std::uint64_t to) override {
    return Run(WriteFault::kReserveOp, [&] { return file_.Reserve(from, to); });
  }
  bool Truncate(std::uint64_t size) override {
    return Run(WriteFault::kTruncateOp, [&] { return file_.Truncate(size); });
  }
  bool Sync() override { return Run(WriteFault::kSyncOp, [&] { return file_.Sync(); }); }
  bool WriteFrom(std::uint64_t at, const std::function<bool(ByteSink&)>& put,
                 std::size_t& written) override {
    return Run(WriteFault::kWriteOp, [&] { return file_.WriteFrom(at, put, written); });
  }
  unsigned long Error() const override { return faulted_ ? file_.IoError() : file_.Error(); }
  unsigned long DiskFullError() const override { return file_.DiskFullError(); }
  unsigned long IoError() const override { return file_.IoError(); }

 private:
  // Whether the operation fails; first says whether it is the one the fault names.
  bool Fails(WriteFault::Op op, bool* first = nullptr) {
    if (fault_.kind == WriteFault::kNone) return false;
    if (failing_) return true;
    if (fault_.op != WriteFault::kAnyOp && fault_.op != op) return false;
    if (++count_ != fault_.afterBytes) return false;
    failing_ = fault_.onward;
    if (first != nullptr) *first = true;
    return true;
  }
  template <class F>
  bool Run(WriteFault::Op op, const F& f) {
    bool first = false;
    if (!Fails(op, &first)) return f() || Failed(false);
    if (first && fault_.doneAnyway) f();
    return Failed();
  }
  bool Failed(bool faulted = true) {
    faulted_ = faulted;
    return false;
  }

  InPlaceFile& file_;
  WriteFault fault_;
  std::size_t count_ = 0;
  bool failing_ = false;
  bool faulted_ = false;
};

// Something after the content's first bytes went over the stub failed (the write itself, its
// sync, the close): whoever reads the file now may find the complete content. The stub goes
// back over them and to the disk, and the write fails only where the file then starts with the
// stub; where the stub cannot be put back for sure, what the file starts with decides, and
// where not even that can be read, the write counts as done: telling the user that nothing was
// written while the result stands would have it applied twice.
bool StubBackOrDone(InPlaceFile& file, const std::string& stub, const std::string& head,
                    bool closed, unsigned long why) {
  const std::size_t n = stub.size();
  if (closed && !file.Reopen()) return Succeeded();
  if (file.WriteAt(0, stub.data(), n) && file.Sync()) {
    file.Close();  // what it says no longer matters: the stub is on the disk
    return Failed(why);
  }
  std::string first(n, '\0');
  const bool read = file.ReadAt(0, first.data(), n);
  file.Close();
  return read && first != head ? Failed(why) : Succeeded();
}

bool WriteBehindStub(InPlaceFile& target, const ContentProducer& produce, const std::string& stub) {
  FaultyInPlace file(target);
  const std::size_t n = stub.size();
  // The content's length and first bytes, before anything is touched: what throws here (no
  // memory) leaves the target as it was.
  HeadSink count(n);
  if (!produce(count)) return Failed(WhyNotMade());
  if (count.size() < n) return Failed(WhyNotMade());
  const std::uint64_t size = count.size();

  // The old first bytes, to be put back where the content finds no room.
  std::uint64_t oldSize = 0;
  if (!file.Size(oldSize)) return Failed(file.Error());
  std::string oldHead(static_cast<std::size_t>(std::min<std::uint64_t>(oldSize, n)), '\0');
  if (!file.ReadAt(0, oldHead.data(), oldHead.size())) return Failed(file.Error());
  const auto putBack = [&] {
    if (file.WriteAt(0, oldHead.data(), oldHead.size()) && file.Truncate(oldSize)) file.Sync();
  };
  // The stub alone: what the target says once the rest cannot be had whole.
  const auto stubAlone = [&] {
    if (file.Truncate(n)) file.Sync();
  };

  StallAtStep(0);
  // From here on the target is the stub and whatever follows it, until the last write.
  if (!file.WriteAt(0, stub.data(), n) || !file.Sync()) {
    const unsigned long why = file.Error();
    putBack();
    return Failed(why);
  }
  StallAtStep(1);
  if (size > oldSize && !file.Reserve(oldSize, size)) {
    const unsigned long why = file.Error();
    putBack();
    return Failed(why);
  }
  if (size > oldSize && CurrentWriteFault().inPlaceToo &&
      CurrentWriteFault().kind == WriteFault::kDiskFullAfter &&
      CurrentWriteFault().afterBytes < size) {
    putBack();  // the test's full disk has no room for the content
    return Failed(file.DiskFullError());
  }
  StallAtStep(2);

  std::size_t written = 0;
  std::string head;
  bool ok = false;
  try {
    ok = file.WriteFrom(n, [&](ByteSink& sink) {
      TailSink tail(sink, n);
      const bool made = produce(tail);
      head = tail.head();
      return made;
    }, written);
  } catch (...) {
    stubAlone();
    throw;
  }
  unsigned long why = ok ? 0 : (file.Error() != 0 ? file.Error() : WhyNotMade());
  // Made twice, the content must come out the same both times.
  if (ok && (head != count.head() || written + n != size)) ok = false, why = WhyNotMade();
  if (ok && !(file.Truncate(size) && file.Sync())) ok = false, why = file.Error();
  if (!ok) {
    stubAlone();
    return Failed(why);
  }
  StallAtStep(3);
  // The one byte that makes the content whole; from here on what the file says decides.
  if (!file.WriteAt(0, head.data(), n))
    return StubBackOrDone(file, stub, head, false, file.Error());
  StallAtStep(4);
  if (!file.Sync()) return StubBackOrDone(file, stub, head, false, file.Error());
  if (!file.Close()) return StubBackOrDone(file, stub, head, true, file.Error());
  return Succeeded();
}

bool FileSink::Put(const char* p, std::size_t n) {
  const bool fails =
      fault_.kind == WriteFault::kIoErrorAfter || fault_.kind == WriteFault::kDiskFullAfter;
  const bool stalls = fault_.kind == WriteFault::kStallAfter && !stalled_;
  if ((fails || stalls) && written_ + n > fault_.afterBytes) {
    const std::size_t room = fault_.afterBytes > written_ ? fault_.afterBytes - written_ : 0;
    if (!Write(p, room)) return false;
    if (fails) {
      FailAs(fault_.kind == WriteFault::kDiskFullAfter);
      return false;
    }
    stalled_ = true;
    if (fault_.onStall != nullptr) fault_.onStall();
    std::this_thread::sleep_for(std::chrono::milliseconds(fault_.stallMs));
    return Write(p + room, n - room);
  }
  return Write(p, n);
}

}  // namespace detail

// Answers for the calling thread only, so ask on the thread that did the replacement.
unsigned long LastReplaceError() { return detail::t_lastError; }

void RemoveLeftoverTempFiles(const std::u16string& path) {
  if (!path.empty()) detail::RemoveLeftovers(path);
}

namespace detail {

void EarlyFlush::Wrote(std::size_t end) {
  if (!thread_.Running()) {
    if (end < tuning::kEarlyFlushStep || stopped_) return;
    // Without a thread the flush before the move does it all.
    if (!thread_.Start([this] { Run(); })) {
      stopped_ = true;
      return;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    written_ = end;
  }
  wake_.notify_one();
}

void EarlyFlush::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_one();
  thread_.Join();
}

void EarlyFlush::Run() {
  std::size_t flushed = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopped_ || written_ - flushed >= tuning::kEarlyFlushStep; });
    if (stopped_) return;
    const std::size_t upTo = written_;
    lock.unlock();
    flush_();
    lock.lock();
    flushed = upTo;
  }
}

}  // namespace detail

}  // namespace platform
