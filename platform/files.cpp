// The part of the OS services that is the same on every system: where tests stand in for the
// program path and the Escape key (platform/seams.h).
#include "platform/files.h"

#include "platform/seams.h"

namespace platform {

std::u16string ProgramPath() {
  std::u16string path = Seam(&Seams::programPath);
  return !path.empty() ? path : detail::SystemProgramPath();
}

bool EscapeDown() {
  const std::function<bool()> probe = Seam(&Seams::escapeDown);
  return probe ? probe() : detail::SystemEscapeDown();
}

}  // namespace platform
