// kelvo-host: a stand-in for the host CAD. It reads a drawing, hands the selection to
// Kelvo.exe in JWC_TEMP.TXT beside it, starts it and waits, carries out what it wrote back,
// writes the new drawing to a file of its own and shows what changed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "host/apply.h"
#include "host/drawing.h"
#include "host/launch.h"
#include "host/picture.h"
#include "platform/files.h"
#include "util/NumberText.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace host;

namespace {

const char* const kUsage =
    "usage: kelvo-host [options] DRAWING\n"
    "       kelvo-host --list FILE\n"
    "\n"
    "Hands the drawing's entities (or those whose reference point lies in --rect) to Kelvo.exe\n"
    "in JWC_TEMP.TXT beside it, starts it and waits, carries out what it wrote back and writes\n"
    "the new drawing to a file of its own; the input is never written.\n"
    "\n"
    "  --tool PATH          Kelvo.exe to run (default: Kelvo.exe beside kelvo-host)\n"
    "  --rect X1,Y1,X2,Y2   hand over only the entities whose reference point lies inside\n"
    "  --utf8               write JWC_TEMP.TXT in UTF-8 with mark (default: CP932)\n"
    "  --out FILE           the new drawing (default: DRAWING's name + .new.txt, here)\n"
    "  --svg FILE           the picture (default: the new drawing's name + .svg)\n"
    "  --ja                 the picture for the user's guide: its labels in Japanese alone,\n"
    "                       large enough to be read where the guide shows it\n"
    "  --list FILE          print every entity of a drawing or hand-over file, one a line\n";

int Fail(const std::string& msg) {
  std::fprintf(stderr, "kelvo-host: %s\n", msg.c_str());
  return 1;
}

// Writes bytes as the whole file.
bool WriteWhole(const std::u16string& path, const std::string& bytes) {
  std::FILE* f = nullptr;
#ifdef _WIN32
  const std::wstring w(path.begin(), path.end());
  f = _wfopen(w.c_str(), L"wb");
#else
  f = std::fopen(U8(path).c_str(), "wb");
#endif
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string Fmt(double v) { return U8(FloatToText(v)); }

std::u16string StripExtension(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t dot = path.rfind(u'.');
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) {
    return path.substr(0, dot);
  }
  return path;
}

std::u16string BaseName(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Folder(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? u"." : path.substr(0, slash);
}

#ifdef _WIN32
constexpr char16_t kSep = u'\\';
#else
constexpr char16_t kSep = u'/';
#endif

bool ParseRect(const std::string& s, Rect& r) {
  double v[4];
  std::size_t at = 0;
  for (int k = 0; k < 4; ++k) {
    const std::size_t end = k < 3 ? s.find(',', at) : s.size();
    if (end == std::string::npos) return false;
    const std::string part = s.substr(at, end - at);
    char* stop = nullptr;
    v[k] = std::strtod(part.c_str(), &stop);
    if (part.empty() || *stop != '\0' || !std::isfinite(v[k])) return false;
    at = end + 1;
  }
  r = Rect{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
           std::max(v[1], v[3])};
  return true;
}

// "12 lines, 3 circles, …" for the kinds that occur.
std::string KindList(const KindCounts& c) {
  std::string s;
  for (int32_t k = 1; k < kKinds; ++k) {
    if (c[static_cast<std::size_t>(k)] == 0) continue;
    if (!s.empty()) s += ", ";
    s += std::to_string(c[static_cast<std::size_t>(k)]) + " " + KindName(k);
  }
  return s.empty() ? "none" : s;
}

int32_t Total(const KindCounts& c) {
  int32_t n = 0;
  for (int32_t v : c) n += v;
  return n;
}

struct RadiusRange {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double r) {
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  std::string Text() const {
    return lo <= hi ? "smallest " + Fmt(lo) + ", largest " + Fmt(hi) : "no circle or arc";
  }
  std::string Japanese() const { return lo <= hi ? Fmt(lo) + "〜" + Fmt(hi) : "なし"; }
};

RadiusRange Radii(const TJGdata& d) {
  RadiusRange r;
  for (int32_t i = 0; i < d.EntCircN; ++i) r.Add(d.EntCirc[static_cast<std::size_t>(i)].cr);
  for (int32_t i = 0; i < d.EntArcN; ++i) r.Add(d.EntArc[static_cast<std::size_t>(i)].cr);
  return r;
}

int List(const std::u16string& path) {
  Drawing d;
  if (!ReadDrawing(d, path)) return Fail("cannot read " + U8(path) + " (missing or not decodable)");
  std::string out;
  out += "current lg" + std::to_string(d.model.CurLGrp) + " ly" + std::to_string(d.model.CurLay) +
         "\n";
  out += "scales";
  for (double s : d.model.LGrpScale) out += " " + Fmt(s);
  out += "\n";
  for (int32_t i = 0; i < d.model.EntN; ++i) {
    out += std::string(KindName(d.model.EntNo[static_cast<std::size_t>(i)].yn)) + "\t" +
           U8(EntityRecord(d, i)) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// The records of a model's or a drawing's entities, sorted: two that hold the same entities, in
// whatever order the writer put them, have the same list.
std::vector<std::u16string> SortedRecords(const TJGdata& d) {
  std::vector<std::u16string> r;
  r.reserve(static_cast<std::size_t>(d.EntN));
  for (int32_t i = 0; i < d.EntN; ++i)
    r.push_back(EntityRecord(d, d.EntNo[static_cast<std::size_t>(i)]));
  std::sort(r.begin(), r.end());
  return r;
}

std::vector<std::u16string> SortedRecords(const Drawing& d) {
  std::vector<std::u16string> r;
  r.reserve(static_cast<std::size_t>(d.model.EntN));
  for (int32_t i = 0; i < d.model.EntN; ++i) r.push_back(EntityRecord(d, i));
  std::sort(r.begin(), r.end());
  return r;
}

// The picture's marks on the new drawing: the circles and arcs the tool changed, each with
// the one it was in the drawing (the k-th circle written back is the k-th handed over), and
// what the host kept without handing it over or getting it back.
PictureInput Picture(const Drawing& drawing, const HandOver& handed,
                     const std::vector<int32_t>& refused, const TJGdata& sel, const Drawing& next,
                     const Drawing& result, const Applied& a, const Rect* rect,
                     const std::string& caption) {
  const TJGdata& dm = drawing.model;
  PictureInput pic;
  pic.before = &dm;
  pic.after = &next.model;
  pic.rect = rect;
  pic.caption = caption;
  const auto n = static_cast<std::size_t>(next.model.EntN);
  pic.marks.assign(n, Mark::None);
  pic.was.assign(n, -1);
  std::vector<bool> isRefused(static_cast<std::size_t>(dm.EntN), false);
  for (int32_t p : refused) isRefused[static_cast<std::size_t>(p)] = true;
  std::vector<bool> isHanded(static_cast<std::size_t>(dm.EntN), false);
  for (int32_t p : handed.positions) isHanded[static_cast<std::size_t>(p)] = true;
  for (std::size_t k = 0; k < a.kept.size() && k < n; ++k) {
    const auto p = static_cast<std::size_t>(a.kept[k]);
    const bool keptBlock = a.deleted && isHanded[p] && dm.EntNo[p].yn == kEntBlk;
    if (isRefused[p] || keptBlock) pic.marks[k] = Mark::Kept;
  }
  // The handed-over circles and arcs in order, as positions in the drawing.
  std::vector<int32_t> circ, arc;
  for (int32_t i = 0; i < sel.EntN && static_cast<std::size_t>(i) < handed.positions.size(); ++i) {
    const int32_t yn = sel.EntNo[static_cast<std::size_t>(i)].yn;
    if (yn == kEntCirc) circ.push_back(handed.positions[static_cast<std::size_t>(i)]);
    if (yn == kEntArc) arc.push_back(handed.positions[static_cast<std::size_t>(i)]);
  }
  // The k-th entity of the new drawing, written back with the radius `now`, pairs with the
  // next one of its kind handed over: changed when their radii differ.
  std::size_t c = 0, r = 0;
  const auto pair = [&](const std::vector<int32_t>& from, std::size_t& taken, auto radius,
                        double now, std::size_t k) {
    if (taken >= from.size()) return;
    const int32_t p = from[taken++];
    if (radius(dm.EntNo[static_cast<std::size_t>(p)].no) != now) {
      pic.marks[k] = Mark::Changed;
      pic.was[k] = p;
    }
  };
  for (int32_t i = 0; i < result.model.EntN; ++i) {
    const std::size_t k = a.kept.size() + static_cast<std::size_t>(i);
    if (k >= n) break;
    const TJwwEntNo& e = result.model.EntNo[static_cast<std::size_t>(i)];
    const auto at = static_cast<std::size_t>(e.no);
    if (e.yn == kEntCirc) {
      pair(circ, c, [&](int32_t j) { return dm.EntCirc[static_cast<std::size_t>(j)].cr; },
           result.model.EntCirc[at].cr, k);
    } else if (e.yn == kEntArc) {
      pair(arc, r, [&](int32_t j) { return dm.EntArc[static_cast<std::size_t>(j)].cr; },
           result.model.EntArc[at].cr, k);
    }
  }
  return pic;
}

struct Options {
  std::u16string drawing, tool, out, svg, list;
  bool utf8 = false;
  bool useRect = false;
  bool japanese = false;
  Rect rect;
};

std::u16string DefaultTool() {
  return Folder(AbsolutePath(platform::ProgramPath())) + kSep + u"Kelvo.exe";
}

int Run(const Options& o) {
  // The drawing.
  Drawing drawing;
  if (!ReadDrawing(drawing, o.drawing)) {
    return Fail("cannot read the drawing " + U8(o.drawing) + " (missing or not decodable)");
  }
  const TJGdata& dm = drawing.model;
  const std::u16string tool = AbsolutePath(o.tool.empty() ? DefaultTool() : o.tool);
  if (!platform::FileExists(tool)) {
    return Fail("Kelvo.exe not found at " + U8(tool) +
                " (build the windows preset, or name it with --tool)");
  }
  std::string error;
  if (!CanRunTool(error)) return Fail(error);
  const std::u16string out =
      o.out.empty() ? StripExtension(BaseName(o.drawing)) + u".new.txt" : o.out;
  if (AbsolutePath(out) == AbsolutePath(o.drawing)) {
    return Fail("the new drawing must go to a file of its own, not over " + U8(o.drawing));
  }
  const std::u16string svg = o.svg.empty() ? StripExtension(out) + u".svg" : o.svg;

  // The selection, through the appenders: what they refuse the writer would not write either,
  // so it is not handed over and stays in the drawing as read.
  TJGdata sel;
  HandOver handed;
  std::vector<int32_t> refusedAt;
  int32_t outside = 0;
  Select(dm, o.useRect ? &o.rect : nullptr, sel, handed, refusedAt, outside);
  KindCounts refused{};
  for (int32_t i : refusedAt) {
    const int32_t yn = dm.EntNo[static_cast<std::size_t>(i)].yn;
    if (yn > 0 && yn < kKinds) ++refused[static_cast<std::size_t>(yn)];
  }
  if (handed.positions.empty()) {
    if (o.useRect) {
      return Fail("no entity has its reference point in the rectangle " + Fmt(o.rect.x1) + "," +
                  Fmt(o.rect.y1) + " - " + Fmt(o.rect.x2) + "," + Fmt(o.rect.y2));
    }
    return Fail("the drawing " + U8(o.drawing) + " holds no entity to hand over");
  }

  // The hand-over file, beside the tool; then read back as the tool will read it, so that a
  // selection the file cannot carry (a character outside CP932, …) never reaches the tool.
  const std::u16string temp = Folder(tool) + kSep + u"JWC_TEMP.TXT";
  if (!SaveFile(sel, temp, o.utf8, Layout::HandOver) || !ReadBytes(temp, handed.bytes)) {
    return Fail("cannot write " + U8(temp));
  }
  {
    TJGdata check;
    if (!ReadFile(check, temp) || check.EntN != sel.EntN) {
      return Fail("the hand-over " + U8(temp) + " does not read back as written");
    }
    // The writer puts the blocks last, so the records are compared whatever their order.
    const std::vector<std::u16string> sent = SortedRecords(sel), got = SortedRecords(check);
    std::vector<std::u16string> lost;
    std::set_difference(sent.begin(), sent.end(), got.begin(), got.end(), std::back_inserter(lost));
    if (!lost.empty()) {
      return Fail("the entity " + U8(lost.front()) + " does not survive the hand-over in " +
                  (o.utf8 ? "UTF-8" : "CP932") + (o.utf8 ? "" : "; hand over in UTF-8 (--utf8)"));
    }
  }

  // A copy of the hand-over beside the new drawing, for whoever wants to see what went out.
  const std::u16string copy = StripExtension(out) + u".handover.txt";
  if (!WriteWhole(copy, handed.bytes)) return Fail("cannot write " + U8(copy));

  std::printf("Kelvo stand-in host: %s\n", U8(o.drawing).c_str());
  std::printf("  handed over:   %d entities (%s) in %s, %s (a copy: %s)\n", sel.EntN,
              KindList(CountKinds(sel)).c_str(), U8(temp).c_str(),
              o.utf8 ? "UTF-8 with mark" : "CP932", U8(copy).c_str());
  if (o.useRect) {
    std::printf("  outside the rectangle (kept as read): %d entities\n", outside);
  }
  if (Total(refused) > 0) {
    std::printf("  not handed over (geometry the writer refuses, kept as read): %s\n",
                KindList(refused).c_str());
  }
  std::printf("  waiting for Kelvo.exe to close its dialog...\n");
  std::fflush(stdout);

  if (!RunTool(tool, error)) return Fail(error);

  // Carrying out the result.
  Drawing next, result;
  Applied a;
  if (!ApplyResult(drawing, handed, temp, next, result, a, error)) {
    return Fail(error + "; the drawing is untouched");
  }

  const KindCounts sent = CountKinds(sel);
  const KindCounts back = CountKinds(result.model);
  switch (a.outcome) {
    case Outcome::Missing:
      std::printf("  result:        no JWC_TEMP.TXT left: nothing changes\n");
      break;
    case Outcome::Unchanged:
      std::printf("  result:        JWC_TEMP.TXT unchanged (cancelled): nothing changes\n");
      break;
    case Outcome::Quit:
      std::printf("  result:        \"hq\": nothing changes\n");
      break;
    case Outcome::Applied:
      std::printf("  result:        %s%d entities added; current layer group %d, layer %d\n",
                  a.deleted ? "\"hd\" removed the handed-over entities, " : "", a.added,
                  next.model.CurLGrp, next.model.CurLay);
      break;
  }

  // What changed: circles and arcs pair up in order, as the tool writes them back.
  const TJGdata& after = a.outcome == Outcome::Applied ? result.model : sel;
  int32_t circChanged = 0, arcChanged = 0;
  for (int32_t i = 0; i < std::min(sel.EntCircN, after.EntCircN); ++i) {
    const auto k = static_cast<std::size_t>(i);
    circChanged += sel.EntCirc[k].cr != after.EntCirc[k].cr;
  }
  for (int32_t i = 0; i < std::min(sel.EntArcN, after.EntArcN); ++i) {
    const auto k = static_cast<std::size_t>(i);
    arcChanged += sel.EntArc[k].cr != after.EntArc[k].cr;
  }
  if (a.outcome == Outcome::Applied) {
    std::printf("  written back:  %d entities (%s)\n", result.model.EntN, KindList(back).c_str());
    KindCounts missing{}, extra{};
    for (int32_t k = 1; k < kKinds; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      if (k == kEntBlk) continue;
      if (sent[kk] > back[kk]) missing[kk] = sent[kk] - back[kk];
      if (back[kk] > sent[kk]) extra[kk] = back[kk] - sent[kk];
    }
    std::printf("  did not come back: %d%s%s\n", Total(missing),
                Total(missing) ? ": " : "", Total(missing) ? KindList(missing).c_str() : "");
    if (Total(extra) > 0) std::printf("  more than handed over: %s\n", KindList(extra).c_str());
  }
  if (sent[kEntBlk] > 0) {
    std::printf("  blocks kept by the host (the tool never writes blocks back): %d\n",
                sent[kEntBlk]);
  }
  std::printf("  radius changed: %d of %d circles, %d of %d arcs and ellipses\n", circChanged,
              sel.EntCircN, arcChanged, sel.EntArcN);
  std::printf("  radius before: %s\n", Radii(sel).Text().c_str());
  std::printf("  radius after:  %s\n", Radii(after).Text().c_str());

  // The new drawing: always written, so the caller finds it whatever the outcome; then read
  // back, so that what the summary counts is what the file holds.
  if (!SaveDrawing(next, out)) return Fail("cannot write " + U8(out));
  Drawing written;
  if (!ReadDrawing(written, out)) return Fail("cannot read back " + U8(out));
  const std::vector<std::u16string> want = SortedRecords(next), have = SortedRecords(written);
  if (want != have) {
    return Fail("the new drawing " + U8(out) + " does not read back as written (" +
                std::to_string(have.size()) + " entities read, " + std::to_string(want.size()) +
                " written)");
  }
  if (Total(refused) > 0) {
    KindCounts kept{};
    for (int32_t i : refusedAt) {
      if (std::binary_search(have.begin(), have.end(), EntityRecord(drawing, i))) {
        ++kept[static_cast<std::size_t>(dm.EntNo[static_cast<std::size_t>(i)].yn)];
      }
    }
    std::printf("  kept as read:  %s (not handed over)\n", KindList(kept).c_str());
    if (kept != refused) {
      return Fail("the new drawing " + U8(out) + " lacks entities that were not handed over");
    }
  }
  std::printf("  new drawing:   %s (%d entities: %s; the input is untouched)\n", U8(out).c_str(),
              written.model.EntN, KindList(CountKinds(written.model)).c_str());

  const std::string caption =
      o.japanese ? "半径を変えた図形：円 " + std::to_string(circChanged) + "・円弧 " +
                       std::to_string(arcChanged) + "　半径 " + Radii(sel).Japanese() + " → " +
                       Radii(after).Japanese()
                 : "Kelvo on " + U8(BaseName(o.drawing)) + ": " + std::to_string(circChanged) +
                       " circles and " + std::to_string(arcChanged) + " arcs changed; radius " +
                       Radii(sel).Text() + " before, " + Radii(after).Text() + " after";
  PictureInput pic = Picture(drawing, handed, refusedAt, sel, next, result, a,
                             o.useRect ? &o.rect : nullptr, caption);
  pic.japaneseOnly = o.japanese;
  // The guide (docs/guide/使い方.html) shows its picture at most as wide as its text column,
  // 46em of 16 pixels.
  if (o.japanese) pic.shownWidth = 736;
  const std::string doc = SvgPicture(pic);
  if (!WriteWhole(svg, doc)) return Fail("cannot write " + U8(svg));
  std::string via;
  const std::u16string png = StripExtension(svg) + u".png";
  if (ConvertToPng(svg, png, via)) {
    std::printf("  picture:       %s and %s (%s)\n", U8(svg).c_str(), U8(png).c_str(), via.c_str());
  } else {
    std::printf("  picture:       %s\n", U8(svg).c_str());
  }
  return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring w(argv[i]);
    args.push_back(U8(std::u16string(w.begin(), w.end())));
  }
#else
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#endif
  IgnoreEscape();
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::u16string& into) {
      if (i + 1 >= args.size()) return false;
      into = U16(args[++i]);
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--utf8") {
      o.utf8 = true;
    } else if (a == "--ja") {
      o.japanese = true;
    } else if (a == "--tool" || a == "--out" || a == "--svg" || a == "--list") {
      std::u16string& into = a == "--tool"  ? o.tool
                             : a == "--out" ? o.out
                             : a == "--svg" ? o.svg
                                            : o.list;
      if (!value(into)) return Fail(a + " needs a value\n" + kUsage);
    } else if (a == "--rect") {
      if (i + 1 >= args.size() || !ParseRect(args[++i], o.rect)) {
        return Fail("--rect needs X1,Y1,X2,Y2 (four numbers)");
      }
      o.useRect = true;
    } else if (!a.empty() && a[0] == '-') {
      return Fail("unknown option " + a + "\n" + kUsage);
    } else if (o.drawing.empty()) {
      o.drawing = U16(a);
    } else {
      return Fail("one drawing only\n" + std::string(kUsage));
    }
  }
  if (!o.list.empty()) return List(o.list);
  if (o.drawing.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return Run(o);
}
