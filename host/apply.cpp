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

// Whether the file's first line that is not blank is "hq", judged on its bytes alone: such a
// file means "nothing to do" whatever follows, which may be anything (the tool writes it so,
// in front of the rest, while it writes its result in place).
bool SaysNothingToDo(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    std::string_view line = bytes.substr(0, end);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!line.empty()) return line == "hq";
    if (end == std::string_view::npos) return false;
    bytes.remove_prefix(end + 1);
  }
  return false;
}

void KeepAll(const Drawing& from, Drawing& to, std::vector<int32_t>& kept) {
  CopySettings(from.model, to.model);
  for (int32_t i = 0; i < from.model.EntN; ++i) {
    Keep(from, i, to);
    kept.push_back(i);
  }
}

}  // namespace

void Select(const TJGdata& drawing, const Rect* rect, TJGdata& sel, HandOver& handed,
            std::vector<int32_t>& refused, int32_t& outside) {
  CopySettings(drawing, sel);
  outside = 0;
  // Each entity ends up in one place: counted outside, handed over or refused. The rectangle is
  // tested first, so a refused entity is one that lay inside it.
  for (int32_t i = 0; i < drawing.EntN; ++i) {
    const TJwwEntNo& e = drawing.EntNo[static_cast<std::size_t>(i)];
    if (rect != nullptr && !rect->Contains(ReferencePoint(drawing, e))) {
      ++outside;
    } else if (AppendEntity(drawing, e, sel)) {
      handed.positions.push_back(i);
    } else {
      refused.push_back(i);
    }
  }
}

bool ApplyResult(const Drawing& drawing, const HandOver& handed, const std::u16string& path,
                 Drawing& out, Drawing& result, Applied& a, std::string& error) {
  a = Applied{};
  if (!platform::FileExists(path)) {
    a.outcome = Outcome::Missing;
    KeepAll(drawing, out, a.kept);
    return true;
  }
  std::string bytes;
  if (!ReadBytes(path, bytes)) {
    error = "cannot read the tool's result " + U8(path);
    return false;
  }
  if (bytes == handed.bytes) {
    a.outcome = Outcome::Unchanged;
    KeepAll(drawing, out, a.kept);
    return true;
  }
  if (SaysNothingToDo(bytes)) {
    a.outcome = Outcome::Quit;
    KeepAll(drawing, out, a.kept);
    return true;
  }
  std::u16string text;
  if (!platform::DecodeText(bytes, text).ok) {
    error = "the tool's result " + U8(path) + " cannot be decoded";
    return false;
  }
  bool first = true;
  platform::ForEachLine(text, [&](std::u16string_view line) {
    const std::u16string_view l = Trim(line);
    if (first && !l.empty()) {
      first = false;
      if (l == u"hq") a.outcome = Outcome::Quit;  // in a form the bytes do not show (UTF-16)
    }
    if (l == u"hd") a.deleted = true;
  });
  if (a.outcome == Outcome::Quit) {
    a.deleted = false;
    KeepAll(drawing, out, a.kept);
    return true;
  }

  // The commands are carried out with the host's own settings (a text style number means the
  // host's style), and lines without "lg"/"ly" leave its current layer where it was.
  const TJGdata& d = drawing.model;
  CopySettings(d, result.model);
  result.model.A_LGrp(d.CurLGrp);
  result.model.A_Lay(d.CurLay);
  ParseDrawing(result, text);
  a.outcome = Outcome::Applied;

  CopySettings(d, out.model);
  std::vector<bool> isHanded(static_cast<std::size_t>(d.EntN), false);
  for (int32_t p : handed.positions) {
    if (p >= 0 && p < d.EntN) isHanded[static_cast<std::size_t>(p)] = true;
  }
  for (int32_t i = 0; i < d.EntN; ++i) {
    const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(i)];
    if (isHanded[static_cast<std::size_t>(i)]) {
      if (e.yn == kEntBlk) {
        ++a.keptBlocks;
      } else if (a.deleted) {
        ++a.removed;
        continue;
      }
    }
    Keep(drawing, i, out);
    a.kept.push_back(i);
  }
  for (int32_t i = 0; i < result.model.EntN; ++i) {
    Keep(result, i, out);
    ++a.added;
  }
  out.model.CurLGrp = result.model.StateLGrp();
  out.model.CurLay = result.model.StateLay();
  return true;
}

}  // namespace host
