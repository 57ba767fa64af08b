// Folder helpers of the tests that check what a write leaves behind: the names in a folder, and
// a file held as a running writer holds its temporary file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "tests/testutil.h"

namespace testutil {

// The names in a folder, sorted.
inline std::vector<std::u16string> Names(const std::u16string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::u16string> r;
  for (const auto& e : fs::directory_iterator(fs::path(dir)))
    r.push_back(e.path().filename().u16string());
  std::sort(r.begin(), r.end());
  return r;
}

// Holds a file open as a running writer holds its temporary file: locked (POSIX) or without
// sharing (Windows), so that it is not a leftover.
class Held {
 public:
  explicit Held(const std::u16string& path) {
    WriteBytes(path, "in use");
#ifdef _WIN32
    h_ = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, 0, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h_, INVALID_HANDLE_VALUE);
#else
    fd_ = open(std::filesystem::path(path).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
#endif
  }
  ~Held() {
#ifdef _WIN32
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
#else
    if (fd_ >= 0) close(fd_);
#endif
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
#ifdef _WIN32
  HANDLE h_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

}  // namespace testutil
