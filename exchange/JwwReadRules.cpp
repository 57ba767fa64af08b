// Reading JWC_TEMP.TXT: the reader's entry points, the room for a large text, and the rule of
// every row of the table of the format (JwwFormat.cpp), which the tape of the text
// (JwwTape.h) names for each of its records.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "exchange/JwwEmitter.h"
#include "exchange/JwwEncoding.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwGeometry.h"
#include "exchange/JwwKinds.h"
#include "exchange/JwwTape.h"
#include "exchange/JwwReadRules.h"
#include "exchange/JwwFormat.h"
#include "platform/files.h"
#include "platform/parallel.h"
#include "platform/tuning.h"
#include "util/MyFunc.h"

namespace {

using View = std::u16string_view;
using BView = std::string_view;

// RGB has slots 1..356; further "hrgb" values have nowhere to go.
constexpr std::size_t kRgbSlots = 356;
// Solid corners read from the file are one corner when they differ by at most 1e-12 in x and
// in y, a finer test than the writer's: below the next double after 1e-12.
const double kSameCorner = std::nextafter(1e-12, 1.0);

View Tail(View s, std::size_t pos) { return pos < s.size() ? s.substr(pos) : View(); }
BView Tail(BView s, std::size_t pos) { return pos < s.size() ? s.substr(pos) : BView(); }

// The one hexadecimal digit at pos (a layer group or layer number); 0 when there is none.
int32_t HexAt(BView s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const char c = s[pos];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// The text cc value at pos: 0..8; a 9, any other character or none gives 0.
int32_t CcDigitAt(BView s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const char c = s[pos];
  return (c >= '0' && c <= '8') ? c - '0' : 0;
}

// Index into LayStat / LayName, or -1 when the layer group or layer lies outside 0..15 (the
// reader only stores 0..15, but the appenders may set other values).
int32_t LayerIndex(int32_t lgrp, int32_t lay, std::size_t size) {
  if (lgrp < 0 || lgrp > 15 || lay < 0 || lay > 15) return -1;
  const int32_t k = lgrp * 16 + lay;
  return static_cast<std::size_t>(k) < size ? k : -1;
}

// Counters that a hostile file could push past the integer range stop at its end instead.
void Increment(int32_t& v) {
  if (v < INT32_MAX) ++v;
}

using Corner = jww::Point;

bool Same(Corner a, Corner b) { return jww::Coincide(a, b, kSameCorner); }

// The first record of an attribute also sets the host's current value; every one sets the
// state that the entities after it take.
void TakeAttribute(int32_t v, int32_t& current, bool& first, int32_t& state) {
  if (first) {
    current = v;
    first = false;
  }
  state = v;
}

}  // namespace

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  emitter_->Drop();
  if (!FileFound(fn)) return false;
  // The whole file is checked before the first line is parsed, so a file that turns out to be
  // undecodable halfway leaves the model untouched. Lines and words are split on its bytes and
  // only texts are decoded; the bytes are freed before anything is written.
  platform::TextBytes storage;
  std::string_view text;
  platform::ByteForm form = platform::ByteForm::Utf8;
  const platform::ReadResult r = platform::ReadTextBytes(fn, storage, text, form);
  if (!r.ok) return false;
  MojiCode = jww::MojiCodeOf(r.encoding);
  jww::Reading(*this).ParseTempBytes(text, form);
  return true;
}

void TJGdata::ParseTempText(std::u16string_view text) {
  std::string bytes;
  platform::detail::EncodeUtf8(text, bytes);
  jww::Reading(*this).ParseTempBytes(bytes, platform::ByteForm::Utf8);
}

