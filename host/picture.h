// The picture of a run: the selection as handed over and as written back, side by side.
#pragma once

#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"

namespace host {

struct PictureInput {
  const TJGdata* before = nullptr;   // the hand-over
  const TJGdata* after = nullptr;    // what came back (the hand-over again when nothing did)
  std::vector<bool> circChanged;     // per circle of `after`: its radius changed
  std::vector<bool> arcChanged;      // per arc of `after`
  std::string caption;               // one line under the panels
};

// An SVG document: lines, polylines, circles, arcs and ellipses, texts, points, marks,
// dimensions, blocks and solids in the colours of their colour numbers; changed circles and
// arcs marked in red, with their old outline dashed in the "after" panel.
std::string SvgPicture(const PictureInput& in);

}  // namespace host
