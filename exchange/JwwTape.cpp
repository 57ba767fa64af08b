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
        l.num[k] = AsciiToFloat(words.Word(static_cast<std::size_t>(k)));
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
