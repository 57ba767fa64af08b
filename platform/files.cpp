// The part of the OS services that is the same on every system: the hooks through which tests
// replace the program path and the Escape key.
#include "platform/files.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex g_overrideMutex;
std::u16string g_programPath;
std::function<bool()> g_escapeProbe;

}  // namespace

std::u16string ProgramPath() {
  {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    if (!g_programPath.empty()) return g_programPath;
  }
  return detail::SystemProgramPath();
}

void SetProgramPathForTests(std::u16string path) {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  g_programPath = std::move(path);
}

bool EscapeDown() {
  std::function<bool()> probe;
  {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    probe = g_escapeProbe;
  }
  return probe ? probe() : detail::SystemEscapeDown();
}

void SetEscapeProbeForTests(std::function<bool()> probe) {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  g_escapeProbe = std::move(probe);
}

}  // namespace platform
