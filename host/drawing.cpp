#include "host/drawing.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "exchange/JwwEncoding.h"
#include "exchange/JwwEngines.h"
#include "exchange/JwwGeometry.h"
#include "exchange/JwwKinds.h"
#include "exchange/JwwSplit.h"
#include "platform/files.h"
#include "platform/seams.h"
#include "util/NumberText.h"

namespace host {

void IgnoreEscape() {
  platform::SetSeamForTests(&platform::Seams::escapeDown, [] { return false; });
}

std::string U8(std::u16string_view s) {
  std::string out;
  platform::detail::EncodeUtf8(s, out);
  return out;
}

std::u16string U16(std::string_view s) {
  std::u16string out;
  if (!platform::detail::DecodeUtf8(s.data(), s.size(), out)) {
    // Not UTF-8 (a path from an odd locale): keep the bytes as they are, one unit each.
    out.assign(s.begin(), s.end());
  }
  return out;
}

const char* KindName(int32_t yn) { return jww::KindName(yn); }

KindCounts CountKinds(const TJGdata& d) {
  KindCounts c{};
  for (int32_t i = 0; i < d.EntN; ++i) {
    const int32_t yn = d.EntNo[static_cast<std::size_t>(i)].yn;
    if (yn > 0 && yn < kKinds) ++c[static_cast<std::size_t>(yn)];
  }
  return c;
}

void CopySettings(const TJGdata& f, TJGdata& t) {
  t.Jikukaku = f.Jikukaku;
  t.ZumenFile = f.ZumenFile;
  t.LGrpScale = f.LGrpScale;
  t.ZumenXsize = f.ZumenXsize;
  t.ZumenYsize = f.ZumenYsize;
  t.Mojisyu = f.Mojisyu;
  t.RGB = f.RGB;
  t.Zusun = f.Zusun;
  t.AreaX1 = f.AreaX1;
  t.AreaY1 = f.AreaY1;
  t.AreaX2 = f.AreaX2;
  t.AreaY2 = f.AreaY2;
  t.CurLGrp = f.CurLGrp;
  t.CurLay = f.CurLay;
  t.CurCol = f.CurCol;
  t.CurLtp = f.CurLtp;
  t.CurWid = f.CurWid;
  t.CurMjs = f.CurMjs;
  t.CurMjsW = f.CurMjsW;
  t.CurMjsH = f.CurMjsH;
  t.CurMjsD = f.CurMjsD;
  t.CurMjsC = f.CurMjsC;
  t.CurFont = f.CurFont;
  t.IPoints = f.IPoints;
  t.IPointN = f.IPointN;
  t.WidF = f.WidF;
  t.LGrpStat = f.LGrpStat;
  t.LGrpName = f.LGrpName;
  t.LayStat = f.LayStat;
  t.LayName = f.LayName;
}

namespace {

template <class T>
const T& At(const std::vector<T>& a, int32_t i) {
  return a[static_cast<std::size_t>(i)];
}

}  // namespace

void CopyEntity(const TJGdata& f, const TJwwEntNo& e, TJGdata& t) {
  jww::WithKind(e.yn, [&](const auto& k) {
    const auto& rec = At(k.Array(f), e.no);
    GrowAppend(t.EntNo, t.EntN) = TJwwEntNo{e.yn, k.Count(t)};
    GrowAppend(k.Array(t), k.Count(t)) = rec;
  });
}

namespace {

// The record the appender just stored, made a copy of the original, when the appender stored
// one of the same kind (A_Solid4 may store a three-point solid instead; that one stays).
template <class T>
void Overwrite(TJGdata& t, int32_t entBefore, int32_t yn, const T& rec) {
  if (t.EntN != entBefore + 1 || t.EntNo[static_cast<std::size_t>(entBefore)].yn != yn) return;
  jww::WithKind(yn, [&](const auto& k) {
    if constexpr (std::is_same_v<typename std::decay_t<decltype(k)>::Type, T>)
      k.Array(t)[static_cast<std::size_t>(k.Count(t)) - 1] = rec;
  });
}

}  // namespace

namespace {

using jww::KindTag;

// ---- by kind: the appender that stores a copy of the record (blocks have none and are copied)

void Append(KindTag<kEntLine>, const TJwwEntLine& r, TJGdata& t) {
  t.A_Line(r.att, r.x1, r.y1, r.x2, r.y2);
}
void Append(KindTag<kEntCirc>, const TJwwEntCircle& r, TJGdata& t) {
  t.A_Circle(r.att, r.cx, r.cy, r.cr);
}
void Append(KindTag<kEntArc>, const TJwwEntArc& r, TJGdata& t) {
  // The appender stores a flat arc as a circular one, but the copy stored here is exact, and
  // the writer refuses that.
  if (jww::ArcUsable(r.cr, r.he)) t.A_Arc(r.att, r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka);
}
void Append(KindTag<kEntText>, const TJwwEntText& r, TJGdata& t) {
  t.A_Text(r.att, r.no, r.x1, r.y1, r.x2, r.y2, r.st);
}
void Append(KindTag<kEntPnt>, const TJwwEntPnt& r, TJGdata& t) { t.A_Ten(r.att, r.px, r.py); }
void Append(KindTag<kEntMark>, const TJwwEntMark& r, TJGdata& t) {
  t.A_Mark(r.att, r.px, r.py, r.bai, r.ang, r.cod);
}
void Append(KindTag<kEntDim>, const TJwwEntDim& r, TJGdata& t) {
  t.A_Dim(r.att, r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2, r.txt.x1, r.txt.y1, r.txt.x2, r.txt.y2,
          r.txt.st);
}
void Append(KindTag<kEntBlk>, const TJwwEntBlk& r, TJGdata& t) {
  GrowAppend(t.EntNo, t.EntN) = TJwwEntNo{kEntBlk, t.EntBlkN};
  GrowAppend(t.EntBlk, t.EntBlkN) = r;
}
void Append(KindTag<kEntSld2>, const TJwwEntSld2& r, TJGdata& t) {
  t.A_Solid2(r.att, r.x1, r.y1, r.x2, r.y2);
}
void Append(KindTag<kEntSld3>, const TJwwEntSld3& r, TJGdata& t) {
  t.A_Solid3(r.att, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3);
}
void Append(KindTag<kEntSld4>, const TJwwEntSld4& r, TJGdata& t) {
  t.A_Solid4(r.att, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4);
}
void Append(KindTag<kEntSldC>, const TJwwEntSldC& r, TJGdata& t) {
  t.A_SolidC(r.att, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl);
}
void Append(KindTag<kEntSldE>, const TJwwEntSldC& r, TJGdata& t) {
  t.A_SolidD(r.att, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl);
}
void Append(KindTag<kEntSldO>, const TJwwEntSldD& r, TJGdata& t) {
  t.A_SolidO(r.att, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri);
}
void Append(KindTag<kEntSldG>, const TJwwEntSldD& r, TJGdata& t) {
  t.A_SolidG(r.att, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri);
}

// ---- by kind: the point by which a rectangle selects the entity

double Mid(double a, double b) { return (a + b) / 2.0; }

Point Reference(KindTag<kEntLine>, const TJwwEntLine& r) {
  return {Mid(r.x1, r.x2), Mid(r.y1, r.y2)};
}
Point Reference(KindTag<kEntCirc>, const TJwwEntCircle& r) { return {r.cx, r.cy}; }
Point Reference(KindTag<kEntArc>, const TJwwEntArc& r) { return {r.cx, r.cy}; }
Point Reference(KindTag<kEntText>, const TJwwEntText& r) { return {r.x1, r.y1}; }
Point Reference(KindTag<kEntPnt>, const TJwwEntPnt& r) { return {r.px, r.py}; }
Point Reference(KindTag<kEntMark>, const TJwwEntMark& r) { return {r.px, r.py}; }
Point Reference(KindTag<kEntDim>, const TJwwEntDim& r) {
  return {Mid(r.lin.x1, r.lin.x2), Mid(r.lin.y1, r.lin.y2)};
}
Point Reference(KindTag<kEntBlk>, const TJwwEntBlk& r) { return {r.px, r.py}; }
Point Reference(KindTag<kEntSld2>, const TJwwEntSld2& r) {
  return {Mid(r.x1, r.x2), Mid(r.y1, r.y2)};
}
Point Reference(KindTag<kEntSld3>, const TJwwEntSld3& r) {
  return {(r.x1 + r.x2 + r.x3) / 3.0, (r.y1 + r.y2 + r.y3) / 3.0};
}
Point Reference(KindTag<kEntSld4>, const TJwwEntSld4& r) {
  return {(r.x1 + r.x2 + r.x3 + r.x4) / 4.0, (r.y1 + r.y2 + r.y3 + r.y4) / 4.0};
}
Point Reference(KindTag<kEntSldC>, const TJwwEntSldC& r) { return {r.cx, r.cy}; }
Point Reference(KindTag<kEntSldE>, const TJwwEntSldC& r) { return {r.cx, r.cy}; }
Point Reference(KindTag<kEntSldO>, const TJwwEntSldD& r) { return {r.cx, r.cy}; }
Point Reference(KindTag<kEntSldG>, const TJwwEntSldD& r) { return {r.cx, r.cy}; }

// ---- by kind: the record made one that the writer refuses (points, marks and blocks it
// never refuses)

void Refuse(KindTag<kEntLine>, TJwwEntLine& r) {
  r.x2 = r.x1;
  r.y2 = r.y1;
}
void Refuse(KindTag<kEntCirc>, TJwwEntCircle& r) { r.cr = 0.0; }
void Refuse(KindTag<kEntArc>, TJwwEntArc& r) { r.cr = 0.0; }
void Refuse(KindTag<kEntText>, TJwwEntText& r) { r.st.clear(); }
void Refuse(KindTag<kEntPnt>, TJwwEntPnt&) {}
void Refuse(KindTag<kEntMark>, TJwwEntMark&) {}
void Refuse(KindTag<kEntDim>, TJwwEntDim& r) {
  r.lin.x2 = r.lin.x1;
  r.lin.y2 = r.lin.y1;
}
void Refuse(KindTag<kEntBlk>, TJwwEntBlk&) {}
void Refuse(KindTag<kEntSld2>, TJwwEntSld2& r) {
  r.x2 = r.x1;
  r.y2 = r.y1;
}
void Refuse(KindTag<kEntSld3>, TJwwEntSld3& r) {
  r.x2 = r.x3 = r.x1;
  r.y2 = r.y3 = r.y1;
}
void Refuse(KindTag<kEntSld4>, TJwwEntSld4& r) {
  r.x2 = r.x3 = r.x4 = r.x1;
  r.y2 = r.y3 = r.y4 = r.y1;
}
void Refuse(KindTag<kEntSldC>, TJwwEntSldC& r) { r.cr = 0.0; }
void Refuse(KindTag<kEntSldE>, TJwwEntSldC& r) { r.cr = 0.0; }
void Refuse(KindTag<kEntSldO>, TJwwEntSldD& r) { r.cr = 0.0; }
void Refuse(KindTag<kEntSldG>, TJwwEntSldD& r) { r.cr = 0.0; }

template <class K>
using TagOf = KindTag<std::decay_t<K>::kCode>;

}  // namespace

bool AppendEntity(const TJGdata& f, const TJwwEntNo& e, TJGdata& t) {
  const int32_t before = t.EntN;
  jww::WithKind(e.yn, [&](const auto& k) {
    const auto& r = At(k.Array(f), e.no);
    Append(TagOf<decltype(k)>{}, r, t);
    Overwrite(t, before, e.yn, r);
  });
  return t.EntN > before;
}

Point ReferencePoint(const TJGdata& d, const TJwwEntNo& e) {
  Point p{};
  jww::WithKind(e.yn,
                [&](const auto& k) { p = Reference(TagOf<decltype(k)>{}, At(k.Array(d), e.no)); });
  return p;
}

namespace {

std::u16string Hex(int32_t v) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string s;
  auto u = static_cast<uint32_t>(v);
  do {
    s.insert(s.begin(), digits[u & 15u]);
    u >>= 4;
  } while (u != 0);
  return s;
}

void Words(std::u16string& line, std::initializer_list<double> values) {
  for (double v : values) {
    line += u' ';
    AppendFloatText(line, v);
  }
}

// A word that the reader would split or cut goes after a double quote, which ends splitting.
bool NeedsQuote(std::u16string_view s) {
  for (char16_t c : s) {
    if (c == u' ' || c == u'\t' || c == u'"' || c == u'=') return true;
  }
  return false;
}

void WriteSettings(TJGdata& d) {
  if (!d.ZumenFile.empty()) d.SendMem(u"file=" + d.ZumenFile);
  std::u16string s = u"hk";
  Words(s, {d.Jikukaku});
  d.SendMem(s);
  s = u"hs";
  for (double v : d.LGrpScale) Words(s, {v});
  d.SendMem(s);
  s = u"hzs";
  Words(s, {d.ZumenXsize, d.ZumenYsize});
  d.SendMem(s);
  const char16_t* keys[] = {u"hcw", u"hch", u"hcd", u"hcc"};
  for (int k = 0; k < 4; ++k) {
    s = keys[k];
    for (std::size_t m = 1; m <= 10; ++m) {
      const TJwwMojisyu& st = d.Mojisyu[m];
      s += u' ';
      if (k == 3) {
        AppendIntText(s, st.mc);
      } else {
        AppendFloatText(s, k == 0 ? st.mw : k == 1 ? st.mh : st.md);
      }
    }
    d.SendMem(s);
  }
  d.S_Area();
  std::size_t last = 0;
  for (std::size_t k = 1; k < d.RGB.size(); ++k) {
    if (d.RGB[k] != 0) last = k;
  }
  if (last > 0) {
    s = u"hrgb";
    for (std::size_t k = 1; k <= std::max<std::size_t>(last, 8); ++k) {
      s += u' ';
      AppendIntText(s, d.RGB[k]);
    }
    d.SendMem(s);
  }
  static const char16_t* markers[] = {u"", u"-", u"ln", u"ci", u"ch"};
  for (std::size_t k = 1; k < d.IPoints.size() && k <= 99; ++k) {
    const TJwwIndPoint& p = d.IPoints[k];
    if (!p.flg) continue;
    s = u"hp";
    AppendIntText(s, static_cast<int32_t>(k));
    if (p.sta >= 1 && p.sta <= 4) s += markers[p.sta];
    Words(s, {p.x, p.y});
    d.SendMem(s);
  }
}

// The host's current attributes come first: the reader takes the first value of each kind
// as the current one.
void WriteCurrent(TJGdata& d) {
  d.S_LGrp(d.CurLGrp);
  d.S_Lay(d.CurLay);
  d.S_Col(d.CurCol, 0);
  d.S_Ltp(d.CurLtp, 0);
  d.S_Wid(d.CurWid);
  d.S_Mjs(d.CurMjs, d.CurMjsW, d.CurMjsH, d.CurMjsD, d.CurMjsC, 0);
  if (!d.CurFont.empty()) d.S_Font(d.CurFont);
}

void WriteLayerNames(TJGdata& d) {
  for (int32_t g = 0; g < 16; ++g) {
    const auto gi = static_cast<std::size_t>(g);
    bool any = (gi < d.LGrpStat.size() && d.LGrpStat[gi] != 0) ||
               (gi < d.LGrpName.size() && !d.LGrpName[gi].empty());
    for (std::size_t l = 0; l < 16 && !any; ++l) {
      const std::size_t k = gi * 16 + l;
      any = (k < d.LayStat.size() && d.LayStat[k] != 0) ||
            (k < d.LayName.size() && !d.LayName[k].empty());
    }
    if (!any) continue;
    std::u16string s = u"lg" + Hex(g) + u' ';
    AppendIntText(s, gi < d.LGrpStat.size() ? d.LGrpStat[gi] : 0);
    d.SendMem(s);
    if (gi < d.LGrpName.size() && !d.LGrpName[gi].empty()) d.SendMem(u"lgn" + d.LGrpName[gi]);
    for (int32_t l = 0; l < 16; ++l) {
      const std::size_t k = gi * 16 + static_cast<std::size_t>(l);
      const int32_t stat = k < d.LayStat.size() ? d.LayStat[k] : 0;
      const bool named = k < d.LayName.size() && !d.LayName[k].empty();
      if (stat == 0 && !named) continue;
      s = u"ly" + Hex(l) + u' ';
      AppendIntText(s, stat);
      d.SendMem(s);
      if (named) d.SendMem(u"lyn" + d.LayName[k]);
    }
  }
}

// The writer has no command for blocks: their attributes are sent here.
void BlockAttributes(TJGdata& d, const TJwwEntAttr& att) {
  d.S_LGrp(att.LGrp);
  d.S_Lay(att.Lay);
  d.S_Col(att.Col, 0);
  d.S_Ltp(att.Ltp, 0);
  d.S_Wid(att.Wid);
}

void WriteBlock(TJGdata& d, const TJwwEntBlk& b) {
  BlockAttributes(d, b.att);
  d.S_Attr(b.att.Attr);
  std::u16string s = u"BL";
  Words(s, {b.px, b.py});
  s += NeedsQuote(b.nam) ? u" \"" : u" ";
  s += b.nam;
  d.SendMem(s);
}

// Settings, current attributes and layer names; then every attribute of the first entity is
// sent again, as the layer lines moved the reader's state behind the writer's back.
void WriteHead(TJGdata& d) {
  d.StopJwwGaibu();
  d.S_Init();
  WriteSettings(d);
  WriteCurrent(d);
  WriteLayerNames(d);
  d.S_Init();
}

}  // namespace

