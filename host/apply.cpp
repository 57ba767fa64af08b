#include "host/apply.h"

#include <cstddef>
#include <string_view>

#include "host/drawing.h"
#include "platform/files.h"

namespace host {

namespace {

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

void CopyAll(const TJGdata& from, TJGdata& to) {
  CopySettings(from, to);
  for (int32_t i = 0; i < from.EntN; ++i) CopyEntity(from, from.EntNo[static_cast<std::size_t>(i)], to);
}

}  // namespace

bool ApplyResult(const TJGdata& drawing, const HandOver& handed, const std::u16string& path,
                 TJGdata& out, TJGdata& result, Applied& a, std::string& error) {
  a = Applied{};
  if (!platform::FileExists(path)) {
    a.outcome = Outcome::Missing;
    CopyAll(drawing, out);
    return true;
  }
  std::string bytes;
  if (!ReadBytes(path, bytes)) {
    error = "cannot read the tool's result " + U8(path);
    return false;
  }
  if (bytes == handed.bytes) {
    a.outcome = Outcome::Unchanged;
    CopyAll(drawing, out);
    return true;
  }
  std::vector<std::u16string> lines;
  if (!platform::ReadTextFile(path, lines).ok) {
    error = "the tool's result " + U8(path) + " cannot be decoded";
    return false;
  }
  std::size_t first = 0;
  while (first < lines.size() && Trim(lines[first]).empty()) ++first;
  if (first < lines.size() && Trim(lines[first]) == u"hq") {
    a.outcome = Outcome::Quit;
    CopyAll(drawing, out);
    return true;
  }
  for (const std::u16string& l : lines) {
    if (Trim(l) == u"hd") a.deleted = true;
  }

  // The commands are carried out with the host's own settings (a text style number means the
  // host's style), and lines without "lg"/"ly" leave its current layer where it was.
  CopySettings(drawing, result);
  result.A_LGrp(drawing.CurLGrp);
  result.A_Lay(drawing.CurLay);
  if (!result.OpenTempFile(path)) {
    error = "the tool's result " + U8(path) + " cannot be read";
    return false;
  }
  a.outcome = Outcome::Applied;

  CopySettings(drawing, out);
  std::vector<bool> isHanded(static_cast<std::size_t>(drawing.EntN), false);
  for (int32_t p : handed.positions) {
    if (p >= 0 && p < drawing.EntN) isHanded[static_cast<std::size_t>(p)] = true;
  }
  for (int32_t i = 0; i < drawing.EntN; ++i) {
    const TJwwEntNo& e = drawing.EntNo[static_cast<std::size_t>(i)];
    if (isHanded[static_cast<std::size_t>(i)]) {
      if (e.yn == kEntBlk) {
        ++a.keptBlocks;
      } else if (a.deleted) {
        ++a.removed;
        continue;
      }
    }
    CopyEntity(drawing, e, out);
  }
  for (int32_t i = 0; i < result.EntN; ++i) {
    CopyEntity(result, result.EntNo[static_cast<std::size_t>(i)], out);
    ++a.added;
  }
  out.CurLGrp = result.StateLGrp();
  out.CurLay = result.StateLay();
  return true;
}

}  // namespace host
