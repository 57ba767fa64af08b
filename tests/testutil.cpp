#include "tests/testutil.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "platform/files.h"

namespace fs = std::filesystem;

namespace testutil {
namespace {
fs::path P(const std::u16string& s) { return fs::path(s); }

long long CurrentProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}
}  // namespace

std::u16string U16(const std::string& utf8) {
  std::u16string r;
  if (!platform::detail::DecodeUtf8(utf8.data(), utf8.size(), r))
    throw std::runtime_error("invalid UTF-8 in a test literal");
  return r;
}

std::string U8(std::u16string_view s) {
  std::string r;
  platform::detail::EncodeUtf8(s, r);
  return r;
}

TempDir::TempDir() {
  // The process id keeps test programs that run side by side apart, the clock keeps a later
  // run apart from what an earlier one left, the counter the folders of one process. The
  // folder must be new: a name that is taken is never shared, another one is tried.
  static std::atomic<unsigned> counter{0};
  const fs::path base = fs::temp_directory_path();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string prefix =
      "kelvo_test_" + std::to_string(CurrentProcessId()) + "_" + std::to_string(stamp) + "_";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path p = base / (prefix + std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      dir_ = p.u16string();
      return;
    }
    std::error_code taken;
    if (ec && !fs::exists(p, taken)) {
      throw std::runtime_error("cannot create " + p.string() + ": " + ec.message());
    }
  }
  throw std::runtime_error("no free temporary folder name under " + base.string());
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files left by a test must not keep the folder alive.
  for (auto it = fs::recursive_directory_iterator(P(dir_), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  }
  fs::remove_all(P(dir_), ec);
}

std::u16string TempDir::Path(const std::u16string& name) const {
  if (name.empty()) return dir_;
  return (P(dir_) / P(name)).u16string();
}

std::string ReadBytes(const std::u16string& path) {
  std::ifstream in(P(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + U8(path));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::u16string& path, const std::string& bytes) {
  std::ofstream out(P(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + U8(path));
}

bool Exists(const std::u16string& path) {
  std::error_code ec;
  return fs::exists(P(path), ec);
}

void MakeDir(const std::u16string& path) { fs::create_directories(P(path)); }

void SetReadOnly(const std::u16string& path, bool readOnly) {
  const auto w = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(P(path), w, readOnly ? fs::perm_options::remove : fs::perm_options::add);
}

std::u16string FixturePath(const std::u16string& name) {
  const std::string src = KELVO_SOURCE_DIR;
#ifdef _WIN32
  // Under Wine the source tree is seen through the drive that maps the Unix root.
  std::string win = src;
  if (!win.empty() && win[0] == '/') win = "Z:" + win;
  const fs::path base = fs::path(U16(win)) / "tests" / "fixtures";
#else
  const fs::path base = fs::path(U16(src)) / "tests" / "fixtures";
#endif
  return (base / P(name)).make_preferred().u16string();
}

}  // namespace testutil
