// The settings file as a test expects it: built from its values, so that a case names only
// what differs from the defaults.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace testutil {

struct Settings {
  std::string left = "50", top = "50", mode = "0";
  // The lines of Edit1 ... Edit7, as written: the defaults of a first start.
  std::array<std::string, 7> values = {"100", "100", "1", "0", "0", "0.001", "0.001"};

  Settings& At(int left_, int top_) {
    left = std::to_string(left_);
    top = std::to_string(top_);
    return *this;
  }
  Settings& Mode(int m) {
    mode = std::to_string(m);
    return *this;
  }
  // The value of the box Edit<box> (1..7).
  Settings& Value(int box, std::string v) {
    values[static_cast<std::size_t>(box - 1)] = std::move(v);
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