void WriteCommands(TJGdata& d, Layout layout) {
  WriteHead(d);
  if (layout == Layout::Drawing) {
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  } else {
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  }
  bool blocks = false;
  for (int32_t i = 0; i < d.EntN; ++i) {
    const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(i)];
    if (e.yn != kEntBlk) continue;
    WriteBlock(d, At(d.EntBlk, e.no));
    blocks = true;
  }
  if (blocks) {
    d.S_LGrp(d.CurLGrp);
    d.S_Lay(d.CurLay);
  }
}

bool SaveFile(TJGdata& d, const std::u16string& path, bool utf8, Layout layout) {
  WriteCommands(d, layout);
  d.MojiCode = utf8;
  return d.SaveTempFile(path) && platform::FileExists(path);
}

namespace {

// The attributes of the record at index i of kind yn; nullptr for an unknown kind.
TJwwEntAttr* AttOf(TJGdata& d, int32_t yn, int32_t i) {
  TJwwEntAttr* att = nullptr;
  jww::WithKind(yn, [&](const auto& k) { att = &k.Array(d)[static_cast<std::size_t>(i)].att; });
  return att;
}

std::u16string JoinCommands(const TJGdata& one) {
  std::u16string out;
  for (int32_t k = 0; k < one.t_MemN; ++k) {
    if (k > 0) out += u" ; ";
    out += std::u16string_view(one.t_Mem[static_cast<std::size_t>(k)]);
  }
  return out;
}

}  // namespace

