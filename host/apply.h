// Carrying out the file that the tool leaves in place of the hand-over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"

namespace host {

// What the host handed over: the positions in the drawing's EntNo of the entities that went
// into the file, and the file's bytes as written.
struct HandOver {
  std::vector<int32_t> positions;
  std::string bytes;
};

enum class Outcome {
  Missing,    // no file: nothing changes
  Unchanged,  // the file is byte for byte the hand-over (Cancel, close): nothing changes
  Quit,       // "hq": nothing changes
  Applied     // the commands were carried out
};

struct Applied {
  Outcome outcome = Outcome::Missing;
  bool deleted = false;     // an "hd" line removed the handed-over entities
  int32_t removed = 0;      // entities removed by it
  int32_t keptBlocks = 0;   // handed-over blocks, which "hd" keeps: the tool never writes them back
  int32_t added = 0;        // entities added by the following lines
};

// Carries out the file at `path` on `drawing` into `out`, the new drawing (its settings and
// entities; the current layer group and layer as the file's last "lg"/"ly" left them). The
// entities the file adds are also read into `result`. False with a message in `error` when the
// file is there but cannot be read or decoded; `out` then holds nothing of use.
bool ApplyResult(const TJGdata& drawing, const HandOver& handed, const std::u16string& path,
                 TJGdata& out, TJGdata& result, Applied& applied, std::string& error);

}  // namespace host
