// The stand-in host's drawing: a file in the hand-over record format that holds the drawing's
// settings and all its entities, read and written with the exchange code.
//
// Geometry as this host understands it (the hand-over format itself gives numbers only):
// coordinates are real sizes in millimetres; angles are degrees, counter-clockwise; an arc
// "ci x y r sa ea he ka" runs from parameter angle sa to ea on an ellipse of radii r and r·he
// turned by ka; a text runs from (x1, y1) in the direction (x2, y2) with the height of its
// style times its layer group's scale; "sc"/"se" solids fill the sector (code 0) or segment
// (other codes) from sa to da, "so"/"sg" the ring between ri and r.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwGaibu.h"

namespace host {

// The exchange writer stops at the Escape key, for the tool's user. Every file and record the
// host makes must be whole, also while Escape is down (held after closing Kelvo's dialog with
// it, or pressed in another window): the host calls this before it writes anything.
void IgnoreEscape();

std::string U8(std::u16string_view s);
std::u16string U16(std::string_view s);

// Short name of an entity kind ("circle", "arc", …) for messages.
const char* KindName(int32_t yn);
constexpr int32_t kKinds = kEntKinds + 1;  // kind codes 1..15
using KindCounts = std::array<int32_t, kKinds>;
KindCounts CountKinds(const TJGdata& d);

// Settings, current attributes, layer names and states, indicated points: everything but the
// entities and the output side.
void CopySettings(const TJGdata& from, TJGdata& to);

// Appends entity e of `from` to `to` as it is (registered in EntNo after everything else).
void CopyEntity(const TJGdata& from, const TJwwEntNo& e, TJGdata& to);

// Appends entity e of `from` to `to` through the appenders, which refuse what the writer
// would not write (a zero-length line, a blank text, …); the stored record is then made an
// exact copy of the original. Blocks have no appender and are copied. False when refused.
bool AppendEntity(const TJGdata& from, const TJwwEntNo& e, TJGdata& to);

struct Point {
  double x = 0.0, y = 0.0;
};
// The point by which a rectangle selects an entity: the centre of circles, arcs and round
// solids, the midpoint of lines, the start of texts, the point of points, marks and blocks,
// the midpoint of a dimension's line, the mean of a solid's corners.
Point ReferencePoint(const TJGdata& d, const TJwwEntNo& e);

struct Rect {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;  // x1 <= x2, y1 <= y2
  bool Contains(const Point& p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
};

// How the entities are written: a drawing keeps its polylines as runs (after the other
// entities); a hand-over writes every entity in index order, as the tool writes them back.
enum class Layout { Drawing, HandOver };

// Fills d's command buffer with the whole file: settings, current attributes, layer names,
// the entities, blocks last; then the current layer group and layer again.
void WriteCommands(TJGdata& d, Layout layout);
// WriteCommands, then the file in UTF-8 with mark (utf8) or in the ANSI code page.
bool SaveFile(TJGdata& d, const std::u16string& path, bool utf8, Layout layout);

// The lines our writer gives entity e on its own, with every attribute it carries, joined by
// " ; ": two entities with the same record are the same entity in the file.
std::u16string EntityRecord(const TJGdata& d, const TJwwEntNo& e);

// Reads a drawing or hand-over file; false when it is missing or cannot be decoded.
bool ReadFile(TJGdata& d, const std::u16string& path);

// A drawing as the host keeps it: the model and, for every entity, the lines of the file that
// are its own (its entity line, the three lines of a dimension, and the attribute bits and
// indicated point just before them), byte for byte as read. What the host does not change is
// written back from these lines, so the exchange writer's rules, made for what the tool may be
// sent, never decide what stays in the user's drawing.
struct Drawing {
  TJGdata model;
  std::vector<std::u16string> lines;   // the entities' own lines, entity after entity
  std::vector<std::size_t> first{0};   // entity i (its position in EntNo) owns
                                       // lines[first[i] .. first[i + 1])
  std::span<const std::u16string> Own(int32_t i) const {
    const auto k = static_cast<std::size_t>(i);
    return std::span<const std::u16string>(lines).subspan(first[k], first[k + 1] - first[k]);
  }
};

// Reads a file into d on top of what d holds (its settings and the attribute state in force),
// each entity with its own lines; false when the file is missing or cannot be decoded, and d
// then holds nothing of it.
bool ReadDrawing(Drawing& d, const std::u16string& path);
// The same for text already decoded.
void ParseDrawing(Drawing& d, std::u16string_view text);

// Appends the entity at position pos of `from` to `to`, with its own lines.
void Keep(const Drawing& from, int32_t pos, Drawing& to);

// The lines of the drawing d as a file: settings, current attributes and layer names as
// WriteCommands writes them, then every entity with the attribute lines the writer gives it and
// its own lines (polyline runs after the other entities, blocks last).
void WriteDrawing(const Drawing& d, std::vector<std::u16string>& lines);
// WriteDrawing, then the file in UTF-8 with mark.
bool SaveDrawing(const Drawing& d, const std::u16string& path);

// EntityRecord of the entity at position pos, with its own lines for its geometry: refused
// geometry (a zero-length line, …) shows as read.
std::u16string EntityRecord(const Drawing& d, int32_t pos);

// The file's bytes; false when it cannot be read.
bool ReadBytes(const std::u16string& path, std::string& bytes);

}  // namespace host
