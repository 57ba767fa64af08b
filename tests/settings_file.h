// The settings file as a test expects it: built from its values, so that a case names only
// what differs from the defaults. Its value lines are those of the mode table, so that a mode
// added there has its lines here too.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "tests/testutil.h"
#include "tool/Modes.h"
#include "util/NumberText.h"

namespace testutil {

struct Settings {
  std::string left = "50", top = "50", mode = "0";
  // The lines of the value boxes Edit1, Edit2, ..., as written: the defaults of a first start.
  std::array<std::string, kValueCount> values = [] {
    std::array<std::string, kValueCount> v;
    for (const TValueBox& b : ValueBoxes())
      v[static_cast<std::size_t>(b.value->box - 1)] = U8(FloatToText(b.value->defaultValue));
    return v;
  }();

  Settings& At(int left_, int top_) {
    left = std::to_string(left_);
    top = std::to_string(top_);
    return *this;
  }
  Settings& Mode(int m) {
    mode = std::to_string(m);
    return *this;
  }
  // The value of the box Edit<box> (1 .. kValueCount).
  Settings& Value(int box, std::string v) {
    values.at(static_cast<std::size_t>(box - 1)) = std::move(v);
    return *this;
  }
  // The bytes as the program writes them: UTF-8 with mark, CR LF after every line.
  std::string Bytes() const {
    std::string s = "\xEF\xBB\xBF" + left + "\r\n" + top + "\r\n" + mode + "\r\n";
    for (const std::string& v : values) s += v + "\r\n";
    return s;
  }
};

}  // namespace testutil
