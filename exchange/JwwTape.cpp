#include "exchange/JwwTape.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <bit>
#include <cstring>

#include "platform/parallel.h"
#include "platform/tuning.h"

namespace jww {

namespace {

using BView = std::string_view;

}  // namespace

namespace {

uint64_t Load8(const char* p) {
  uint64_t x = 0;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// The digits that begin the eight bytes x (the first byte lowest): their count (0 … 8) and,
// in value, their number. Each byte less '0' is 0 … 9 exactly for a digit; a byte before the
// first other one borrows nothing, so that one is found whatever follows it.
int DigitRun(uint64_t x, uint64_t& value) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t t = x - 0x30 * kOnes;
  const uint64_t other = (t | (t + 0x76 * kOnes)) & (0x80 * kOnes);
  const int run = other == 0 ? 8 : std::countr_zero(other) / 8;
  if (run == 0) {
    value = 0;
    return 0;
  }
  // The run's digits in the high bytes, zeros (leading zeros) below them; then pairs, fours and
  // the eight combined by three multiplications.
  uint64_t v = (t << (8 * (8 - run))) & (0x0F * kOnes);
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  value = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
  return run;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kPow10Int[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                  10000000ull, 100000000ull};

}  // namespace

double ReadNumberWord(std::string_view word, std::string_view within) {
  // The reader's fast path (AsciiToFloat: "-123.4567", at most 19 digits making at most 2^53,
  // one division by a power of ten), its digits taken eight at a time; the same double.
  // Every load stays inside `within`; a word too near its end, with eight digits in a run
  // before the point, or of any other form takes AsciiToFloat itself.
  const char* p = word.data();
  const char* const end = p + word.size();
  if (p < within.data() || end + 16 > within.data() + within.size()) return AsciiToFloat(word);
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  uint64_t m = 0;
  const int whole = DigitRun(Load8(p), m);
  if (whole == 8) return AsciiToFloat(word);
  p += whole;
  int fraction = 0;
  if (p < end && *p == '.') {
    ++p;
    uint64_t f = 0;
    int run = DigitRun(Load8(p), f);
    m = m * kPow10Int[run] + f;
    fraction = run;
    p += run;
    if (run == 8) {
      run = DigitRun(Load8(p), f);
      if (run == 8) return AsciiToFloat(word);
      m = m * kPow10Int[run] + f;
      fraction += run;
      p += run;
    }
  }
  const int digits = whole + fraction;
  // m has at most 7 + 15 digits here: below 10^22, in 64 bits only for at most 19 of them.
  if (p == end && digits > 0 && digits <= 19 && m <= (uint64_t{1} << 53)) {
    const double d = static_cast<double>(m) / kPow10[fraction];
    return neg ? -d : d;
  }
  return AsciiToFloat(word);
}

void MakeTape(BView block, platform::ByteForm form, LineWords& words, TapeBlock& tape) {
  tape.lines.clear();
  tape.words.clear();
  tape.joined.clear();
  std::size_t start = 0;
  while (start < block.size()) {
    const std::size_t n = words.Split(block.substr(start));
    start = NextLineStart(block, start, words.LineLength());
    const Record* r = Classify(words.Word(0), n, form);
    if (r == nullptr) continue;
    // Made in its place on the tape: a line made aside and copied there costs a copy a line.
    TapeLine& l = tape.lines.emplace_back();
    l.record = r;
    l.words = static_cast<uint32_t>(n);
    // An entity record that reads no text is taken from its numbers alone (most lines of a
    // large drawing): its words are not kept.
    const bool keepWords = r->kinds == 0 || r->texts != 0;
    l.firstWord = keepWords ? static_cast<uint32_t>(tape.words.size()) : TapeLine::kNoWords;
    for (std::size_t k = 0; keepWords && k < n; ++k) {
      const BView w = words.Word(k);
      if (words.Joined() && !w.empty() &&
          (w.data() < block.data() || w.data() >= block.data() + block.size())) {
        // A word joined from pieces lives in the table only until the next split.
        tape.words.push_back(tape.joined.emplace_back(w));
      } else {
        tape.words.push_back(w);
      }
    }
    if (r->kinds == 0) continue;
    const unsigned ints = r->integers;
    // Only the words it reads, one set bit after another (most records read few of their
    // words); those past the count stay 0.
    const unsigned present = n >= kRecordWords ? (1u << kRecordWords) - 1u : (1u << n) - 1u;
    for (unsigned read = (r->numbers | ints) & present; read != 0; read &= read - 1u) {
      const int k = std::countr_zero(read);
      if ((ints >> k) & 1u) {
        l.num[k] = AsciiToInt(words.Word(static_cast<std::size_t>(k)));
      } else {
        l.num[k] = ReadNumberWord(words.Word(static_cast<std::size_t>(k)), block);
      }
    }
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
      if (lf != nullptr)
        end = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    }
    blocks.push_back(text.substr(start, end - start));
    start = end;
  }
  return blocks;
}

}  // namespace

