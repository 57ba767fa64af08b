// The settings file: ten lines (left, top, mode, r1 … r7) beside the program, UTF-8 with mark.
#include "tool/DatFile.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/replace.h"
#include "tool/Modes.h"
#include "tool/Unit1.h"
#include "util/MyFunc.h"

namespace {

// The position, the mode and each value box's value.
constexpr std::size_t kDatLines = 3 + kValueCount;

std::size_t NameStart(const std::u16string& path) {
  const std::size_t sep = path.find_last_of(u"\\/");
  return sep == std::u16string::npos ? 0 : sep + 1;
}

}  // namespace

std::u16string FolderOfPath(const std::u16string& path) { return path.substr(0, NameStart(path)); }

std::u16string DatPathOf(const std::u16string& path) {
  const std::size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || dot < NameStart(path)) return path + u".dat";
  return path.substr(0, dot) + u".dat";
}

namespace {

// Only the start of the settings file is read: the ten lines written here take some 50 bytes,
// and a file of any size (one that grew by mistake, a device) must not take the memory of its
// size. Lines that do not end within these bytes are not read and keep their defaults, as
// missing lines do.
constexpr std::size_t kDatReadLimit = 4096;

}  // namespace

// The position is that of this dialog, the program's one window (Form1).
void TForm1::OpenDatFile() {
  const auto defaults = [this] {
    SetLeft(50);
    SetTop(50);
    rv = TRadiusChoice{};
    rv.mode = kModes.front().mode;
    for (const TValueBox& b : ValueBoxes()) rv.*(b.value->field) = b.value->defaultValue;
  };
  defaults();
  DatRead.clear();

  // What a killed save left beside the settings goes at the start, as the hand-over's does;
  // with too little memory for it, at a later start.
  try {
    platform::RemoveLeftoverTempFiles(DatFile);
  } catch (const std::bad_alloc&) {
  }
  // A file too large for the memory left reads like one that cannot be read: the defaults.
  try {
    // Only a regular file (or a link to one) is the settings file; anything else there (a
    // device, a pipe, a link to one or to nothing) is not even opened, and stays as it is.
    if (platform::KindOfPath(DatFile) != platform::PathKind::kRegularFile) return;
    std::vector<std::u16string> lines;
    if (!platform::ReadTextFileHead(DatFile, kDatReadLimit, lines, &DatRead).ok) return;

    // Lines: left, top, the mode, then the values in the order of their boxes. Missing lines
    // keep their defaults, lines after these mean nothing; values are taken as they stand,
    // without any range check.
    const std::size_t n = std::min(lines.size(), kDatLines);
    for (std::size_t i = 0; i < n; ++i) {
      const std::u16string& line = lines[i];
      if (i == 0) {
        SetLeft(TextToInt(line));
      } else if (i == 1) {
        SetTop(TextToInt(line));
      } else if (i == 2) {
        rv.mode = static_cast<RadiusMode>(TextToInt(line));
      } else {
        rv.*(ValueBoxes()[i - 3].value->field) = TextToFloat(line);
      }
    }
  } catch (const std::bad_alloc&) {
    defaults();
    DatRead.clear();
  }
}

void TForm1::SaveDatFile() {
  // Memory that runs short here costs the settings only: the result is written or told by now.
  // Something that is no regular file is neither written nor replaced nor removed.
  bool known = false;
  platform::PathKind kind = platform::PathKind::kOther;
  try {
    kind = platform::KindOfPath(DatFile);
    known = true;
    if (kind == platform::PathKind::kOther) return;
    std::vector<std::u16string> lines = {IntToText(Left()), IntToText(Top()),
                                         IntToText(static_cast<int32_t>(rv.mode))};
    for (const TValueBox& b : ValueBoxes()) lines.push_back(FloatToText(rv.*(b.value->field)));
    // A file that already holds exactly these bytes is not written again: most runs change no
    // setting, and the write's flush to the disk is a good part of a small run. A file in
    // another form (without the mark, other line ends, more lines) is written in ours.
    std::string bytes;
    if (!DatRead.empty() && platform::TextFileBytes(lines, platform::Encoding::Utf8, bytes) &&
        bytes == DatRead && FileFound(DatFile)) {
      return;
    }
    // The write goes through a temporary file, so a failure leaves the old file whole.
    if (platform::WriteTextFile(DatFile, lines, platform::Encoding::Utf8)) return;
  } catch (const std::bad_alloc&) {
  }
  // Not written: the old file is removed all the same, so that the next start does not take
  // stale values for saved ones; nothing is, whose kind cannot even be learnt.
  try {
    if (!known) kind = platform::KindOfPath(DatFile);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (kind == platform::PathKind::kRegularFile) FileRemove(DatFile);
}
