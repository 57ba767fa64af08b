// The one writer of the command buffer (the model's t_Mem and t_MemN): it alone adds its lines,
// takes lines back and empties it; the model's commands, its walks and its release call it.
// Each line is made as the bytes the result file gets (exchange/JwwCommandLines.h). It is also
// the re-emission's engine: the workers that format lines of numbers while the walk goes on
// (JwwNumberLines.h), and the result written to the hand-over file while the walk goes on
// (JwwResultAhead.h) to the file that the caller of the save said it goes to. The model's walk
// tells it where a walk begins and ends and hands it its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwCommandLines.h"
#include "exchange/JwwNumberLines.h"
#include "exchange/JwwResultAhead.h"
#include "platform/encoding.h"

namespace jww {

class Emitter {
 public:
  // From this many entities on, the walk formats its lines of numbers on `workers` threads (0:
  // as many as suit the CPUs this process may use, platform/tuning.h); from resultAheadFrom on
  // it also writes the result to the file it goes to, if it was told one. Tests change them.
  int32_t workersFrom;
  int workers = 0;
  int32_t resultAheadFrom;
  // Whether the walk makes the lines of a block that no worker has taken yet rather than wait.
  // Tests turn it off so that the workers make every block (see NumberLines).
  bool walkHelps = true;

  // The buffer and its count: the model's fields, which only the emitter writes; mojiCode is
  // the model's, which says the encoding a line that is not plain ASCII is made in (the one
  // the result goes back in, as far as it is known when the line is sent).
  Emitter(CommandLines& mem, int32_t& memN, const bool& mojiCode);
  ~Emitter();
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  // The file the result will be saved to (empty: not known), as its caller says before the walk.
  void SaveTo(const std::u16string& path) { savePath_ = path; }

  // A walk over `entities` entities begins; its result goes back in `encoding`.
  void BeginWalk(int32_t entities, platform::Encoding encoding);
  // Whether lines of numbers go to the workers.
  bool Walking() const { return lines_ != nullptr; }
  // ---- the output: the one way lines go into the buffer, by its growth rule
  void AppendLine(std::u16string_view s);
  // Appends a line of numbers and what ends it: during a walk it goes to the workers (a line
  // that does not fit a job is made here), otherwise it is made now.
  void AppendNumbers(const char16_t* keyword, std::initializer_list<double> values,
                     const LineEnd& end = LineEnd{});
  // A line built in place and then appended: the scratch keeps its room.
  std::u16string& NewLine(const char16_t* keyword) {
    line_.clear();
    line_ += keyword;
    return line_;
  }
  void SendLine() { AppendLine(line_); }
  // Takes back the lines from `from` on (the attribute lines of an entity whose geometry was
  // refused). The buffer keeps the length its growth in blocks of 1000 gives for the count left.
  void TakeBack(int32_t from);
  // Empties the buffer: its memory goes back; the workers are drained and end, the result
  // written ahead is given up (see Drop).
  void Empty();
  // The same without a word from the workers, for the model's release: nothing may throw there.
  void Release() noexcept;
  // The walk has sent its last line: every line handed over is in its place, and the result
  // written ahead has been given every byte so far.
  void EndWalk();
  // What unwinds the walk (no memory) ends it: the workers stop and the result written ahead is
  // given up, its temporary file removed.
  void AbortWalk() noexcept;
  // The buffer is about to be emptied: the workers are drained and end (the rest of a walk
  // writes its lines itself), the result written ahead is given up.
  void Drop();
  // Saves the buffer to fn when the result written ahead goes to fn in encoding; true when fn
  // now holds it. False when there was none, or it did not work: the caller writes the file as
  // ever. Throws what the result's thread threw.
  bool Save(const std::u16string& fn, platform::Encoding encoding);
  bool WritingAhead() const { return writer_ != nullptr; }

 private:
  // One more line is in the buffer, by its growth rule (exchange/JwwGrowth.h).
  void Counted() {
    ++memN_;
    if (memN_ % 1000 == 1) [[unlikely]]
      mem_.SetLength(static_cast<std::size_t>(memN_) + 999);
  }
  void AppendText(std::u16string_view s);
  void StartWriter(platform::Encoding encoding);
  // Hands the writer the bytes made since it was last given some.
  void HandOn(ResultAhead& writer);

  CommandLines& mem_;
  int32_t& memN_;
  const bool& mojiCode_;
  std::u16string savePath_;
  std::u16string scratch_;  // a line of numbers that is not plain ASCII
  std::u16string line_;     // NewLine's
  std::string bytes_;       // a line's bytes on their way to a block
  std::size_t handed_ = 0;  // the bytes the writer has been given
  std::unique_ptr<NumberLines> lines_;
  std::unique_ptr<ResultAhead> writer_;
};

}  // namespace jww