std::u16string EntityRecord(const TJGdata& d, const TJwwEntNo& e) {
  TJGdata one;
  CopySettings(d, one);
  CopyEntity(d, e, one);
  const TJwwEntAttr* att = AttOf(one, e.yn, 0);
  if (att == nullptr) return u"";
  // Its own layer is the current one, so nothing follows the entity's lines.
  one.Zusun = false;
  one.CurLGrp = att->LGrp;
  one.CurLay = att->Lay;
  one.StopJwwGaibu();
  one.S_Init();
  if (e.yn == kEntBlk) {
    WriteBlock(one, At(one.EntBlk, 0));
  } else {
    one.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  }
  return JoinCommands(one);
}

// ---- the drawing as read

namespace {

// What a line that made no entity is to the entity that comes next, by its first word w (as
// the reader splits it, in UTF-8) and its word count n.
enum class ForNext {
  Nothing,  // it holds for every entity after it, or means nothing
  Bits,     // attribute bits ("z1" … "z5") or the indicated point ("hhp…"): its own
  Start,    // "msg", the start of a dimension: its own
  DimLine,  // four numbers after "msg", the dimension's line: its own; it ends the bits before
  Ends,     // "pl" or "#": ends a dimension begun before
};

ForNext Classify(std::string_view w, std::size_t n) {
  if (w.size() == 2 && w[0] == 'z' && w[1] >= '1' && w[1] <= '5') return ForNext::Bits;
  if (w.starts_with("hhp") && w.find("file=") == std::string_view::npos) return ForNext::Bits;
  if (w == "msg") return ForNext::Start;
  if (jww::IsNumberWord(w)) return n == 4 ? ForNext::DimLine : ForNext::Nothing;
  if (w == "pl" || w == "#") return ForNext::Ends;
  return ForNext::Nothing;
}

}  // namespace

