// The picture of a run: the drawing as read and the host's new drawing, side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "host/drawing.h"

namespace host {

enum class Mark : uint8_t {
  None,
  Changed,  // a circle or arc whose radius the tool changed
  Kept      // kept by the host: a block the tool never writes back, geometry never handed over
};

struct PictureInput {
  const TJGdata* before = nullptr;   // the drawing as read
  const TJGdata* after = nullptr;    // the new drawing
  std::vector<Mark> marks;           // per entity of `after` (its position in EntNo)
  std::vector<int32_t> was;          // per entity of `after` marked Changed: the position in
                                     // `before` of the same circle or arc
  const Rect* rect = nullptr;        // the selection, when a rectangle made it
  std::string caption;               // one line under the legend
  bool japaneseOnly = false;         // the labels in Japanese alone, for the user's guide
  double shownWidth = 0;             // where the picture is shown narrower than its pixels (the
                                     // guide's column), that width: the titles, the legend and
                                     // the caption are drawn large enough to be read there
};

// An SVG document: lines, polylines, circles, arcs and ellipses, texts, points, marks,
// dimensions, blocks and solids in the colours of their colour numbers; changed circles and
// arcs in red over their old outline dashed, what the host kept on a blue halo, and a legend,
// in Japanese and English (Japanese alone with japaneseOnly). The labels are at least 15 pixels
// high, and at least 13 where the picture is shown at shownWidth; the legend's entries wrap to
// a row of their own where they do not fit beside each other.
std::string SvgPicture(const PictureInput& in);

}  // namespace host
