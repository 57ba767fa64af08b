/*
 * Builds a synthetic drawing as lines of text: fixed settings first, then a loop that picks a
 * random kind, writes its lines and counts entities until the requested number is reached.
 * Attribute lines depend on that count, while kinds, positions and sizes come from one generator
 * with a fixed seed, so a build gives the same drawing for the same shape. An added or removed
 * draw therefore changes what follows it.
 */
#include "bench/drawing_gen.h"

#include <cmath>
#include <random>

#include "util/NumberText.h"

namespace bench {

namespace {

// Indexed by made % 8, so the number of names and that divisor must change together.
const char16_t* const kRooms[] = {u"部屋", u"寝室", u"台所", u"浴室", u"玄関", u"廊下",
                                  u"収納", u"和室"};

}  // namespace

std::vector<std::u16string> MakeDrawing(const DrawingShape& shape) {
  std::vector<std::u16string> out;
  // An estimate, not a limit: 100000 entities reserve 130016 lines. The cast comes first so that
  // the product is not computed in 32 bits.
  out.reserve(static_cast<size_t>(shape.entities) * 13 / 10 + 16);
  out.push_back(u"file=C:\\drawings\\plan 1.kdw");
  out.push_back(u"hs 1 50 100 1 1 1 1 1 1 1 1 1 1 1 1 1");
  out.push_back(u"hzs 841 594");
  out.push_back(u"hcw 2 2.5 3 3.5 4 5 6 7 8 10");
  out.push_back(u"hch 2 2.5 3 3.5 4 5 6 7 8 10");
  out.push_back(u"hcd 0 0 0 0 0 0 0 0 0 0");
  out.push_back(u"hcc 1 1 2 2 3 3 4 4 5 5");
  out.push_back(u"cn\"$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
  std::mt19937 rng(2026);
  // Coordinates on a grid of 0.1 µm as most points of a drawing are; radii as computed.
  std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
  // Keeps four decimals: 12.34567 becomes 12.3457.
  const auto pos = [&coord](std::mt19937& g) { return std::round(coord(g) * 1e4) / 1e4; };
  std::uniform_real_distribution<double> rad(0.5, 300.0);
  std::uniform_real_distribution<double> side(5.0, 500.0);
  // Puts the space before the number, so a line that starts with a number needs AppendFloatText
  // for its first value.
  auto num = [](std::u16string& s, double v) {
    s.push_back(u' ');
    AppendFloatText(s, v);
  };
  int32_t made = 0;
  // The count is tested only here, between kinds: a polyline run from 46 to 54 passes 50 without a
  // layer change.
  while (made < shape.entities) {
    // Attribute changes as a host writes them: a new layer every 50 entities, a colour every 7,
    // a line type every 23, a text style every 31.
    if (made % 50 == 0) {
      std::u16string lg = u"lg";
      lg.push_back(static_cast<char16_t>(u"0123456789ABCDEF"[(made / 50) % 3]));
      out.push_back(lg);
      out.push_back(u"ly" + IntToText((made / 50) % 16));
    }
    if (made % 7 == 0) out.push_back(u"lc" + IntToText(1 + (made / 7) % 9));
    if (made % 23 == 0) out.push_back(u"lt" + IntToText(1 + (made / 23) % 5));
    if (made % 31 == 0) out.push_back(u"cn" + IntToText(1 + (made / 31) % 10));
    // Out of 20: 7 circles, 3 arcs, 2 texts, 1 polyline run, 3 free lines, 2 solids, 1 dimension,
    // 1 point. Without runs, 12 falls through to the free lines.
    const int kind = static_cast<int>(rng() % 20);
    std::u16string line;
    if (kind < 7) {  // circle
      line = u"ci";
      num(line, pos(rng));
      num(line, pos(rng));
      num(line, rad(rng));
      ++made;
    } else if (kind < 10) {  // arc, ellipse
      line = u"ci";
      for (int k = 0; k < 3; ++k) num(line, k < 2 ? pos(rng) : rad(rng));
      num(line, 0.5);
      num(line, 2.25);
      num(line, kind == 9 ? 0.6 : 1.0);
      num(line, 0);
      ++made;
    } else if (kind < 12) {  // text with Japanese
      line = kind == 10 ? u"ch" : u"cv";
      num(line, pos(rng));
      num(line, pos(rng));
      num(line, 1);
      num(line, 0);
      line += u" \"";
      line += kRooms[static_cast<std::size_t>(made) % 8];
      line += u" A-" + IntToText(made);
      ++made;
    } else if (kind < 13 && shape.polylineRunLength > 0) {  // polyline run
      out.push_back(u"pl");
      double x = pos(rng), y = pos(rng);
      // Stops at the requested total even in mid-run, so the count is never exceeded.
      for (int32_t k = 0; k < shape.polylineRunLength && made < shape.entities; ++k) {
        std::u16string seg;
        const double nx = x + 10.0, ny = y + 5.0;
        AppendFloatText(seg, x);
        num(seg, y);
        num(seg, nx);
        num(seg, ny);
        out.push_back(std::move(seg));
        x = nx;
        y = ny;
        ++made;
      }
      // Ends the run; pushed after the loop's branches like any other last line.
      line = u"#";
    } else if (kind < 16) {  // free line
      AppendFloatText(line, pos(rng));
      for (int k = 0; k < 3; ++k) num(line, pos(rng));
      ++made;
    } else if (kind < 18) {  // solid of four or three corners, in an RGB colour
      out.push_back(u"lc10 " + IntToText(static_cast<int32_t>(rng() % 0x1000000)));
      const double x = pos(rng), y = pos(rng), w = side(rng), h = side(rng);
      line = u"sl";
      num(line, x);
      num(line, y);
      num(line, x + w);
      num(line, y);
      num(line, x + w);
      num(line, y + h);
      // 16 writes the fourth corner of the rectangle; 17 stops at three, a triangle.
      if (kind == 16) {
        num(line, x);
        num(line, y + h);
      }
      ++made;
    } else if (kind < 19) {  // dimension: its line, then its text
      const double x = pos(rng), y = pos(rng), w = side(rng);
      // Three lines but one entity: the text is centred over the line and shows its width.
      out.push_back(u"msg");
      std::u16string dim;
      AppendFloatText(dim, x);
      num(dim, y);
      num(dim, x + w);
      num(dim, y);
      out.push_back(std::move(dim));
      line = u"cs";
      num(line, x + w / 2);
      num(line, y + 2);
      num(line, 1);
      num(line, 0);
      line += u" \"";
      AppendFloatText(line, w);
      ++made;
    } else {  // point
      line = u"pt";
      num(line, pos(rng));
      num(line, pos(rng));
      ++made;
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace bench
