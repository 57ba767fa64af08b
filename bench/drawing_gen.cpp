#include "bench/drawing_gen.h"

#include <random>

#include "util/MyFunc.h"

namespace bench {

std::vector<std::u16string> MakeDrawing(const DrawingShape& shape) {
  std::vector<std::u16string> out;
  out.reserve(static_cast<size_t>(shape.entities) * 11 / 10 + 16);
  out.push_back(u"file=C:\\drawings\\plan 1.jww");
  out.push_back(u"hs 1 50 100 1 1 1 1 1 1 1 1 1 1 1 1 1");
  out.push_back(u"hzs 841 594");
  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> pos(-5000.0, 5000.0);
  std::uniform_real_distribution<double> rad(0.5, 300.0);
  auto num = [](std::u16string& s, double v) {
    s.push_back(u' ');
    AppendFloatText(s, v);
  };
  int32_t made = 0;
  while (made < shape.entities) {
    if (made % 50 == 0) {
      std::u16string lg = u"lg";
      lg.push_back(static_cast<char16_t>(u"0123456789ABCDEF"[(made / 50) % 3]));
      out.push_back(lg);
      out.push_back(u"ly" + IntToText((made / 50) % 16));
    }
    if (made % 7 == 0) out.push_back(u"lc" + IntToText(1 + (made / 7) % 9));
    const int kind = static_cast<int>(rng() % 10);
    std::u16string line;
    if (kind < 4) {
      line = u"ci";
      num(line, pos(rng));
      num(line, pos(rng));
      num(line, rad(rng));
      ++made;
    } else if (kind < 6) {
      line = u"ci";
      for (int k = 0; k < 3; ++k) num(line, k < 2 ? pos(rng) : rad(rng));
      num(line, 0.5);
      num(line, 2.25);
      num(line, 1);
      num(line, 0);
      ++made;
    } else if (kind < 7) {
      line = u"ch";
      num(line, pos(rng));
      num(line, pos(rng));
      num(line, 1);
      num(line, 0);
      line += u" \"部屋 A-" + IntToText(made);
      ++made;
    } else if (kind < 8 && shape.polylineRunLength > 0) {
      out.push_back(u"pl");
      double x = pos(rng), y = pos(rng);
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
      line = u"#";
    } else {
      AppendFloatText(line, pos(rng));
      for (int k = 0; k < 3; ++k) num(line, pos(rng));
      ++made;
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace bench
