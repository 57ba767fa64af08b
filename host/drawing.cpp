#include "host/drawing.h"

#include <algorithm>
#include <cstddef>

#include "platform/files.h"
#include "util/MyFunc.h"

namespace host {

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

const char* KindName(int32_t yn) {
  switch (yn) {
    case kEntLine: return "line";
    case kEntCirc: return "circle";
    case kEntArc: return "arc";
    case kEntText: return "text";
    case kEntPnt: return "point";
    case kEntMark: return "mark";
    case kEntDim: return "dimension";
    case kEntBlk: return "block";
    case kEntSld2: return "solid2";
    case kEntSld3: return "solid3";
    case kEntSld4: return "solid4";
    case kEntSldC: return "solid-sc";
    case kEntSldE: return "solid-se";
    case kEntSldO: return "solid-so";
    case kEntSldG: return "solid-sg";
    default: return "unknown";
  }
}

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
void Push(TJGdata& t, int32_t yn, std::vector<T>& arr, int32_t& n, const T& rec) {
  GrowAppend(t.EntNo, t.EntN) = TJwwEntNo{yn, n};
  GrowAppend(arr, n) = rec;
}

template <class T>
const T& At(const std::vector<T>& a, int32_t i) {
  return a[static_cast<std::size_t>(i)];
}

}  // namespace

void CopyEntity(const TJGdata& f, const TJwwEntNo& e, TJGdata& t) {
  const int32_t i = e.no;
  switch (e.yn) {
    case kEntLine: Push(t, e.yn, t.EntLine, t.EntLineN, At(f.EntLine, i)); break;
    case kEntCirc: Push(t, e.yn, t.EntCirc, t.EntCircN, At(f.EntCirc, i)); break;
    case kEntArc: Push(t, e.yn, t.EntArc, t.EntArcN, At(f.EntArc, i)); break;
    case kEntText: Push(t, e.yn, t.EntText, t.EntTextN, At(f.EntText, i)); break;
    case kEntPnt: Push(t, e.yn, t.EntPnt, t.EntPntN, At(f.EntPnt, i)); break;
    case kEntMark: Push(t, e.yn, t.EntMark, t.EntMarkN, At(f.EntMark, i)); break;
    case kEntDim: Push(t, e.yn, t.EntDim, t.EntDimN, At(f.EntDim, i)); break;
    case kEntBlk: Push(t, e.yn, t.EntBlk, t.EntBlkN, At(f.EntBlk, i)); break;
    case kEntSld2: Push(t, e.yn, t.EntSld2, t.EntSld2N, At(f.EntSld2, i)); break;
    case kEntSld3: Push(t, e.yn, t.EntSld3, t.EntSld3N, At(f.EntSld3, i)); break;
    case kEntSld4: Push(t, e.yn, t.EntSld4, t.EntSld4N, At(f.EntSld4, i)); break;
    case kEntSldC: Push(t, e.yn, t.EntSldC, t.EntSldCN, At(f.EntSldC, i)); break;
    case kEntSldE: Push(t, e.yn, t.EntSldE, t.EntSldEN, At(f.EntSldE, i)); break;
    case kEntSldO: Push(t, e.yn, t.EntSldO, t.EntSldON, At(f.EntSldO, i)); break;
    case kEntSldG: Push(t, e.yn, t.EntSldG, t.EntSldGN, At(f.EntSldG, i)); break;
    default: break;
  }
}

namespace {

// The record the appender just stored, made a copy of the original, when the appender stored
// one of the same kind (A_Solid4 may store a three-point solid instead; that one stays).
template <class T>
void Overwrite(TJGdata& t, int32_t entBefore, int32_t yn, std::vector<T>& arr, int32_t n,
               const T& rec) {
  if (t.EntN == entBefore + 1 && t.EntNo[static_cast<std::size_t>(entBefore)].yn == yn) {
    arr[static_cast<std::size_t>(n) - 1] = rec;
  }
}

}  // namespace

