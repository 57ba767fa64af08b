#include "exchange/JwwNumberLines.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/tuning.h"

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

// The bytes of the line FormatNumberLine makes (which the tests hold them to), with its CR LF.
namespace {

template <class TextAt>
char* PutNumbers(char* out, const char16_t* keyword, const double* values,
                        std::size_t count, const LineEnd& end, std::size_t textLength,
                        TextAt&& textAt) {
  char* p = out;
  while (*keyword != 0) *p++ = static_cast<char>(*keyword++);
  bool blank = p != out;
  for (std::size_t k = 0; k < count; ++k) {
    if (blank) *p++ = ' ';
    blank = true;
    p += WriteFloatText(p, values[k]);
  }
  switch (end.kind) {
    case LineEnd::Kind::kNone:
      break;
    case LineEnd::Kind::kInteger:
      *p++ = ' ';
      p = std::to_chars(p, p + 12, end.integer).ptr;
      break;
    case LineEnd::Kind::kText:
      *p++ = ' ';
      *p++ = '"';
      for (std::size_t k = 0; k < textLength; ++k) *p++ = textAt(k);
      break;
    case LineEnd::Kind::kNumber:
      *p++ = ' ';
      *p++ = '"';
      p += WriteFloatText(p, end.number);
      break;
  }
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace

char* PutNumberLine(char* out, const char16_t* keyword, const double* values, std::size_t count,
                    const LineEnd& end) {
  return PutNumbers(out, keyword, values, count, end, end.text.size(),
                    [&end](std::size_t k) { return static_cast<char>(end.text[k]); });
}

NumberLines::NumberLines(CommandLines& out, int workers, bool walkHelps) : out_(out) {
  const unsigned n = static_cast<unsigned>(std::clamp(workers, 1, 8));
  // A block for each worker, the one being filled and one more, so that a worker (or the walk,
  // which helps) finds the next block ready (with one worker on two CPUs the run measured 1.08
  // times the landed build without it, 0.98-0.99 with it): what is in flight stays within a
  // few hundred kilobytes (a few megabytes where blocks are larger).
  ring_.resize(n + 2);
  for (auto& b : ring_) {
    b = std::make_unique<Block>();
    b->room = kBlock + 64;
    b->jobs.reset(new Job[b->room]);
  }
  filling_ = ring_[0].get();
  pool_ = std::make_unique<platform::BlocksInOrder>(
      n, ring_.size(),
      [this](std::size_t b, unsigned) { MakeBlock(*ring_[b % ring_.size()]); }, walkHelps);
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

void NumberLines::Grow(Block& b) {
  std::unique_ptr<Job[]> more(new Job[b.room * 2]);
  std::copy(b.jobs.get(), b.jobs.get() + b.count, more.get());
  b.jobs = std::move(more);
  b.room *= 2;
}

void NumberLines::AddBytes(std::string_view bytes) {
  Job& job = NewJob(Job::kBytes);
  job.at = filling_->bytes.size();
  job.length = bytes.size();
  filling_->bytes += bytes;
  filling_->bound += bytes.size();
}

void NumberLines::AddWithText(const char16_t* keyword, std::initializer_list<double> values,
                              const LineEnd& end, platform::Encoding encoding) {
  Block& b = *filling_;
  b.texts.push_back({b.text16.size(), end.text.size(), encoding, true, 0, 0, b.count, 0});
  b.text16 += end.text;
  Job& job = NewJob(Job::kNumbersText);
  job.keyword = keyword;
  job.count = static_cast<uint8_t>(values.size());
  for (std::size_t k = 0; k < job.count; ++k) job.values[k] = values.begin()[k];
  job.endKind = end.kind;
  job.textLength = 0;
  job.at = b.texts.size() - 1;
  // At most three bytes a unit in either encoding.
  b.bound += NumberLineRoom(job.count, 3 * end.text.size());
  if (b.count >= kBlock) Handoff();
}

void NumberLines::AddText(std::u16string_view text, std::string_view bytes,
                          platform::Encoding encoding, bool encoded, std::size_t plain) {
  Block& b = *filling_;
  b.texts.push_back(
      {b.text16.size(), text.size(), encoding, encoded, bytes.size(), plain, b.count, 0});
  b.text16 += text;
  Job& job = NewJob(Job::kText);
  job.text16 = b.texts.size() - 1;
  job.at = b.bytes.size();
  job.length = bytes.size() + 2;
  b.bytes += bytes;
  b.bytes += "\r\n";
  b.bound += job.length;
}

bool NumberLines::TakeBack(std::size_t n) {
  Block& b = *filling_;
  if (n > b.count) return false;
  const std::size_t keep = b.count - n;
  std::size_t bytes = b.bytes.size();
  for (std::size_t k = keep; k < b.count; ++k) {
    const Job& job = b.jobs[k];
    if (job.kind == Job::kNumbers) {
      b.bound -= NumberLineRoom(job.count, job.textLength);
    } else if (job.kind == Job::kNumbersText) {
      b.bound -= NumberLineRoom(job.count, 3 * b.texts[job.at].length);
    } else {
      b.bound -= job.length;
      bytes = std::min(bytes, job.at);
    }
  }
  while (!b.texts.empty() && b.texts.back().job >= keep) {
    b.text16.resize(b.texts.back().at);
    b.texts.pop_back();
  }
  b.bytes.resize(bytes);
  b.count = keep;
  return true;
}

void NumberLines::MakeBlock(Block& b) {
  // Room for the most the lines can take, kept from block to block: only a block larger than
  // any before fills more of it.
  if (b.out.size() < b.bound) b.out.resize(b.bound);
  char* const base = b.out.data();
  char* p = base;
  std::size_t text = 0;
  thread_local std::string encoded;
  for (std::size_t k = 0; k < b.count; ++k) {
    const Job& job = b.jobs[k];
    if (job.kind == Job::kNumbers || job.kind == Job::kNumbersText) {
      LineEnd end;
      end.kind = job.endKind;
      end.integer = job.integer;
      end.number = job.number;
      char* const start = p;
      p = PutNumbers(p, job.keyword, job.values, job.count, end, job.textLength,
                     [&job](std::size_t i) { return job.text[i]; });
      if (job.kind == Job::kNumbersText) {
        // The numbers and the quote, then the text in the line's encoding.
        TextLine& t = b.texts[job.at];
        p -= 2;
        t.out = static_cast<std::size_t>(start - base);
        t.plain = static_cast<std::size_t>(p - start);
        const std::u16string_view s(b.text16.data() + t.at, t.length);
        encoded.clear();
        if (t.encoding == platform::Encoding::Utf8) {
          platform::detail::EncodeUtf8(s, encoded);
        } else {
          t.encoded = platform::detail::EncodeAnsi(s, encoded);
        }
        // A unit the converter could not be asked for ends the line's bytes where they are: the
        // save then makes them again, and fails.
        const std::size_t n = std::min(encoded.size(), 3 * t.length);
        std::memcpy(p, encoded.data(), n);
        p += n;
        t.bytes = static_cast<std::size_t>(p - start);
        *p++ = '\r';
        *p++ = '\n';
      }
      ++text;
    } else {
      if (job.kind == Job::kText) b.texts[job.text16].out = static_cast<std::size_t>(p - base);
      std::memcpy(p, b.bytes.data() + job.at, job.length);
      p += job.length;
    }
  }
  (void)text;
  b.outUsed = static_cast<std::size_t>(p - base);
}

void NumberLines::Handoff() {
  pool_->Offer(++fill_);
  // No block is being filled until the next one is free: should collecting throw, the block
  // just handed over is not handed over again.
  filling_ = nullptr;
  // What is finished goes to its place now, oldest first; the next block to fill may have to
  // wait for its lines to be collected first.
  const std::size_t before = oldest_;
  while (oldest_ < fill_ && pool_->Done(oldest_)) CollectOldest();
  while (fill_ - oldest_ >= ring_.size()) CollectOldest();
  filling_ = ring_[fill_ % ring_.size()].get();
  if (oldest_ != before && collected_) collected_();
}

void NumberLines::CollectOldest() {
  // The pool tells what making a block threw once: at this wait, not at a later one.
  std::exception_ptr error;
  try {
    pool_->Wait(oldest_);
  } catch (...) {
    error = std::current_exception();
    broken_ = true;
  }
  Block& b = *ring_[oldest_ % ring_.size()];
  if (!broken_) {
    // Until every line is in, the block counts as broken: should committing throw, the drain
    // that follows does not commit its first lines a second time.
    broken_ = true;
    // The lines of text among the block's bytes are kept as their text too.
    std::size_t at = 0;
    std::size_t job = 0;
    for (const TextLine& t : b.texts) {
      out_.CommitMany(std::string_view(b.out.data() + at, t.out - at), t.job - job);
      out_.CommitText(std::u16string_view(b.text16.data() + t.at, t.length),
                      std::string_view(b.out.data() + t.out, t.bytes), t.encoding, t.encoded,
                      t.plain);
      at = t.out + t.bytes + 2;
      job = t.job + 1;
    }
    out_.CommitMany(std::string_view(b.out.data() + at, b.outUsed - at), b.count - job);
    broken_ = false;
  }
  b.count = 0;
  b.bytes.clear();
  b.texts.clear();
  b.text16.clear();
  b.bound = 0;
  b.outUsed = 0;
  pool_->Release(oldest_);
  ++oldest_;
  if (error) std::rethrow_exception(error);
}

void NumberLines::Drain() {
  if (filling_ != nullptr && filling_->count > 0) Handoff();
  const std::size_t before = oldest_;
  while (oldest_ < fill_) CollectOldest();
  if (oldest_ != before && collected_) collected_();
}

}  // namespace jww
