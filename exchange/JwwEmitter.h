// The one writer of the command buffer (the model's t_Mem and t_MemN): it alone grows it, takes
// lines back and empties it; the model's commands, its walks and its release call it, and the
// result's thread only reads it. It is also the re-emission's engine: the workers that format
// lines of numbers while the walk goes on (JwwNumberLines.h), and the result written to the
// hand-over file while the walk goes on (platform::GrowingTextFile) to the file that the caller
// of the save said it goes to. The model's walk tells it where a walk begins and ends and hands
// it its lines; the buffer grows by its own rule, and while the result's thread reads it, it
// moves only with that thread held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwGrowth.h"
#include "exchange/JwwLines.h"
#include "exchange/JwwNumberLines.h"
#include "platform/encoding.h"
#include "platform/result_writer.h"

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

  // The buffer and its count: the model's fields, which only the emitter writes. The arenas of
  // its lines are the emitter's, so the buffer's owner must have it release the buffer before
  // the emitter goes (its lines are freed into them).
  Emitter(std::vector<Line>& mem, int32_t& memN);
  ~Emitter();
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  // The file the result will be saved to (empty: not known), as its caller says before the walk.
  void SaveTo(const std::u16string& path) { savePath_ = path; }

  // Room in the buffer for about what a walk over `entities` entities sends (a geometry line
  // per entity and an attribute line for every other one), so that a million lines are not
  // moved to a buffer twice the size, with both held, several times over. Only the capacity
  // grows: the buffer's length follows its blocks of 1000 as ever, and room that is never
  // written costs no memory.
  void ReserveFor(int32_t entities);
  // A walk over `entities` entities begins; its result goes back in `encoding`.
  void BeginWalk(int32_t entities, platform::Encoding encoding);
  // Whether lines of numbers go to the workers.
  bool Walking() const { return lines_ != nullptr; }
  // ---- the output: the one way lines go into the buffer, by its growth rule
  // Appends a copy of s (never one of the buffer's lines, which growing may move), from the
  // arena of the buffer's thread.
  void AppendLine(std::u16string_view s);
  // Appends a line of numbers and what ends it: during a walk its place is left for a worker to
  // fill (a line that does not fit a job is written into it here), otherwise written now.
  void AppendNumbers(const char16_t* keyword, std::initializer_list<double> values,
                     const LineEnd& end = LineEnd{});
  // A line built in place and then appended as a copy of exactly its length: the scratch keeps
  // its room, so a line costs one allocation and the buffer holds no spare room per line.
  std::u16string& NewLine(const char16_t* keyword) {
    line_.clear();
    line_ += keyword;
    return line_;
  }
  void SendLine() { AppendLine(line_); }
  // Takes back the lines from `from` on (the attribute lines of an entity whose geometry was
  // refused): none of them may have been handed to a worker or told ready. The buffer keeps the
  // length its growth in blocks of 1000 gives for the count left.
  void TakeBack(int32_t from);
  // Empties the buffer: its memory and every arena's go back; the workers are drained and end,
  // the result written ahead is given up (see Drop).
  void Empty();
  // The same without a word from the workers, for the model's release: nothing may throw there.
  void Release() noexcept;
  // The walk has sent its last line: every line handed over is put in its place, and the result
  // written ahead has read the buffer so far (the buffer may move freely from here on).
  void EndWalk();
  // What unwinds the walk (no memory) ends it: the workers stop and the result written ahead is
  // given up, its temporary file removed.
  void AbortWalk() noexcept;
  // The buffer is about to be emptied: the workers are drained and end (the rest of a walk
  // writes its lines itself), the result written ahead is given up.
  void Drop();
  // Saves lines[0, count) to fn when the result written ahead goes to fn in encoding; true
  // when fn now holds them. False when there was none, or it did not work: the caller writes
  // the file as ever. Throws what the result's thread threw.
  bool Save(const std::u16string& fn, platform::Encoding encoding, const Line* lines,
            std::size_t count);
  bool WritingAhead() const { return writer_ != nullptr; }

 private:
  // The buffer's next line, by its growth rule (exchange/JwwGrowth.h). A block of 1000 more
  // lines that would move it while the result's thread reads it gets its room first, with that
  // thread held.
  Line& NewPlace() {
    if (writer_ != nullptr && mem_.capacity() < static_cast<std::size_t>(memN_) + 1000)
        [[unlikely]]
      MakeRoom();
    return GrowAppend(mem_, memN_);
  }
  void MakeRoom();
  void StartWriter(platform::Encoding encoding);

  std::vector<Line>& mem_;
  int32_t& memN_;
  // Declared before the workers, which place lines from it, so that it outlives them.
  LineArenas arenas_;
  std::u16string savePath_;
  // One line of numbers is formatted here and placed as a copy of exactly its length: the
  // scratch keeps its room, so a line costs one allocation.
  std::u16string scratch_;
  std::u16string line_;  // NewLine's
  std::unique_ptr<NumberLines> lines_;
  std::unique_ptr<platform::GrowingTextFile> writer_;
};

}  // namespace jww
