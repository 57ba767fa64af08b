// The re-emission's engine: the workers that format lines of numbers while the walk goes on
// (JwwNumberLines.h), and the result written to the hand-over file while the walk goes on
// (platform::GrowingTextFile). The model's walk tells it where a walk begins and ends and hands
// it its lines of numbers; the command buffer itself grows as ever, without a lock: the emitter
// gives the buffer its room before each entity, while the result's thread is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "exchange/JwwLines.h"
#include "exchange/JwwNumberLines.h"
#include "platform/encoding.h"
#include "platform/result_writer.h"

namespace jww {

class Emitter {
 public:
  // From this many entities on, the walk formats its lines of numbers on `workers` threads (0:
  // as many as suit the CPUs this process may use, platform/tuning.h); from resultAheadFrom on
  // it also writes the result to the file the model was read from. Tests change them.
  int32_t workersFrom;
  int workers = 0;
  int32_t resultAheadFrom;
  // Whether the walk makes the lines of a block that no worker has taken yet rather than wait.
  // Tests turn it off so that the workers make every block (see NumberLines).
  bool walkHelps = true;

  // The buffer and its count, and the arenas of its lines: the model's.
  Emitter(std::vector<Line>& mem, int32_t& memN, LineArenas& arenas);
  ~Emitter();
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  // The file the model was read from (empty: none), where its result is likely saved.
  void ReadFrom(const std::u16string& path) { readPath_ = path; }

  // A walk over `entities` entities begins; its result goes back in `encoding`.
  void BeginWalk(int32_t entities, platform::Encoding encoding);
  // Whether lines of numbers go to the workers.
  bool Walking() const { return lines_ != nullptr; }
  // Before each entity, and before anything else the walk sends: room in the buffer for what
  // one entity sends, so that the buffer moves only here.
  void BeforeEntity() {
    if (writer_ != nullptr && mem_.capacity() < static_cast<std::size_t>(memN_) + kRoom)
      MakeRoom();
  }
  // The line of numbers at mem[slot]; false when the walk is to write it itself.
  bool Hand(int32_t slot, const char16_t* keyword, std::initializer_list<double> values,
            const LineEnd& end) {
    return lines_->Add(slot, keyword, values, end);
  }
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
  // Lines the buffer has room for before each entity: its growth by blocks of 1000 and what
  // one entity sends, a few dozen lines at most.
  static constexpr std::size_t kRoom = 1000 + 100;
  void MakeRoom();
  void StartWriter(platform::Encoding encoding);

  std::vector<Line>& mem_;
  int32_t& memN_;
  LineArenas& arenas_;
  std::u16string readPath_;
  std::unique_ptr<NumberLines> lines_;
  std::unique_ptr<platform::GrowingTextFile> writer_;
};

}  // namespace jww