const TapeLine LineReader::kNoLine{&LineRecord(), 0, TapeLine::kNoWords, {}};

LineReader::LineReader()
    : aheadFrom(platform::tuning::kAheadFrom), aheadBlock(platform::tuning::kAheadBlock) {}

LineReader::~LineReader() { End(); }

void LineReader::NotInTable(std::size_t k) {
  std::fprintf(stderr, "kelvo: a record rule asked for word %zu, which its row in the table of "
                       "the format does not name\n", k);
  std::abort();
}

unsigned LineReader::AheadWorkers() const {
  // One CPU takes the tape, the others make it; a single one would only take turns.
  if (aheadWorkers != 0) return aheadWorkers;
  return platform::tuning::AheadWorkers(platform::UsableCpus());
}

void LineReader::Begin(BView text, platform::ByteForm form) {
  End();
  form_ = form;
  const unsigned workers = text.size() >= aheadFrom ? AheadWorkers() : 0;
  const std::size_t blockBytes = std::max<std::size_t>(aheadBlock, 1);
  blocks_ = AheadBlocks(text, blockBytes);
  // With workers, a block for each, the one being taken and one more, so that a worker (or the
  // taking thread, which helps) finds the next block free: memory stays a few blocks whatever
  // the size of the text. Without, the one block being taken.
  slots_.resize(workers > 0 ? workers + 2 : 1);
  const std::size_t lineRoom = std::min(text.size(), blockBytes) / 16 + 16;  // some 40 bytes a line
  for (TapeBlock& s : slots_) {
    s.lines.reserve(lineRoom);
    s.words.reserve(lineRoom * 2);
  }
  tables_.resize(workers + 1);
  pool_ = std::make_unique<platform::BlocksInOrder>(
      workers, slots_.size(), [this](std::size_t b, unsigned thread) {
        MakeTape(blocks_[b], form_, tables_[thread].words, slots_[b % slots_.size()]);
      },
      aheadReaderHelps);
  pool_->Offer(blocks_.size());
  block_ = 0;
  next_ = 0;
  holding_ = false;
  line_ = &kNoLine;
  words_ = nullptr;
}

bool LineReader::Next() {
  for (;;) {
    if (block_ >= blocks_.size()) return false;
    if (!holding_) {
      pool_->Wait(block_);
      holding_ = true;
      next_ = 0;
    }
    const TapeBlock& tape = slots_[block_ % slots_.size()];
    while (next_ < tape.lines.size()) {
      const TapeLine& l = tape.lines[next_++];
      line_ = &l;
      words_ = l.firstWord != TapeLine::kNoWords ? tape.words.data() + l.firstWord : nullptr;
      return true;
    }
    // The block is taken whole: its slot may take the next one. The line last taken stays
    // readable until then.
    pool_->Release(block_);
    holding_ = false;
    ++block_;
  }
}

void LineReader::End() {
  pool_.reset();
  std::vector<std::string_view>().swap(blocks_);
  std::vector<TapeBlock>().swap(slots_);
  std::vector<Table>().swap(tables_);
  line_ = &kNoLine;
  words_ = nullptr;
  block_ = 0;
  holding_ = false;
}

}  // namespace jww
