// Operating-system services: whole text files with encodings (platform/encoding.h,
// platform/text_file.h), the program's path, file existence and deletion, and the Escape key.
// Paths are UTF-16 on every platform.
#pragma once

#include <functional>
#include <string>

#include "platform/encoding.h"
#include "platform/text_file.h"

namespace platform {

// Full path of the running program (tests may replace it: platform/seams.h).
std::u16string ProgramPath();

// True when a file (not a folder) exists; a link counts when its target exists. False for an
// empty path. Throws std::bad_alloc where memory runs short for the path.
bool FileExists(const std::u16string& path);
// What stands at a path, a link followed: nothing at all, a regular file, or anything else (a
// folder, a device, a pipe, a link to one of them or to nothing). Throws std::bad_alloc where
// memory runs short for the path.
enum class PathKind { kNone, kRegularFile, kOther };
PathKind KindOfPath(const std::u16string& path);
// Deletes a file; false on any failure (an empty path, a folder, no such file, access denied,
// the file in use), never throws.
bool RemoveFile(const std::u16string& path);

// Current physical state of the Escape key (tests may replace it: platform/seams.h).
bool EscapeDown();

namespace detail {
// The system's answers where tests have not replaced them (platform/<system>/files.cpp).
std::u16string SystemProgramPath();
bool SystemEscapeDown();
}  // namespace detail

}  // namespace platform
