#include "exchange/JwwEmitter.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/parallel.h"
#include "platform/tuning.h"

namespace jww {

Emitter::Emitter(std::vector<Line>& mem, int32_t& memN)
    : workersFrom(platform::tuning::kNumberWorkersFrom),
      resultAheadFrom(platform::tuning::kResultAheadFrom),
      mem_(mem),
      memN_(memN) {}

Emitter::~Emitter() { AbortWalk(); }

void Emitter::AppendLine(std::u16string_view s) { PlaceLine(NewPlace(), s, arenas_.Own()); }

void Emitter::AppendNumbers(const char16_t* keyword, std::initializer_list<double> values,
                            const LineEnd& end) {
  Line& place = NewPlace();
  if (lines_ != nullptr && lines_->Add(memN_ - 1, keyword, values, end)) return;
  scratch_.clear();
  FormatNumberLine(scratch_, keyword, values.begin(), values.size(), end);
  PlaceLine(place, scratch_, arenas_.Own());
}

void Emitter::ReserveFor(int32_t entities) {
  const std::size_t want = static_cast<std::size_t>(std::max(memN_, 0)) +
                           static_cast<std::size_t>(std::max(entities, 0)) * 3 / 2 + 1000;
  if (mem_.capacity() >= want) return;
  if (writer_ == nullptr) {
    mem_.reserve(want);
    return;
  }
  const auto hold = writer_->HoldLines();
  mem_.reserve(want);
  writer_->Moved(mem_.data());
}

void Emitter::BeginWalk(int32_t entities, platform::Encoding encoding) {
  if (lines_ != nullptr || entities < workersFrom) return;
  // With a single CPU the workers would only take turns with the walk.
  const int n = workers > 0 ? workers : platform::tuning::NumberWorkers(platform::UsableCpus());
  if (n == 0) return;
  try {
    lines_ = std::make_unique<NumberLines>(mem_, arenas_, n, walkHelps);
  } catch (const std::system_error&) {
    return;  // no thread: the walk writes every line itself
  }
  if (writer_ != nullptr) {
    // Written ahead since an earlier walk, which the lines may have moved since.
    const auto hold = writer_->HoldLines();
    writer_->Moved(mem_.data());
  } else if (!savePath_.empty() && entities >= resultAheadFrom) {
    StartWriter(encoding);
  }
  if (writer_ != nullptr) {
    lines_->OnReady([this](int32_t upTo) {
      if (writer_ != nullptr) writer_->Ready(static_cast<std::size_t>(upTo));
    });
  }
}

void Emitter::StartWriter(platform::Encoding encoding) {
  try {
    writer_ = std::make_unique<platform::GrowingTextFile>(
        savePath_, encoding, mem_.data(), static_cast<std::size_t>(std::max(memN_, 0)));
  } catch (const std::system_error&) {
    writer_.reset();  // no thread: the save writes it all, as ever
  }
}

void Emitter::MakeRoom() {
  const auto hold = writer_->HoldLines();
  mem_.reserve(std::max(mem_.capacity() * 2, static_cast<std::size_t>(memN_) + 1000));
  writer_->Moved(mem_.data());
}

void Emitter::EndWalk() {
  if (lines_ != nullptr) {
    lines_->Drain();
    lines_.reset();
  }
  if (writer_ != nullptr) {
    writer_->Ready(static_cast<std::size_t>(std::max(memN_, 0)));
    writer_->CatchUp();
  }
}

void Emitter::AbortWalk() noexcept {
  lines_.reset();
  writer_.reset();
}

void Emitter::Drop() {
  // The target stays as it is, whatever happens here; the lines stay in the buffer until the
  // caller empties it.
  const std::unique_ptr<platform::GrowingTextFile> writer = std::move(writer_);
  // The workers end too: their arenas go with the buffer's lines, and what the walk still
  // sends it writes itself.
  if (lines_ != nullptr) {
    const std::unique_ptr<NumberLines> lines = std::move(lines_);
    lines->Drain();
  }
}

void Emitter::TakeBack(int32_t from) {
  if (from < 0 || from >= memN_) return;
  for (int32_t i = from; i < memN_; ++i) mem_[static_cast<std::size_t>(i)].clear();
  memN_ = from;
  const std::size_t want = (static_cast<std::size_t>(memN_) + 999) / 1000 * 1000;
  if (mem_.size() > want) mem_.resize(want);
}

void Emitter::Empty() {
  Drop();
  memN_ = 0;
  std::vector<Line>().swap(mem_);
  arenas_.Release();
}

void Emitter::Release() noexcept {
  AbortWalk();
  memN_ = 0;
  std::vector<Line>().swap(mem_);
  arenas_.Release();
}

bool Emitter::Save(const std::u16string& fn, platform::Encoding encoding, const Line* lines,
                   std::size_t count) {
  if (writer_ == nullptr) return false;
  const std::unique_ptr<platform::GrowingTextFile> writer = std::move(writer_);
  return count > 0 && writer->Path() == fn && writer->FileEncoding() == encoding &&
         writer->Finish(lines, count);
}

}  // namespace jww