void ParseDrawing(Drawing& d, std::u16string_view text) {
  jww::LineWords words;
  std::string bytes;
  // The own lines of the entity to come, each with what it is.
  std::vector<std::pair<ForNext, std::u16string>> pending;
  const auto drop = [&](ForNext a, ForNext b) {
    std::erase_if(pending, [&](const auto& p) { return p.first == a || p.first == b; });
  };
  platform::ForEachLine(text, [&](std::u16string_view line) {
    const int32_t before = d.model.EntN;
    d.model.ParseTempText(line);
    if (d.model.EntN != before) {
      for (auto& p : pending) d.lines.push_back(std::move(p.second));
      pending.clear();
      d.lines.emplace_back(line);
      d.first.push_back(d.lines.size());
      return;
    }
    bytes.clear();
    platform::detail::EncodeUtf8(line, bytes);
    const std::size_t n = words.Split(bytes);
    switch (const ForNext what = Classify(words.Word(0), n)) {
      case ForNext::Nothing: break;
      case ForNext::Bits:
      case ForNext::Start: pending.emplace_back(what, line); break;
      case ForNext::DimLine:
        // The reader gives the bits before a dimension's line to no entity.
        drop(ForNext::Bits, ForNext::Bits);
        pending.emplace_back(what, line);
        break;
      case ForNext::Ends: drop(ForNext::Start, ForNext::DimLine); break;
    }
  });
}

