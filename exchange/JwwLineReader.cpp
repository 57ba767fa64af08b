#include "exchange/JwwLineReader.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "exchange/JwwGaibu.h"
#include "platform/parallel.h"
#include "platform/tuning.h"

namespace jww {

namespace {

using BView = std::string_view;

// What a split line is to the model: one rule for the line filed at once and the line read
// ahead.
struct Sorted {
  AheadLine::Kind kind;
  const Record* record;
};
Sorted Sort(const LineWords& words, std::size_t n) {
  const BView w0 = words.Word(0);
  if (n == 1 && w0.empty()) return {AheadLine::kNothing, nullptr};
  // Most lines of a drawing are entities: a line of four numbers, or a circle, a text, a point
  // or a solid. Neither a number nor such a keyword is, or begins like, a settings, attribute
  // or structure record, so these go straight to the entity records.
  if (IsNumberWord(w0)) {
    if (n == 4) return {AheadLine::kRecord, &LineRecord()};
    return {AheadLine::kNothing, nullptr};
  }
  if (IsEntityKeyword(w0)) {
    const Record* r = FindRecord(w0, n);
    return {r != nullptr ? AheadLine::kRecord : AheadLine::kNothing, r};
  }
  return {AheadLine::kOther, nullptr};
}

}  // namespace

void ReadAhead(BView block, LineWords& words, AheadBlock& read) {
  read.lines.clear();
  read.words.clear();
  std::size_t start = 0;
  while (start < block.size()) {
    const std::size_t n = words.Split(block.substr(start));
    AheadLine l{};
    l.offset = start;
    l.firstWord = AheadLine::kNoWords;
    l.words = static_cast<uint32_t>(n);
    if (words.Joined() && !(n == 1 && words.Word(0).empty())) {
      l.kind = AheadLine::kSplitAgain;
    } else {
      const Sorted s = Sort(words, n);
      l.kind = s.kind;
      l.record = s.record;
    }
    // The numbers a record reads are read here; texts, and the other records, are filed from
    // their words.
    const bool keepWords =
        l.kind == AheadLine::kOther || (l.kind == AheadLine::kRecord && l.record->texts != 0);
    if (keepWords) {
      l.firstWord = static_cast<uint32_t>(read.words.size());
      for (std::size_t k = 0; k < n; ++k) read.words.push_back(words.Word(k));
    }
    if (l.kind == AheadLine::kRecord) {
      const unsigned numbers = l.record->numbers;
      const unsigned integers = l.record->integers;
      for (std::size_t k = 0; k < kRecordWords && k < n; ++k) {
        if ((numbers >> k) & 1u) l.num[k] = AsciiToFloat(words.Word(k));
        if ((integers >> k) & 1u) l.num[k] = AsciiToInt(words.Word(k));
      }
    }
    read.lines.push_back(l);
    start = NextLineStart(block, start, words.LineLength());
  }
}

namespace {

// Blocks of whole lines, each ending just past a LF (or at the end of the text): the line
// after a LF always begins there, whatever came before it.
std::vector<BView> AheadBlocks(BView text, std::size_t bytes) {
  std::vector<BView> blocks;
  blocks.reserve(text.size() / bytes + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.size();
    if (text.size() - start > bytes) {
      const void* lf = std::memchr(text.data() + start + bytes, '\n',
                                   text.size() - start - bytes);
      if (lf != nullptr) end = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    }
    blocks.push_back(text.substr(start, end - start));
    start = end;
  }
  return blocks;
}

// Workers that read blocks ahead, each block into slot (block mod slots); a worker takes a
// block only once the block before it in that slot has been filed, so memory stays a few
// blocks whatever the size of the text. What a worker throws (no memory) is thrown again by
// Wait on the reading thread.
class AheadPool {
 public:
  AheadPool(const std::vector<BView>& blocks, std::size_t blockBytes, unsigned workers)
      : blocks_(blocks), slots_(workers + 2) {
    // A line of a drawing has some 40 bytes.
    for (Slot& s : slots_) {
      s.read.lines.reserve(blockBytes / 16 + 16);
      s.read.words.reserve(blockBytes / 8 + 16);
    }
    try {
      for (unsigned w = 0; w < workers; ++w) threads_.emplace_back([this] { Run(); });
    } catch (...) {
      // Fewer workers than asked for, or none (the caller then reads on its own).
    }
  }
  ~AheadPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  AheadPool(const AheadPool&) = delete;
  AheadPool& operator=(const AheadPool&) = delete;

  bool Running() const { return !threads_.empty(); }

