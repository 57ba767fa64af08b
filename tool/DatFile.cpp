// The settings file: ten lines (left, top, mode, r1 … r7) beside the program, UTF-8 with mark.
#include "tool/DatFile.h"

#include <cstddef>
#include <vector>

#include "platform/files.h"
#include "tool/Unit1.h"
#include "util/MyFunc.h"

namespace {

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
  rm = 0;
  r1 = 100.0;
  r2 = 100.0;
  r3 = 1.0;
  r4 = 0.0;
  r5 = 0.0;
  r6 = 0.001;
  r7 = 0.001;

  if (!FileFound(DatFile)) return;
  std::vector<std::u16string> lines;
  if (!platform::ReadTextFile(DatFile, lines).ok) return;

  // Missing lines keep their defaults, lines after the tenth mean nothing; values are taken
  // as they stand, without any range check.
  double* const reals[7] = {&r1, &r2, &r3, &r4, &r5, &r6, &r7};
  const std::size_t n = lines.size() < 10 ? lines.size() : 10;
  for (std::size_t i = 0; i < n; ++i) {
    const std::u16string& line = lines[i];
    if (i == 0) {
      SetLeft(TextToInt(line));
    } else if (i == 1) {
      SetTop(TextToInt(line));
    } else if (i == 2) {
      rm = TextToInt(line);
    } else {
      *reals[i - 3] = TextToFloat(line);
    }
  }
}

void TForm1::SaveDatFile() {
  const std::vector<std::u16string> lines = {
      IntToText(Left()),  IntToText(Top()),   IntToText(rm),      FloatToText(r1),
      FloatToText(r2),    FloatToText(r3),    FloatToText(r4),    FloatToText(r5),
      FloatToText(r6),    FloatToText(r7),
  };
  // The write goes through a temporary file, so a failure leaves the old file whole; it is
  // removed all the same, so that the next start does not take stale values for saved ones.
  if (!platform::WriteTextFile(DatFile, lines, platform::Encoding::Utf8)) {
    if (FileFound(DatFile)) FileRemove(DatFile);
  }
}