namespace jww {

namespace {

// Lines that could be entities of each kind, by their first word (the kinds of the rows of its
// keyword; a number: a line), and those that could be any entity.
struct FirstWords {
  std::array<std::size_t, kEntKinds + 1> kind{};  // by kind code
  std::size_t any = 0;
  FirstWords& operator+=(const FirstWords& o) {
    for (std::size_t k = 0; k < kind.size(); ++k) kind[k] += o.kind[k];
    any += o.any;
    return *this;
  }
  std::size_t Of(int32_t code) const { return kind[static_cast<std::size_t>(code)]; }
};

// Counts the lines of text, which begins at a line's start; lines are counted by their LF
// alone (an estimate is all that is needed).
FirstWords CountFirstWords(BView text) {
  FirstWords c;
  const char* p = text.data();
  const std::size_t n = text.size();
  const auto ends = [](char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; };
  std::size_t start = 0;
  while (start < n) {
    std::size_t i = start;
    while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
    const char a = i < n ? p[i] : '\0';
    if ((a >= '0' && a <= '9') || a == '-' || a == '.' || a == '+') {
      ++c.kind[kEntLine];
      ++c.any;
    } else if (i + 2 <= n && (i + 2 == n || ends(p[i + 2]))) {
      const unsigned kinds = KindsOfKeyword(BView(p + i, 2));
      c.any += kinds != 0;
      for (unsigned k = kinds; k != 0; k &= k - 1u)
        ++c.kind[static_cast<std::size_t>(std::countr_zero(k))];
    }
    const void* lf = i < n ? std::memchr(p + i, '\n', n - i) : nullptr;
    if (lf == nullptr) break;
    start = static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1;
  }
  return c;
}

// The same, a large text in parts side by side, each part from the line after a LF.
FirstWords CountFirstWords(BView text, unsigned parts) {
  const std::vector<std::size_t> from = platform::SplitAtLf(text, parts);
  std::vector<FirstWords> counts(from.size() - 1);
  platform::SideBySide(counts.size(), [&](std::size_t k) {
    counts[k] = CountFirstWords(text.substr(from[k], from[k + 1] - from[k]));
  });
  FirstWords all;
  for (const FirstWords& c : counts) all += c;
  return all;
}

}  // namespace

Reading::Reading(TJGdata& model) : d(model), tape(*model.reader_) {}

void Reading::ReserveForText(std::string_view text) {
  // How many lines could be entities of each kind, by their first word: enough to give every
  // array its room at once instead of moving it to one twice the size, with both
  // held, a dozen times over. Room that is never written costs no memory, and the arrays'
  // lengths follow their blocks of 1000 as ever. A small text too: its arrays would otherwise
  // be moved at 1001, 2001 and 4001 records, and counting its lines costs less than that.
  const unsigned parts = text.size() >= platform::tuning::kPartsFrom
                             ? platform::tuning::Parts(platform::UsableCpus())
                             : 1;
  const FirstWords c = CountFirstWords(text, parts);
  const auto room = [](auto& a, int32_t count, std::size_t more) {
    // The length the growth rule gives that many records: whole blocks of 1000.
    const std::size_t total = static_cast<std::size_t>(std::max(count, 0)) + more;
    const std::size_t want = (total + 999) / 1000 * 1000;
    if (a.capacity() < want) a.reserve(want);
  };
  room(d.EntNo, d.EntN, c.any);
  ForEachKind([&](const auto& k) { room(k.Array(d), k.Count(d), c.Of(k.kCode)); });
}

void Reading::ParseTempBytes(std::string_view text, platform::ByteForm form) {
  ReserveForText(text);
  // The engine makes the tape (ahead on other threads when the text is large); each record is
  // taken here by the rule of its row.
  tape.Begin(text, form);
  try {
    while (tape.Next()) tape.Row().rule(*this);
  } catch (...) {
    tape.End();
    throw;
  }
  tape.End();
}

double Reading::WordNum(std::size_t k) const { return tape.Num(k); }
int32_t Reading::WordInt(std::size_t k) const { return tape.Int(k); }
void Reading::WordText(std::size_t k, std::u16string& out) const { tape.Text(k, out); }
std::string_view Reading::Word(std::size_t k) const { return tape.Word(k); }

void Reading::Rest(std::size_t from, std::u16string& out) const {
  out.clear();
  platform::DecodeBytes(tape.Form(), Tail(Word(0), from), out);
}

// ---- settings

void Reading::FileName(Reading& r) {
  std::u16string w0;
  r.WordText(0, w0);
  r.d.ZumenFile.assign(Tail(View(w0), 5));
}

void Reading::AxisAngle(Reading& r) { r.d.Jikukaku = r.WordNum(1); }

void Reading::Scales(Reading& r) {
  for (std::size_t g = 0; g < 16; ++g) r.d.LGrpScale[g] = r.WordNum(g + 1);
}

void Reading::Paper(Reading& r) {
  r.d.ZumenXsize = r.WordNum(1);
  r.d.ZumenYsize = r.WordNum(2);
}

void Reading::StyleWidths(Reading& r) {
  for (std::size_t s = 1; s <= 10; ++s) r.d.Mojisyu[s].mw = r.WordNum(s);
}

void Reading::StyleHeights(Reading& r) {
  for (std::size_t s = 1; s <= 10; ++s) r.d.Mojisyu[s].mh = r.WordNum(s);
}

void Reading::StyleSpacings(Reading& r) {
  for (std::size_t s = 1; s <= 10; ++s) r.d.Mojisyu[s].md = r.WordNum(s);
}

void Reading::StyleColours(Reading& r) {
  for (std::size_t s = 1; s <= 10; ++s) r.d.Mojisyu[s].mc = r.WordInt(s);
}

void Reading::Zusun(Reading& r) { r.d.Zusun = true; }

void Reading::Area(Reading& r) {
  r.d.AreaX1 = r.WordNum(1);
  r.d.AreaY1 = r.WordNum(2);
  r.d.AreaX2 = r.WordNum(3);
  r.d.AreaY2 = r.WordNum(4);
}

void Reading::Rgb(Reading& r) {
  const std::size_t n = r.tape.Count();
  for (std::size_t k = 1; k < n && k <= kRgbSlots; ++k) r.d.RGB[k] = r.WordInt(k);
}

// ---- layer names

void Reading::LayerGroupName(Reading& r) { r.ReadLayerName(true); }
void Reading::LayerName(Reading& r) { r.ReadLayerName(false); }

void Reading::ReadLayerName(bool group) {
  // "lgn" names the current layer group, "lyn" the current layer of it.
  int32_t k = -1;
  std::u16string* dst = nullptr;
  if (group) {
    if (d.w_LGrp >= 0 && static_cast<std::size_t>(d.w_LGrp) < d.LGrpName.size()) k = d.w_LGrp;
    if (k >= 0) dst = &d.LGrpName[static_cast<std::size_t>(k)];
  } else {
    k = LayerIndex(d.w_LGrp, d.w_Lay, d.LayName.size());
    if (k >= 0) dst = &d.LayName[static_cast<std::size_t>(k)];
  }
  if (dst == nullptr) return;
  // The words are joined again with one blank each, a trailing empty word giving a trailing
  // blank.
  Rest(3, *dst);
  for (std::size_t i = 1; i < tape.Count(); ++i) {
    dst->push_back(u' ');
    platform::DecodeBytes(tape.Form(), Word(i), *dst);
  }
}

// ---- attributes; all but "z1" … "z5" end an open polyline run

void Reading::LayerGroup(Reading& r) {
  TJGdata& d = r.d;
  const int32_t v = HexAt(r.Word(0), 2);
  TakeAttribute(v, d.CurLGrp, d.w_FlgLGrp, d.w_LGrp);
  if (r.tape.Count() >= 2 && static_cast<std::size_t>(v) < d.LGrpStat.size())
    d.LGrpStat[static_cast<std::size_t>(v)] = r.WordInt(1);
  d.w_CrvFl = false;
}

void Reading::Layer(Reading& r) {
  TJGdata& d = r.d;
  const int32_t v = HexAt(r.Word(0), 2);
  TakeAttribute(v, d.CurLay, d.w_FlgLay, d.w_Lay);
  if (r.tape.Count() >= 2) {
    const int32_t k = LayerIndex(d.w_LGrp, v, d.LayStat.size());
    if (k >= 0) d.LayStat[static_cast<std::size_t>(k)] = r.WordInt(1);
  }
  d.w_CrvFl = false;
}

void Reading::Colour(Reading& r) {
  TJGdata& d = r.d;
  const int32_t v = AsciiToInt(Tail(r.Word(0), 2));
  TakeAttribute(v, d.CurCol, d.w_FlgCol, d.w_Col);
  if (v == 10 && r.tape.Count() >= 2) d.w_SlCol = r.WordInt(1);
  d.w_CrvFl = false;
}

void Reading::LineType(Reading& r) {
  TJGdata& d = r.d;
  const int32_t v = AsciiToInt(Tail(r.Word(0), 2));
  TakeAttribute(v, d.CurLtp, d.w_FlgLtp, d.w_Ltp);
  d.w_CrvFl = false;
}

void Reading::Width(Reading& r) {
  TJGdata& d = r.d;
  const int32_t v = AsciiToInt(Tail(r.Word(0), 2));
  TakeAttribute(v, d.CurWid, d.w_FlgWid, d.w_Wid);
  d.WidF = true;
  d.w_CrvFl = false;
}

void Reading::Font(Reading& r) {
  TJGdata& d = r.d;
  r.Rest(3, d.w_Font);
  if (d.CurFont.empty()) d.CurFont = d.w_Font;
  d.w_CrvFl = false;
}

void Reading::TextStyle(Reading& r) {
  TJGdata& d = r.d;
  const int32_t v = AsciiToInt(Tail(r.Word(0), 2));
  const bool own = v == 0 && r.tape.Count() >= 5;  // the free style carries size and colour
  if (d.w_FlgMjs) {
    d.CurMjs = v;
    if (own) {
      d.CurMjsW = r.WordNum(1);
      d.CurMjsH = r.WordNum(2);
      d.CurMjsD = r.WordNum(3);
      d.CurMjsC = r.WordInt(4);
    }
    d.w_FlgMjs = false;
  }
  d.w_Mjs = v;
  if (own) {
    d.w_MjsW = r.WordNum(1);
    d.w_MjsH = r.WordNum(2);
    d.w_MjsD = r.WordNum(3);
    d.w_MjsC = r.WordInt(4);
  }
  d.w_CrvFl = false;
}

void Reading::Cc(Reading& r) {
  r.d.w_Mbs = CcDigitAt(r.Word(0), 2);
  r.d.w_CrvFl = false;
}

void Reading::AttrBit(Reading& r) { r.d.w_Attr |= int32_t{1} << (r.Word(0)[1] - '1'); }

void Reading::PointColour(Reading& r) {
  r.d.w_PtCol = AsciiToInt(Tail(r.Word(0), 2));
  r.d.w_CrvFl = false;
}

// ---- structure

void Reading::Polyline(Reading& r) {
  Increment(r.d.w_CrvNo);
  r.d.w_CrvFl = true;
  r.d.w_DimFl = false;
}

void Reading::Dimension(Reading& r) {
  r.d.w_DimFl = true;
  r.d.w_CrvFl = false;
}

void Reading::End(Reading& r) {
  r.d.w_CrvFl = false;
  r.d.w_DimFl = false;
}

// ---- indicated points

void Reading::IndPoint(Reading& r) {
  std::u16string w0s;
  r.WordText(0, w0s);
  const View w0 = w0s;
  int32_t sta = 0;
  View num = Tail(w0, 2);
  // The marker behind the point number tells what the host picked; a later marker in this
  // list wins.
  static constexpr View kMarkers[] = {u"-", u"ln", u"ci", u"ch"};
  for (std::size_t m = 0; m < 4; ++m) {
    const std::size_t p = w0.find(kMarkers[m]);
    if (p == View::npos) continue;
    sta = static_cast<int32_t>(m) + 1;
    num = p >= 2 ? w0.substr(2, p - 2) : View();
  }
  TJGdata& d = r.d;
  const int32_t k = TextToInt(num);
  if (k < 1 || k > 99 || static_cast<std::size_t>(k) >= d.IPoints.size()) return;
  TJwwIndPoint& ip = d.IPoints[static_cast<std::size_t>(k)];
  ip.flg = true;
  ip.x = r.WordNum(1);
  ip.y = r.WordNum(2);
  ip.sta = sta;
  Increment(d.IPointN);
}

void Reading::NextIPNo(Reading& r) {
  std::u16string w0s;
  r.WordText(0, w0s);
  const View w0 = w0s;
  std::size_t e = w0.size();
  static constexpr View kMarkers[] = {u"ln", u"ci", u"ch"};
  for (const View marker : kMarkers) {
    const std::size_t p = w0.find(marker);
    if (p != View::npos && p >= 3) e = p - 3;
  }
  r.d.w_IPNo = TextToInt(Tail(w0, 3).substr(0, e));
}

// ---- entities

void Reading::EndEntity() {
  // Attribute bits and the indicated point belong to one entity; an entity also ends an open
  // polyline run or dimension.
  d.w_Attr = 0;
  d.w_IPNo = 0;
  d.w_CrvFl = false;
  d.w_DimFl = false;
}

void Reading::Read(KindTag<kEntLine>) {
  const double x1 = WordNum(0), y1 = WordNum(1), x2 = WordNum(2), y2 = WordNum(3);
  if (d.w_DimFl) {
    // The line of the dimension whose text comes next; not an entity of its own.
    d.GetCurAttr(d.EntSunLine.att);
    d.EntSunLine.CrvNo = 0;
    d.EntSunLine.x1 = x1;
    d.EntSunLine.y1 = y1;
    d.EntSunLine.x2 = x2;
    d.EntSunLine.y2 = y2;
  } else {
    TJwwEntLine& l = d.NewEntity<kEntLine>();
    l.CrvNo = d.w_CrvFl ? d.w_CrvNo : 0;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
  }
  // Unlike other entities a line keeps the polyline run and the dimension open.
  d.w_Attr = 0;
  d.w_IPNo = 0;
}

void Reading::Read(KindTag<kEntCirc>) {
  TJwwEntCircle& c = d.NewEntity<kEntCirc>();
  c.cx = WordNum(1);
  c.cy = WordNum(2);
  c.cr = WordNum(3);
  EndEntity();
}

void Reading::Read(KindTag<kEntArc>) {
  TJwwEntArc& a = d.NewEntity<kEntArc>();
  a.cx = WordNum(1);
  a.cy = WordNum(2);
  a.cr = WordNum(3);
  a.sa = WordNum(4);
  a.ea = WordNum(5);
  a.he = WordNum(6);
  a.ka = WordNum(7);
  EndEntity();
}

// A text of style 1..10 takes size and colour from the style table; any other number is the
// free style, whose size and colour are part of the attribute state.
void Reading::FillTextStyle(const TJGdata& d, TJwwEntText& t) {
  t.cc = d.w_Mbs;
  t.cn = d.w_Mjs;
  if (t.cn >= 1 && t.cn <= 10) {
    const TJwwMojisyu& m = d.Mojisyu[static_cast<std::size_t>(t.cn)];
    t.mw = m.mw;
    t.mh = m.mh;
    t.md = m.md;
    t.att.Col = m.mc;
  } else {
    t.mw = d.w_MjsW;
    t.mh = d.w_MjsH;
    t.md = d.w_MjsD;
    t.att.Col = d.w_MjsC;
  }
  t.fo = d.w_Font;
}

void Reading::FillText(TJwwEntText& t, int32_t code) {
  d.GetCurAttr(t.att);
  t.no = code;
  FillTextStyle(d, t);
  t.x1 = WordNum(1);
  t.y1 = WordNum(2);
  t.x2 = WordNum(3);
  t.y2 = WordNum(4);
  WordText(5, t.st);
}

void Reading::Read(KindTag<kEntText>) {
  const int32_t code = tape.Row().textCode;
  if (d.w_DimFl && code == 2) {
    Read(KindTag<kEntDim>{});
    return;
  }
  FillText(d.NewEntity<kEntText>(), code);
  EndEntity();
}

void Reading::Read(KindTag<kEntDim>) {
  // "msg", the dimension line and now its text: one dimension.
  TJwwEntDim& dim = d.NewEntity<kEntDim>();
  dim.lin = d.EntSunLine;
  dim.lin.CrvNo = 0;
  FillText(dim.txt, 2);
  EndEntity();
}

void Reading::Read(KindTag<kEntPnt>) {
  TJwwEntPnt& p = d.NewEntity<kEntPnt>();
  p.att.Col = d.w_PtCol;
  p.px = WordNum(1);
  p.py = WordNum(2);
  EndEntity();
}

void Reading::Read(KindTag<kEntMark>) {
  TJwwEntMark& m = d.NewEntity<kEntMark>();
  m.att.Col = d.w_PtCol;
  m.px = WordNum(1);
  m.py = WordNum(2);
  m.bai = WordNum(3);
  m.ang = WordNum(4);
  m.cod = WordInt(5);
  EndEntity();
}

void Reading::Read(KindTag<kEntBlk>) {
  TJwwEntBlk& b = d.NewEntity<kEntBlk>();
  b.px = WordNum(1);
  b.py = WordNum(2);
  WordText(3, b.nam);
  EndEntity();
}

namespace {

// A solid of two or three of the corners read, when some coincide.
void StoreSolid(int32_t color, const Corner& a, const Corner& b, TJwwEntSld2& s) {
  s.Color = color;
  s.x1 = a.x;
  s.y1 = a.y;
  s.x2 = b.x;
  s.y2 = b.y;
}
void StoreSolid(int32_t color, const Corner& a, const Corner& b, const Corner& c,
                TJwwEntSld3& s) {
  s.Color = color;
  s.x1 = a.x;
  s.y1 = a.y;
  s.x2 = b.x;
  s.y2 = b.y;
  s.x3 = c.x;
  s.y3 = c.y;
}

}  // namespace

void Reading::Read(KindTag<kEntSld2>) {
  TJwwEntSld2& s = d.NewEntity<kEntSld2>();
  s.Color = d.w_SlCol;
  s.x1 = WordNum(1);
  s.y1 = WordNum(2);
  s.x2 = WordNum(3);
  s.y2 = WordNum(4);
  EndEntity();
}

// Coincident corners make a solid of fewer points.
void Reading::Read(KindTag<kEntSld3>) {
  const Corner p1{WordNum(1), WordNum(2)};
  const Corner p2{WordNum(3), WordNum(4)};
  const Corner p3{WordNum(5), WordNum(6)};
  const int32_t color = d.w_SlCol;
  if (Same(p1, p2)) {
    StoreSolid(color, p1, p3, d.NewEntity<kEntSld2>());
  } else if (Same(p2, p3)) {
    StoreSolid(color, p1, p2, d.NewEntity<kEntSld2>());
  } else {
    StoreSolid(color, p1, p2, p3, d.NewEntity<kEntSld3>());
  }
  EndEntity();
}

void Reading::Read(KindTag<kEntSld4>) {
  const Corner p1{WordNum(1), WordNum(2)};
  const Corner p2{WordNum(3), WordNum(4)};
  const Corner p3{WordNum(5), WordNum(6)};
  const Corner p4{WordNum(7), WordNum(8)};
  const int32_t color = d.w_SlCol;
  if (Same(p1, p2) && Same(p1, p3)) {
    StoreSolid(color, p1, p4, d.NewEntity<kEntSld2>());
  } else if (Same(p2, p3) && Same(p2, p4)) {
    StoreSolid(color, p1, p2, d.NewEntity<kEntSld2>());
  } else if (Same(p1, p2) && Same(p3, p4)) {
    StoreSolid(color, p1, p3, d.NewEntity<kEntSld2>());
  } else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3)) {
    StoreSolid(color, p1, p2, p3, d.NewEntity<kEntSld3>());
  } else if (Same(p3, p1) || Same(p3, p2)) {
    StoreSolid(color, p1, p2, p4, d.NewEntity<kEntSld3>());
  } else if (Same(p2, p1)) {
    StoreSolid(color, p1, p3, p4, d.NewEntity<kEntSld3>());
  } else {
    TJwwEntSld4& s = d.NewEntity<kEntSld4>();
    s.Color = color;
    s.x1 = p1.x;
    s.y1 = p1.y;
    s.x2 = p2.x;
    s.y2 = p2.y;
    s.x3 = p3.x;
    s.y3 = p3.y;
    s.x4 = p4.x;
    s.y4 = p4.y;
  }
  EndEntity();
}

