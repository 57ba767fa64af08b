// File names on POSIX: our UTF-16 names as the UTF-8 bytes the system takes, and back.
#pragma once

#include <string>

#include "platform/files.h"

namespace platform::posix {

inline std::string ToUtf8Path(const std::u16string& path) {
  std::string s;
  detail::EncodeUtf8(path, s);
  return s;
}

// A name that is not UTF-8 keeps its bytes, one unit each.
inline std::u16string FromUtf8Path(const std::string& s) {
  std::u16string r;
  if (!detail::DecodeUtf8(s.data(), s.size(), r)) r.assign(s.begin(), s.end());
  return r;
}

}  // namespace platform::posix
