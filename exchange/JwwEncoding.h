// The hand-over file's encoding in the model: MojiCode is set when the host wrote Unicode (UTF-8
// or UTF-16, each with its byte-order mark), and the result then goes back in UTF-8 with the
// mark, otherwise in the ANSI code page. A UTF-16 file does not go back in the ANSI code page,
// where every character outside it would turn into '?'. Reader and writer both go through these
// two, so the rule has one home.
#pragma once

#include "platform/files.h"

namespace jww {

inline bool MojiCodeOf(platform::Encoding read) { return read != platform::Encoding::Ansi; }

inline platform::Encoding ResultEncoding(bool mojiCode) {
  return mojiCode ? platform::Encoding::Utf8 : platform::Encoding::Ansi;
}

}  // namespace jww