bool ReadDrawing(Drawing& d, const std::u16string& path) {
  if (!platform::FileExists(path)) return false;
  std::u16string text;
  const platform::ReadResult r = platform::ReadTextFile(path, text);
  if (!r.ok) return false;
  d.model.MojiCode = jww::MojiCodeOf(r.encoding);
  ParseDrawing(d, text);
  return true;
}

void Keep(const Drawing& from, int32_t pos, Drawing& to) {
  CopyEntity(from.model, from.model.EntNo[static_cast<std::size_t>(pos)], to.model);
  for (const std::u16string& l : from.Own(pos)) to.lines.push_back(l);
  to.first.push_back(to.lines.size());
}

namespace {

void ClearEntities(TJGdata& w) {
  w.EntN = 0;
  jww::ForEachKind([&](const auto& k) { k.Count(w) = 0; });
}

// The only record of w, of kind yn, made one that the writer refuses, without attribute bits:
// the writer then sends the attribute lines it needs and nothing else.
void MakeRefused(TJGdata& w, int32_t yn) {
  jww::WithKind(yn, [&](const auto& k) {
    auto& r = k.Array(w)[0];
    r.att.Attr = 0;
    Refuse(TagOf<decltype(k)>{}, r);
  });
}

// The lines made so far: what the writer w holds goes to `lines`, and w starts an empty
// buffer with its attribute state kept, so that its buffer stays a few lines long (the walk
// reserves room in it for every entity it is given, at each call).
struct Out {
  TJGdata& w;
  std::vector<std::u16string>& lines;
  // The last `leaveOut` lines of w are not kept.
  void Flush(int32_t leaveOut = 0) {
    for (int32_t k = 0; k < w.t_MemN - leaveOut; ++k) {
      lines.emplace_back(std::u16string_view(w.t_Mem[static_cast<std::size_t>(k)]));
    }
    TJGdataEngines::Emitter(w).TakeBack(0);
  }
  void Own(const Drawing& d, int32_t pos) {
    Flush();
    for (const std::u16string& l : d.Own(pos)) lines.push_back(l);
  }
};

// The attribute lines entity e of `from` needs after what the writer out.w wrote last, flushed
// to out: exactly those the writer sends before its geometry, from the writer itself, given a
// copy of the entity that it refuses (a point, which it never refuses, has its line left out).
void WriteAttributes(Out& out, const TJGdata& from, const TJwwEntNo& e) {
  TJGdata& w = out.w;
  ClearEntities(w);
  CopyEntity(from, e, w);
  TJwwEntAttr* att = AttOf(w, e.yn, 0);
  if (att == nullptr) return;
  int32_t leaveOut = 0;
  if (e.yn == kEntBlk) {
    BlockAttributes(w, *att);
  } else {
    MakeRefused(w, e.yn);
    // The walk ends with the current layer group and layer: the entity's own, so it adds none.
    const int32_t lgrp = w.CurLGrp, lay = w.CurLay;
    w.CurLGrp = att->LGrp;
    w.CurLay = att->Lay;
    const int32_t before = w.t_MemN;
    w.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    if ((e.yn == kEntPnt || e.yn == kEntMark) && w.t_MemN > before) leaveOut = 1;
    w.CurLGrp = lgrp;
    w.CurLay = lay;
  }
  ClearEntities(w);
  out.Flush(leaveOut);
}

}  // namespace