bool AppendEntity(const TJGdata& f, const TJwwEntNo& e, TJGdata& t) {
  const int32_t before = t.EntN;
  const int32_t i = e.no;
  switch (e.yn) {
    case kEntLine: {
      const TJwwEntLine& r = At(f.EntLine, i);
      t.A_Line(r.att, r.x1, r.y1, r.x2, r.y2);
      Overwrite(t, before, e.yn, t.EntLine, t.EntLineN, r);
      break;
    }
    case kEntCirc: {
      const TJwwEntCircle& r = At(f.EntCirc, i);
      t.A_Circle(r.att, r.cx, r.cy, r.cr);
      Overwrite(t, before, e.yn, t.EntCirc, t.EntCircN, r);
      break;
    }
    case kEntArc: {
      const TJwwEntArc& r = At(f.EntArc, i);
      t.A_Arc(r.att, r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka);
      Overwrite(t, before, e.yn, t.EntArc, t.EntArcN, r);
      break;
    }
    case kEntText: {
      const TJwwEntText& r = At(f.EntText, i);
      t.A_Text(r.att, r.no, r.x1, r.y1, r.x2, r.y2, r.st);
      Overwrite(t, before, e.yn, t.EntText, t.EntTextN, r);
      break;
    }
    case kEntPnt: {
      const TJwwEntPnt& r = At(f.EntPnt, i);
      t.A_Ten(r.att, r.px, r.py);
      Overwrite(t, before, e.yn, t.EntPnt, t.EntPntN, r);
      break;
    }
    case kEntMark: {
      const TJwwEntMark& r = At(f.EntMark, i);
      t.A_Mark(r.att, r.px, r.py, r.bai, r.ang, r.cod);
      Overwrite(t, before, e.yn, t.EntMark, t.EntMarkN, r);
      break;
    }
    case kEntDim: {
      const TJwwEntDim& r = At(f.EntDim, i);
      t.A_Dim(r.att, r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2, r.txt.x1, r.txt.y1, r.txt.x2,
              r.txt.y2, r.txt.st);
      Overwrite(t, before, e.yn, t.EntDim, t.EntDimN, r);
      break;
    }
    case kEntBlk: CopyEntity(f, e, t); break;
    case kEntSld2: {
      const TJwwEntSld2& r = At(f.EntSld2, i);
      t.A_Solid2(r.att, r.x1, r.y1, r.x2, r.y2);
      Overwrite(t, before, e.yn, t.EntSld2, t.EntSld2N, r);
      break;
    }
    case kEntSld3: {
      const TJwwEntSld3& r = At(f.EntSld3, i);
      t.A_Solid3(r.att, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3);
      Overwrite(t, before, e.yn, t.EntSld3, t.EntSld3N, r);
      break;
    }
    case kEntSld4: {
      const TJwwEntSld4& r = At(f.EntSld4, i);
      t.A_Solid4(r.att, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4);
      Overwrite(t, before, e.yn, t.EntSld4, t.EntSld4N, r);
      break;
    }
    case kEntSldC: {
      const TJwwEntSldC& r = At(f.EntSldC, i);
      t.A_SolidC(r.att, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl);
      Overwrite(t, before, e.yn, t.EntSldC, t.EntSldCN, r);
      break;
    }
    case kEntSldE: {
      const TJwwEntSldC& r = At(f.EntSldE, i);
      t.A_SolidD(r.att, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl);
      Overwrite(t, before, e.yn, t.EntSldE, t.EntSldEN, r);
      break;
    }
    case kEntSldO: {
      const TJwwEntSldD& r = At(f.EntSldO, i);
      t.A_SolidO(r.att, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri);
      Overwrite(t, before, e.yn, t.EntSldO, t.EntSldON, r);
      break;
    }
    case kEntSldG: {
      const TJwwEntSldD& r = At(f.EntSldG, i);
      t.A_SolidG(r.att, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri);
      Overwrite(t, before, e.yn, t.EntSldG, t.EntSldGN, r);
      break;
    }
    default: break;
  }
  return t.EntN > before;
}

