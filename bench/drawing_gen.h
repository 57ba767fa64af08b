// Generator of large, realistic hand-over files for benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct DrawingShape {
  int32_t entities = 100000;
  int32_t polylineRunLength = 8;  // lines per polyline run; 0: no runs
};

// The lines of a hand-over file: settings, then a mix of circles, arcs, ellipses, texts with
// Japanese, free lines, polyline runs, solids in RGB colours, dimensions and points, with
// attribute changes every few entities.
std::vector<std::u16string> MakeDrawing(const DrawingShape& shape);

}  // namespace bench
