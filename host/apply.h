// Carrying out the file that the tool leaves in place of the hand-over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "host/drawing.h"

namespace host {

// What the host handed over: the positions in the drawing's EntNo of the entities that went
// into the file, and the file's bytes as written.
struct HandOver {
  std::vector<int32_t> positions;
  std::string bytes;
};

// The entities to hand over from `drawing`: all, or those whose reference point lies in
// `rect` when it is given, through the appenders into `sel` (settings copied). What they refuse
// the writer would refuse too: it is not handed over, and its positions go to `refused`; the
// count of entities outside the rectangle to `outside`.
void Select(const TJGdata& drawing, const Rect* rect, TJGdata& sel, HandOver& handed,
            std::vector<int32_t>& refused, int32_t& outside);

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
  // The positions in the drawing of the entities kept, in the new drawing's order; the added
  // ones follow them there.
  std::vector<int32_t> kept;
};

// Carries out the file at `path` on `drawing` into `out`, the new drawing: every entity it
// keeps (those not handed over, handed-over blocks, and all of them without "hd") with its own
// lines as read, then the entities the file adds, with their lines as the file has them; its
// settings, and the current layer group and layer as the file's last "lg"/"ly" left them. The
// added entities are also read into `result`. False with a message in `error` when the file is
// there but cannot be read or decoded; `out` then holds nothing of use.
bool ApplyResult(const Drawing& drawing, const HandOver& handed, const std::u16string& path,
                 Drawing& out, Drawing& result, Applied& applied, std::string& error);

}  // namespace host