Point ReferencePoint(const TJGdata& d, const TJwwEntNo& e) {
  const int32_t i = e.no;
  auto mid = [](double a, double b) { return (a + b) / 2.0; };
  switch (e.yn) {
    case kEntLine: {
      const TJwwEntLine& r = At(d.EntLine, i);
      return {mid(r.x1, r.x2), mid(r.y1, r.y2)};
    }
    case kEntCirc: return {At(d.EntCirc, i).cx, At(d.EntCirc, i).cy};
    case kEntArc: return {At(d.EntArc, i).cx, At(d.EntArc, i).cy};
    case kEntText: return {At(d.EntText, i).x1, At(d.EntText, i).y1};
    case kEntPnt: return {At(d.EntPnt, i).px, At(d.EntPnt, i).py};
    case kEntMark: return {At(d.EntMark, i).px, At(d.EntMark, i).py};
    case kEntDim: {
      const TJwwEntLine& l = At(d.EntDim, i).lin;
      return {mid(l.x1, l.x2), mid(l.y1, l.y2)};
    }
    case kEntBlk: return {At(d.EntBlk, i).px, At(d.EntBlk, i).py};
    case kEntSld2: {
      const TJwwEntSld2& r = At(d.EntSld2, i);
      return {mid(r.x1, r.x2), mid(r.y1, r.y2)};
    }
    case kEntSld3: {
      const TJwwEntSld3& r = At(d.EntSld3, i);
      return {(r.x1 + r.x2 + r.x3) / 3.0, (r.y1 + r.y2 + r.y3) / 3.0};
    }
    case kEntSld4: {
      const TJwwEntSld4& r = At(d.EntSld4, i);
      return {(r.x1 + r.x2 + r.x3 + r.x4) / 4.0, (r.y1 + r.y2 + r.y3 + r.y4) / 4.0};
    }
    case kEntSldC: return {At(d.EntSldC, i).cx, At(d.EntSldC, i).cy};
    case kEntSldE: return {At(d.EntSldE, i).cx, At(d.EntSldE, i).cy};
    case kEntSldO: return {At(d.EntSldO, i).cx, At(d.EntSldO, i).cy};
    case kEntSldG: return {At(d.EntSldG, i).cx, At(d.EntSldG, i).cy};
    default: return {};
  }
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

void WriteBlock(TJGdata& d, const TJwwEntBlk& b) {
  d.S_LGrp(b.att.LGrp);
  d.S_Lay(b.att.Lay);
  d.S_Col(b.att.Col, 0);
  d.S_Ltp(b.att.Ltp, 0);
  d.S_Wid(b.att.Wid);
  d.S_Attr(b.att.Attr);
  std::u16string s = u"BL";
  Words(s, {b.px, b.py});
  s += NeedsQuote(b.nam) ? u" \"" : u" ";
  s += b.nam;
  d.SendMem(s);
}

}  // namespace

void WriteCommands(TJGdata& d, Layout layout) {
  d.StopJwwGaibu();
  d.S_Init();
  WriteSettings(d);
  WriteCurrent(d);
  WriteLayerNames(d);
  // The layer lines above moved the reader's state behind the writer's back: send every
  // attribute of the first entity again.
  d.S_Init();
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

std::u16string EntityRecord(const TJGdata& d, const TJwwEntNo& e) {
  TJGdata one;
  CopySettings(d, one);
  CopyEntity(d, e, one);
  const TJwwEntAttr* att = nullptr;
  switch (e.yn) {
    case kEntLine: att = &At(one.EntLine, 0).att; break;
    case kEntCirc: att = &At(one.EntCirc, 0).att; break;
    case kEntArc: att = &At(one.EntArc, 0).att; break;
    case kEntText: att = &At(one.EntText, 0).att; break;
    case kEntPnt: att = &At(one.EntPnt, 0).att; break;
    case kEntMark: att = &At(one.EntMark, 0).att; break;
    case kEntDim: att = &At(one.EntDim, 0).att; break;
    case kEntBlk: att = &At(one.EntBlk, 0).att; break;
    case kEntSld2: att = &At(one.EntSld2, 0).att; break;
    case kEntSld3: att = &At(one.EntSld3, 0).att; break;
    case kEntSld4: att = &At(one.EntSld4, 0).att; break;
    case kEntSldC: att = &At(one.EntSldC, 0).att; break;
    case kEntSldE: att = &At(one.EntSldE, 0).att; break;
    case kEntSldO: att = &At(one.EntSldO, 0).att; break;
    case kEntSldG: att = &At(one.EntSldG, 0).att; break;
    default: return u"";
  }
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
  std::u16string out;
  for (int32_t k = 0; k < one.t_MemN; ++k) {
    if (k > 0) out += u" ; ";
    out += one.t_Mem[static_cast<std::size_t>(k)];
  }
  return out;
}

bool ReadFile(TJGdata& d, const std::u16string& path) { return d.OpenTempFile(path); }

bool ReadBytes(const std::u16string& path, std::string& bytes) {
  std::string error;
  return platform::detail::ReadAllBytes(path, bytes, error);
}

}  // namespace host
