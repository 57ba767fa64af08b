// What the tests put in the place of the system, in one table, as SQLite's VFS holds every
// operation a test may replace: the program's path, the Escape key, the display's contrast, the
// beep, the message box, and how writing a file and opening the code page's converter fail.
// An empty entry is the system's own, so the default table, Seams{}, is the system itself. A
// test changes the entries it replaces (SetSeamForTests) and puts Seams{} back when it ends.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

// How writing a file fails, standing in for a full disk, a failing disk or a folder without
// rights (ReplaceFileContent, platform/replace.h).
struct WriteFault {
  enum Kind {
    kNone,
    kFolderRefusesNewFile,  // creating the temporary file fails as in a folder without rights
    kIoErrorAfter,          // writing fails after afterBytes bytes of a file
    kDiskFullAfter,         // writing finds the disk full after afterBytes bytes of a file
    kStallAfter,            // writing stalls once, for stallMs, after afterBytes bytes (a test
                            // kills the program inside the write, or sees it go on after)
    kStallAtStep,           // the write in place behind a stub stalls once, for stallMs, after
                            // its step afterBytes: 0 the content is counted (nothing written),
                            // 1 the stub is on the disk, 2 the room is had, 3 the rest and the
                            // length are on the disk, 4 the first bytes are written (the
                            // content complete)
    kInPlaceOpFails,        // an operation of the write in place behind a stub fails as on a
                            // failing disk: the afterBytes-th (1, 2, ...) of the kind `op`
  };
  // The operations of the write in place on its file (kInPlaceOpFails).
  enum Op { kAnyOp, kSizeOp, kReadOp, kWriteOp, kReserveOp, kTruncateOp, kSyncOp, kCloseOp,
            kReopenOp };
  Kind kind = kNone;
  std::size_t afterBytes = 0;
  bool inPlaceToo = false;  // the *After kinds also hit the in-place write
  bool noNewFile = false;   // besides: the folder refuses new files, as with that kind
  unsigned stallMs = 60000;
  void (*onStall)() = nullptr;  // called as a stall begins (a test then knows where it is)
  bool inPlaceOnly = false;     // the *After kinds hit the in-place write only
  // kInPlaceOpFails: the kind of operation that fails; with onward every operation after it
  // fails too (a disk that has gone); with doneAnyway the failing one is carried out all the
  // same (a write that reached the file, a close that let it go) and only its answer fails.
  Op op = kAnyOp;
  bool onward = false;
  bool doneAnyway = false;
};

using MessageHandler =
    std::function<void(const std::u16string& caption, const std::u16string& text)>;

struct Seams {
  std::u16string programPath;          // the running program's full path
  std::function<bool()> escapeDown;    // whether the Escape key is down now
  std::function<bool()> highContrast;  // whether the display asks for its high-contrast colours
  std::function<void()> beep;          // the sound of a refused OK
  MessageHandler message;              // the error message box (platform/message.h)
  WriteFault writeFault;               // how a write of a file fails (kNone: it does not)
  // The code page's converter cannot be opened, as if the system said this (0: it can; Windows
  // converts without opening anything).
  unsigned long converterFault = 0;
};

// The whole table; for the tests.
void SetSeamsForTests(Seams seams);

namespace detail {
std::mutex& SeamsMutex();
Seams& TheSeams();
}  // namespace detail

// One entry as it stands now (a copy: another thread may change the table).
template <class T>
T Seam(T Seams::*entry) {
  std::lock_guard<std::mutex> lock(detail::SeamsMutex());
  return detail::TheSeams().*entry;
}

// One entry set, the others kept; for the tests.
template <class T>
void SetSeamForTests(T Seams::*entry, std::type_identity_t<T> value) {
  std::lock_guard<std::mutex> lock(detail::SeamsMutex());
  detail::TheSeams().*entry = std::move(value);
}

}  // namespace platform