void WriteDrawing(const Drawing& d, std::vector<std::u16string>& lines) {
  const TJGdata& m = d.model;
  TJGdata w;
  Out out{w, lines};
  CopySettings(m, w);
  WriteHead(w);
  // "bz" once, where the writer's walk puts it; the walks below are one entity each.
  if (w.Zusun) w.SendMem(u"bz");
  w.Zusun = false;
  out.Flush();
  // As the writer keeps a drawing: polyline runs after the other entities, a run at a time in
  // the order of their numbers; blocks last.
  struct Held {
    int32_t crv, pos;
  };
  std::vector<Held> runs;
  std::vector<int32_t> blocks;
  for (int32_t i = 0; i < m.EntN; ++i) {
    const TJwwEntNo& e = m.EntNo[static_cast<std::size_t>(i)];
    if (e.yn == kEntBlk) {
      blocks.push_back(i);
      continue;
    }
    if (e.yn == kEntLine && At(m.EntLine, e.no).CrvNo > 0) {
      runs.push_back({At(m.EntLine, e.no).CrvNo, i});
      continue;
    }
    WriteAttributes(out, m, e);
    out.Own(d, i);
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Held& a, const Held& b) { return a.crv < b.crv; });
  for (std::size_t k = 0; k < runs.size(); ++k) {
    WriteAttributes(out, m, m.EntNo[static_cast<std::size_t>(runs[k].pos)]);
    if (k == 0 || runs[k - 1].crv != runs[k].crv) w.S_PLineStart();
    out.Own(d, runs[k].pos);
    if (k + 1 == runs.size() || runs[k + 1].crv != runs[k].crv) w.S_PLineEnd();
  }
  w.S_LGrp(m.CurLGrp);
  w.S_Lay(m.CurLay);
  for (int32_t i : blocks) {
    WriteAttributes(out, m, m.EntNo[static_cast<std::size_t>(i)]);
    out.Own(d, i);
  }
  if (!blocks.empty()) {
    w.S_LGrp(m.CurLGrp);
    w.S_Lay(m.CurLay);
  }
  out.Flush();
}

bool SaveDrawing(const Drawing& d, const std::u16string& path) {
  std::vector<std::u16string> lines;
  WriteDrawing(d, lines);
  return platform::WriteTextFile(path, lines.data(), lines.size(), platform::Encoding::Utf8) &&
         platform::FileExists(path);
}

std::u16string EntityRecord(const Drawing& d, int32_t pos) {
  TJGdata one;
  std::vector<std::u16string> lines;
  Out out{one, lines};
  CopySettings(d.model, one);
  one.Zusun = false;
  one.StopJwwGaibu();
  one.S_Init();
  WriteAttributes(out, d.model, d.model.EntNo[static_cast<std::size_t>(pos)]);
  out.Own(d, pos);
  std::u16string record;
  for (const std::u16string& l : lines) {
    if (!record.empty()) record += u" ; ";
    record += l;
  }
  return record;
}

bool ReadFile(TJGdata& d, const std::u16string& path) { return d.OpenTempFile(path); }

bool ReadBytes(const std::u16string& path, std::string& bytes) {
  std::string error;
  return platform::detail::ReadAllBytes(path, bytes, error);
}

}  // namespace host
