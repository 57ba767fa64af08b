#include "exchange/JwwEmitter.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "exchange/JwwEncoding.h"
#include "platform/parallel.h"
#include "platform/tuning.h"

namespace jww {

Emitter::Emitter(CommandLines& mem, int32_t& memN, const bool& mojiCode)
    : workersFrom(platform::tuning::kNumberWorkersFrom),
      resultAheadFrom(platform::tuning::kResultAheadFrom),
      mem_(mem),
      memN_(memN),
      mojiCode_(mojiCode) {}

Emitter::~Emitter() { AbortWalk(); }

void Emitter::AppendLine(std::u16string_view s) {
  if (!IsPlainText(s)) {
    AppendText(s);
    return;
  }
  if (lines_ != nullptr) {
    bytes_.assign(s.begin(), s.end());
    bytes_ += "\r\n";
    lines_->AddBytes(bytes_);
  } else {
    char* const start = mem_.Room(s.size() + 2);
    char* p = start;
    for (const char16_t c : s) *p++ = static_cast<char>(c);
    *p++ = '\r';
    *p++ = '\n';
    mem_.Commit(p);
  }
  Counted();
}

void Emitter::AppendText(std::u16string_view s) {
  // Made in the encoding the result goes back in as far as it is known now; the save makes it
  // again where that changed.
  const platform::Encoding encoding = ResultEncoding(mojiCode_);
  bytes_.clear();
  bool encoded = true;
  if (encoding == platform::Encoding::Utf8) {
    platform::detail::EncodeUtf8(s, bytes_);
  } else {
    encoded = platform::detail::EncodeAnsi(s, bytes_);
  }
  if (lines_ != nullptr) {
    lines_->AddText(s, bytes_, encoding, encoded);
  } else {
    mem_.CommitText(s, bytes_, encoding, encoded);
  }
  Counted();
}

void Emitter::AppendNumbers(const char16_t* keyword, std::initializer_list<double> values,
                            const LineEnd& end) {
  if (lines_ != nullptr && lines_->Add(keyword, values, end, ResultEncoding(mojiCode_))) {
    Counted();
    return;
  }
  if (end.kind == LineEnd::Kind::kText && !IsPlainText(end.text)) {
    // The numbers as bytes, then the text in the encoding the result goes back in.
    const platform::Encoding encoding = ResultEncoding(mojiCode_);
    LineEnd open = end;
    open.text = {};
    bytes_.resize(std::max(bytes_.size(), NumberLineRoom(values.size(), 0)));
    const char* const p = PutNumberLine(bytes_.data(), keyword, values.begin(), values.size(), open);
    const std::size_t plain = static_cast<std::size_t>(p - bytes_.data()) - 2;
    bytes_.resize(plain);
    bool encoded = true;
    if (encoding == platform::Encoding::Utf8) {
      platform::detail::EncodeUtf8(end.text, bytes_);
    } else {
      encoded = platform::detail::EncodeAnsi(end.text, bytes_);
    }
    if (lines_ != nullptr) {
      lines_->AddText(end.text, bytes_, encoding, encoded, plain);
    } else {
      mem_.CommitText(end.text, bytes_, encoding, encoded, plain);
    }
    Counted();
    return;
  }
  const std::size_t room = NumberLineRoom(values.size(), end.text.size());
  if (lines_ != nullptr) {
    bytes_.resize(std::max(bytes_.size(), room));
    char* const p = PutNumberLine(bytes_.data(), keyword, values.begin(), values.size(), end);
    lines_->AddBytes(std::string_view(bytes_.data(), static_cast<std::size_t>(p - bytes_.data())));
  } else {
    mem_.Commit(PutNumberLine(mem_.Room(room), keyword, values.begin(), values.size(), end));
  }
  Counted();
}

void Emitter::BeginWalk(int32_t entities, platform::Encoding encoding) {
  if (lines_ != nullptr || entities < workersFrom) return;
  // With a single CPU the workers would only take turns with the walk.
  const int n = workers > 0 ? workers : platform::tuning::NumberWorkers(platform::UsableCpus());
  if (n == 0) return;
  try {
    lines_ = std::make_unique<NumberLines>(mem_, n, walkHelps);
  } catch (const std::system_error&) {
    return;  // no thread: the walk writes every line itself
  }
  if (writer_ == nullptr && !savePath_.empty() && entities >= resultAheadFrom &&
      mem_.BytesAreIn(encoding))
    StartWriter(encoding);
  if (writer_ != nullptr) {
    HandOn(*writer_);
    lines_->OnCollected([this] {
      if (writer_ != nullptr) HandOn(*writer_);
    });
  }
}

void Emitter::StartWriter(platform::Encoding encoding) {
  try {
    writer_ = std::make_unique<ResultAhead>(savePath_, encoding);
    handed_ = 0;
  } catch (const std::system_error&) {
    writer_.reset();  // no thread: the save writes it all, as ever
  }
}

void Emitter::HandOn(ResultAhead& writer) {
  handed_ = mem_.BytesFrom(handed_, [&writer](std::string_view b) { writer.Add(b); });
}

void Emitter::EndWalk() {
  if (lines_ != nullptr) {
    lines_->Drain();
    lines_.reset();
  }
  if (writer_ != nullptr) HandOn(*writer_);
}

void Emitter::AbortWalk() noexcept {
  lines_.reset();
  writer_.reset();
}

void Emitter::Drop() {
  // The target stays as it is, whatever happens here; the lines stay in the buffer until the
  // caller empties it.
  writer_.reset();
  // The workers end too; what the walk still sends it writes itself.
  if (lines_ != nullptr) {
    const std::unique_ptr<NumberLines> lines = std::move(lines_);
    lines->Drain();
  }
}

void Emitter::TakeBack(int32_t from) {
  if (from < 0 || from >= memN_) return;
  const auto n = static_cast<std::size_t>(memN_ - from);
  if (lines_ == nullptr || !lines_->TakeBack(n)) {
    // Lines already in the bytes: with a walk, every line handed over goes there first.
    if (lines_ != nullptr) lines_->Drain();
    mem_.TakeBack(mem_.Lines() - n);
    // Bytes the writer has been given are not taken back from it: it is given up.
    if (writer_ != nullptr && handed_ > mem_.ByteCount()) writer_.reset();
  }
  memN_ = from;
  mem_.SetLength((static_cast<std::size_t>(memN_) + 999) / 1000 * 1000);
}

void Emitter::Empty() {
  Drop();
  memN_ = 0;
  mem_.Clear();
}

void Emitter::Release() noexcept {
  AbortWalk();
  memN_ = 0;
  mem_.Clear();
}

bool Emitter::Save(const std::u16string& fn, platform::Encoding encoding) {
  if (writer_ == nullptr) return false;
  const std::unique_ptr<ResultAhead> writer = std::move(writer_);
  if (memN_ <= 0 || writer->Path() != fn || writer->FileEncoding() != encoding ||
      lines_ != nullptr || !mem_.BytesAreIn(encoding))
    return false;
  HandOn(*writer);
  return writer->Finish();
}

}  // namespace jww
