// The settings file: ten lines (left, top, mode, r1 … r7) beside the program, UTF-8 with mark.
#include "tool/DatFile.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/files.h"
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

// The position is that of this dialog, the program's one window (Form1).
void TForm1::OpenDatFile() {
  SetLeft(50);
  SetTop(50);
  rv = TRadiusChoice{};
  rv.mode = kModes.front().mode;
  for (const TValueBox& b : ValueBoxes()) rv.*(b.value->field) = b.value->defaultValue;

  if (!FileFound(DatFile)) return;
  std::vector<std::u16string> lines;
  if (!platform::ReadTextFile(DatFile, lines).ok) return;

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
}

void TForm1::SaveDatFile() {
  std::vector<std::u16string> lines = {IntToText(Left()), IntToText(Top()),
                                       IntToText(static_cast<int32_t>(rv.mode))};
  for (const TValueBox& b : ValueBoxes()) lines.push_back(FloatToText(rv.*(b.value->field)));
  // The write goes through a temporary file, so a failure leaves the old file whole; it is
  // removed all the same, so that the next start does not take stale values for saved ones.
  if (!platform::WriteTextFile(DatFile, lines, platform::Encoding::Utf8)) {
    if (FileFound(DatFile)) FileRemove(DatFile);
  }
}
