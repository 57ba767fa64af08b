// Helpers for the tests: temporary folders, raw file bytes and text conversions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testutil {

// A fresh, empty folder that is removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Full path of a name inside the folder, with the platform's separator.
  std::u16string Path(const std::u16string& name = u"") const;
  std::u16string Dir() const { return dir_; }

 private:
  std::u16string dir_;
};

std::string ReadBytes(const std::u16string& path);
void WriteBytes(const std::u16string& path, const std::string& bytes);
bool Exists(const std::u16string& path);
void MakeDir(const std::u16string& path);
void SetReadOnly(const std::u16string& path, bool readOnly);

// A fixture file under tests/fixtures, as a path the program under test can open.
std::u16string FixturePath(const std::u16string& name);

std::u16string U16(const std::string& utf8);
std::string U8(std::u16string_view s);
}  // namespace testutil
