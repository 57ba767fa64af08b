// The settings of the model's engines that tests tune, in one place: from what size on, and on
// how many threads, the tape of a text is made ahead and the walk hands its lines of numbers to
// workers and writes its result during the walk; and what the engines are doing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/JwwEngines.h"

namespace engines {

// Texts from `from` bytes on have their tape made ahead by `workers` threads (0: as many as
// suit the CPUs) in blocks of `block` bytes. helps: whether the reading thread makes blocks too
// while it waits (else the workers make every block).
inline void ReadAhead(TJGdata& d, std::size_t from, std::size_t block, unsigned workers,
                      bool helps = true) {
  jww::LineReader& r = TJGdataEngines::Reader(d);
  r.aheadFrom = from;
  r.aheadBlock = block;
  r.aheadWorkers = workers;
  r.aheadReaderHelps = helps;
}
// No text has its tape made ahead.
inline void ReadAlone(TJGdata& d) { TJGdataEngines::Reader(d).aheadFrom = SIZE_MAX; }
// Walks of `from` entities on hand their lines of numbers to `workers` threads (0: as many as
// suit the CPUs). helps: whether the walk makes blocks of lines too while it waits (else the
// workers make every block).
inline void WalkOnWorkers(TJGdata& d, int32_t from, int workers, bool helps = true) {
  jww::Emitter& e = TJGdataEngines::Emitter(d);
  e.workersFrom = from;
  e.workers = workers;
  e.walkHelps = helps;
}
// Walks of `from` entities on (with workers) write their result during the walk.
inline void ResultAhead(TJGdata& d, int32_t from) {
  TJGdataEngines::Emitter(d).resultAheadFrom = from;
}

// The threads that would make the tape ahead.
inline unsigned AheadWorkers(const TJGdata& d) { return TJGdataEngines::Reader(d).AheadWorkers(); }
// Whether the walk hands its lines of numbers to workers now.
inline bool Walking(const TJGdata& d) { return TJGdataEngines::Emitter(d).Walking(); }
// Whether the result is being written during the walk.
inline bool WritingAhead(const TJGdata& d) { return TJGdataEngines::Emitter(d).WritingAhead(); }

}  // namespace engines
