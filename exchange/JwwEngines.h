// The handles of the model's engines, for what the model itself cannot know: where the result
// of a save goes (its caller's word), and the settings that tests tune (tests/engines.h).
#pragma once

#include <string>

#include "exchange/JwwEmitter.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwTape.h"

struct TJGdataEngines {
  static jww::LineReader& Reader(TJGdata& d) { return *d.reader_; }
  static const jww::LineReader& Reader(const TJGdata& d) { return *d.reader_; }
  static jww::Emitter& Emitter(TJGdata& d) { return *d.emitter_; }
  static const jww::Emitter& Emitter(const TJGdata& d) { return *d.emitter_; }
};

namespace jww {

// Said before the walk by the caller of the save: the result will be saved to fn (empty: not
// known). A walk large enough then writes it there during the walk, and SaveTempFile(fn) only
// finishes it. Without it, or when the save goes elsewhere, the save writes the result as ever.
inline void ResultGoesTo(TJGdata& d, const std::u16string& fn) {
  TJGdataEngines::Emitter(d).SaveTo(fn);
}

}  // namespace jww