// The arc solids share their first seven numbers; the eighth is a code or an inner radius.
template <class T>
void Reading::ReadArcSolid(T& s) {
  s.Color = d.w_SlCol;
  s.cx = WordNum(1);
  s.cy = WordNum(2);
  s.cr = WordNum(3);
  s.he = WordNum(4);
  s.ka = WordNum(5);
  s.sa = WordNum(6);
  s.da = WordNum(7);
}

void Reading::Read(KindTag<kEntSldC>) {
  TJwwEntSldC& s = d.NewEntity<kEntSldC>();
  ReadArcSolid(s);
  s.fl = WordInt(8);
  EndEntity();
}

void Reading::Read(KindTag<kEntSldE>) {
  TJwwEntSldC& s = d.NewEntity<kEntSldE>();
  ReadArcSolid(s);
  s.fl = WordInt(8);
  EndEntity();
}

void Reading::Read(KindTag<kEntSldO>) {
  TJwwEntSldD& s = d.NewEntity<kEntSldO>();
  ReadArcSolid(s);
  s.ri = WordNum(8);
  EndEntity();
}

void Reading::Read(KindTag<kEntSldG>) {
  TJwwEntSldD& s = d.NewEntity<kEntSldG>();
  ReadArcSolid(s);
  s.ri = WordNum(8);
  EndEntity();
}

}  // namespace jww
