#include "exchange/JwwNumberLines.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/tuning.h"
#include "util/NumberText.h"

namespace jww {

const std::size_t NumberLines::kBlock = platform::tuning::kNumberBlock;

void FormatNumberLine(std::u16string& line, const char16_t* keyword, const double* values,
                      std::size_t count, const LineEnd& end) {
  line += keyword;
  // The numbers are written into one buffer and appended at once.
  constexpr std::size_t kRoom = NumberLines::kMaxNumbers * (kFloatTextMax + 1);
  char16_t buf[kRoom];
  std::size_t n = 0;
  bool blank = !line.empty();
  for (std::size_t k = 0; k < count; ++k) {
    if (n + kFloatTextMax + 1 > kRoom) {  // only for more numbers than a command has
      line.append(buf, n);
      n = 0;
    }
    if (blank) buf[n++] = u' ';
    blank = true;
    n += WriteFloatText(buf + n, values[k]);
  }
  switch (end.kind) {
    case LineEnd::Kind::kNone:
      break;
    case LineEnd::Kind::kInteger:
      line.append(buf, n);
      n = 0;
      line.push_back(u' ');
      AppendIntText(line, end.integer);
      break;
    case LineEnd::Kind::kText:
      line.append(buf, n);
      n = 0;
      line += u" \"";
      line += end.text;
      break;
    case LineEnd::Kind::kNumber:
      if (n + kFloatTextMax + 2 > kRoom) {
        line.append(buf, n);
        n = 0;
      }
      buf[n++] = u' ';
      buf[n++] = u'"';
      n += WriteFloatText(buf + n, end.number);
      break;
  }
  line.append(buf, n);
}

NumberLines::NumberLines(std::vector<Line>& mem, LineArenas& arenas, int workers,
                         bool walkHelps)
    : mem_(mem) {
  const unsigned n = static_cast<unsigned>(std::clamp(workers, 1, 8));
  // A block for each worker, the one being filled and one more, so that a worker (or the walk,
  // which helps) finds the next block ready (with one worker on two CPUs the run measured 1.08
  // times the landed build without it, 0.98-0.99 with it): what is in flight stays within a
  // few hundred kilobytes (a few megabytes where blocks are larger).
  ring_.resize(n + 2);
  for (auto& b : ring_) b = std::make_unique<Block>();
  filling_ = ring_[0].get();
  makers_.push_back({arenas.Own(), {}});
  for (unsigned k = 0; k < n; ++k) makers_.push_back({arenas.New(), {}});
  pool_ = std::make_unique<platform::BlocksInOrder>(
      n, ring_.size(), [this](std::size_t b, unsigned thread) {
        Block& block = *ring_[b % ring_.size()];
        Maker& m = makers_[thread];
        for (std::size_t k = 0; k < block.count; ++k)
          MakeLine(block.jobs[k], m.scratch, block.lines[k], m.arena);
      },
      walkHelps);
  if (pool_->Workers() == 0) {
    pool_.reset();
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "no thread for the number lines");
  }
}

NumberLines::~NumberLines() {
  // After Drain nothing is left to do. When the walk ended by an exception, what was handed
  // over still goes to its place as far as memory allows: nothing here may throw.
  try {
    Drain();
  } catch (...) {
  }
  pool_.reset();
}

void NumberLines::Handoff() {
  filling_->count = filled_;
  pool_->Offer(++fill_);
  // No block is being filled until the next one is free: should collecting throw, the block
  // just handed over is not handed over again.
  filling_ = nullptr;
  filled_ = 0;
  // What is finished goes to its place now, oldest first; the next block to fill may have to
  // wait for its lines to be collected first.
  while (oldest_ < fill_ && pool_->Done(oldest_)) CollectOldest();
  while (fill_ - oldest_ >= ring_.size()) CollectOldest();
  filling_ = ring_[fill_ % ring_.size()].get();
  TellReady();
}

void NumberLines::TellReady() {
  if (!ready_) return;
  // The first line still to come is the oldest one handed over and not collected yet; with none
  // left, everything up to the last line handed over is in its place.
  if (oldest_ < fill_) {
    ready_(ring_[oldest_ % ring_.size()]->jobs[0].slot);
  } else if (lastSlot_ >= 0) {
    ready_(lastSlot_ + 1);
  }
}

void NumberLines::CollectOldest() {
  pool_->Wait(oldest_);
  Block& b = *ring_[oldest_ % ring_.size()];
  for (std::size_t k = 0; k < b.count; ++k)
    PlaceLine(mem_[static_cast<std::size_t>(b.jobs[k].slot)], std::move(b.lines[k]));
  pool_->Release(oldest_);
  ++oldest_;
}

void NumberLines::MakeLine(const Job& job, std::u16string& scratch, Line& line,
                           std::pmr::memory_resource* arena) {
  scratch.clear();
  LineEnd end;
  end.kind = job.endKind;
  end.integer = job.integer;
  end.number = job.number;
  end.text = std::u16string_view(job.text, job.textLength);
  FormatNumberLine(scratch, job.keyword, job.values, job.count, end);
  PlaceLine(line, scratch, arena);
}

void NumberLines::Drain() {
  if (filled_ > 0) Handoff();
  while (oldest_ < fill_) CollectOldest();
  TellReady();
}

}  // namespace jww