  // The lines of block b once read. While it waits, the caller reads the next block that no
  // worker has taken yet (each is busy) with words, its own table, so that no CPU stands idle
  // while there is work: with one CPU fewer for the workers than the process may use, the
  // reading thread does a share of theirs. Unless helps, the caller only waits.
  const AheadBlock& Wait(std::size_t b, LineWords& words, bool helps) {
    Slot& s = slots_[b % slots_.size()];
    std::unique_lock<std::mutex> lock(mutex_);
    while (s.block != b) {
      if (helps && Takes()) {
        ReadNext(lock, words);
      } else {
        cv_.wait(lock);
      }
    }
    if (s.error) std::rethrow_exception(s.error);
    return s.read;
  }
  // Block b is filed: its slot may take the next block.
  void Done(std::size_t b) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[b % slots_.size()].block = kNone;
      filed_ = b + 1;
    }
    cv_.notify_all();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Slot {
    AheadBlock read;
    std::size_t block = kNone;  // the block whose lines are ready here
    std::exception_ptr error;   // what reading it threw
  };

  // Whether a block is there to be read: not taken yet, and its slot free.
  bool Takes() const { return next_ < blocks_.size() && next_ < filed_ + slots_.size(); }

  // Reads the next block into its slot (called with the lock held, which it gives up while it
  // reads).
  void ReadNext(std::unique_lock<std::mutex>& lock, LineWords& words) {
    const std::size_t b = next_++;
    Slot& s = slots_[b % slots_.size()];
    lock.unlock();
    std::exception_ptr error;
    try {
      ReadAhead(blocks_[b], words, s.read);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    s.error = error;
    s.block = b;
    cv_.notify_all();
  }

  void Run() {
    LineWords words;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || next_ >= blocks_.size() || Takes(); });
      if (stop_ || next_ >= blocks_.size()) return;
      ReadNext(lock, words);
    }
  }

  const std::vector<BView>& blocks_;
  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t next_ = 0;   // the next block to read
  std::size_t filed_ = 0;  // blocks filed so far
  bool stop_ = false;
};

}  // namespace

LineReader::LineReader()
    : aheadFrom(platform::tuning::kAheadFrom), aheadBlock(platform::tuning::kAheadBlock) {}

void LineReader::NotInTable(std::size_t k) {
  std::fprintf(stderr, "kelvo: a record rule asked for word %zu, which its entry in the table "
                       "of records does not name\n", k);
  std::abort();
}

void LineReader::Read(TJGdata& d, BView text, platform::ByteForm form) {
  form_ = form;
  if (text.size() < aheadFrom || !ReadAheadBlocks(d, text)) ReadLines(d, text);
  // The word table is only needed while reading.
  words_.Release();
  std::u16string().swap(w0_);
}

void LineReader::ReadOne(TJGdata& d, BView text, platform::ByteForm form) {
  form_ = form;
  FileSplit(d, text);
}

void LineReader::FileSplit(TJGdata& d, BView text) {
  ahead_ = nullptr;
  record_ = nullptr;
  const std::size_t n = words_.Split(text);
  const Sorted s = Sort(words_, n);
  if (s.kind == AheadLine::kRecord) {
    record_ = s.record;
    d.FileRecord(*s.record);
  } else if (s.kind == AheadLine::kOther) {
    d.ParseRecord(n);
  }
  record_ = nullptr;
}

void LineReader::FileAhead(TJGdata& d, const AheadLine& line, BView block,
                           const std::vector<BView>& words) {
  switch (line.kind) {
    case AheadLine::kNothing:
      return;
    case AheadLine::kSplitAgain:
      FileSplit(d, block.substr(line.offset));
      return;
    case AheadLine::kRecord:
      if (line.firstWord != AheadLine::kNoWords)
        words_.Adopt(words.data() + line.firstWord, line.words);
      ahead_ = &line;
      record_ = line.record;
      d.FileRecord(*line.record);
      ahead_ = nullptr;
      record_ = nullptr;
      return;
    case AheadLine::kOther:
      words_.Adopt(words.data() + line.firstWord, line.words);
      d.ParseRecord(line.words);
      record_ = nullptr;
      return;
  }
}

void LineReader::ReadLines(TJGdata& d, BView text) {
  // Lines end at CR LF, CR or LF; a line end after the last line starts no empty line. Neither
  // byte is ever part of a longer character.
  std::size_t start = 0;
  while (start < text.size()) {
    FileSplit(d, text.substr(start));
    start = NextLineStart(text, start, words_.LineLength());
  }
}

unsigned LineReader::AheadWorkers() const {
  // One CPU reads and files, the others read ahead; a single one would only take turns.
  if (aheadWorkers != 0) return aheadWorkers;
  return platform::tuning::AheadWorkers(platform::UsableCpus());
}

bool LineReader::ReadAheadBlocks(TJGdata& d, BView text) {
  const unsigned workers = AheadWorkers();
  if (workers == 0) return false;
  const std::size_t blockBytes = std::max<std::size_t>(aheadBlock, 1);
  const std::vector<BView> blocks = AheadBlocks(text, blockBytes);
  AheadPool pool(blocks, blockBytes, workers);
  if (!pool.Running()) return false;
  LineWords words;  // for the blocks read here
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const AheadBlock& lines = pool.Wait(b, words, aheadReaderHelps);
    for (const AheadLine& line : lines.lines) FileAhead(d, line, blocks[b], lines.words);
    pool.Done(b);
  }
  return true;
}

}  // namespace jww
