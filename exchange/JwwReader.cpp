// Reading JWC_TEMP.TXT: the words of a line, the settings and attribute records, and every
// entity record, into the drawing model.
//
// A selection can hold a million entities, so splitting a line allocates nothing once the word
// table has warmed up: the 400 words are kept from line to line and only cleared, and numbers
// are parsed straight from them.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <span>
#include <vector>

#include "exchange/JwwEncoding.h"
#include "exchange/JwwEmitter.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwKinds.h"
#include "exchange/JwwReading.h"
#include "exchange/JwwGeometry.h"
#include "platform/files.h"
#include "platform/parallel.h"
#include "platform/tuning.h"
#include "exchange/JwwLineReader.h"
#include "exchange/JwwRecords.h"
#include "util/MyFunc.h"

namespace {

using View = std::u16string_view;
using BView = std::string_view;
using namespace std::string_view_literals;

// RGB has slots 1..356; further "hrgb" values have nowhere to go.
constexpr std::size_t kRgbSlots = 356;
// Solid corners read from the file are one corner when they differ by at most 1e-12 in x and
// in y, a finer test than the writer's: below the next double after 1e-12.
const double kSameCorner = std::nextafter(1e-12, 1.0);

View Tail(View s, std::size_t pos) { return pos < s.size() ? s.substr(pos) : View(); }

// Inline, so that each test against a keyword of two or three letters is as many comparisons.
template <std::size_t N>
[[gnu::always_inline]] inline bool Begins(View s, const char16_t (&k)[N]) {
  constexpr std::size_t n = N - 1;
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] != k[i]) return false;
  return true;
}

bool Contains(View s, View k) { return s.find(k) != View::npos; }

// The one hexadecimal digit at pos (a layer group or layer number); 0 when there is none.
int32_t HexAt(View s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const char16_t c = s[pos];
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

// The text cc value at pos: 0..8; a 9, any other character or none gives 0.
int32_t CcDigitAt(View s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const char16_t c = s[pos];
  return (c >= u'0' && c <= u'8') ? c - u'0' : 0;
}

// Bit of an attribute record "z1" … "z5", 0 for any other word.
int32_t AttrBit(View w) {
  if (w.size() != 2 || w[0] != u'z' || w[1] < u'1' || w[1] > u'5') return 0;
  return int32_t{1} << (w[1] - u'1');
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
  Reading{*this}.ParseTempBytes(text, form);
  return true;
}

void TJGdata::ParseTempText(std::u16string_view text) {
  std::string bytes;
  platform::detail::EncodeUtf8(text, bytes);
  Reading{*this}.ParseTempBytes(bytes, platform::ByteForm::Utf8);
}

namespace {

// Lines by their first word: those that could be entities of each kind, by the records their
// keyword begins (the lines of four numbers too; a "cs" line could be a dimension's text), and
// those that could be any entity.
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
      const std::span<const jww::Record> records = jww::RecordsOf(BView(p + i, 2));
      c.any += !records.empty();
      for (std::size_t r = 0; r < records.size(); ++r) {
        if (r == 0 || records[r].kind != records[r - 1].kind) ++c.kind[records[r].kind];
        c.kind[kEntDim] += r == 0 && records[r].textCode == 2;
      }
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

void TJGdata::Reading::ReserveForText(std::string_view text) {
  // How many lines could be entities of each kind, by their first word: enough to give every
  // array its room at once instead of moving it to one twice the size, with both
  // held, a dozen times over. Room that is never written costs no memory, and the arrays'
  // lengths follow their blocks of 1000 as ever.
  const unsigned parts = text.size() >= platform::tuning::kPartsFrom
                             ? platform::tuning::Parts(platform::UsableCpus())
                             : 1;
  const FirstWords c = CountFirstWords(text, parts);
  const auto room = [](auto& a, int32_t count, std::size_t more) {
    const std::size_t want = static_cast<std::size_t>(std::max(count, 0)) + more + 1000;
    if (a.capacity() < want) a.reserve(want);
  };
  room(d.EntNo, d.EntN, c.any);
  // Corners that coincide make a solid of fewer points: every "sl" line counts for each.
  jww::ForEachKind([&](const auto& k) { room(k.Array(d), k.Count(d), c.Of(k.kCode)); });
}

void TJGdata::Reading::ParseTempBytes(std::string_view text, platform::ByteForm form) {
  if (text.size() >= platform::tuning::kReserveFrom) ReserveForText(text);
  // The engine makes the tape (ahead on other threads when the text is large); the record rules
  // take it here, one record after another.
  jww::LineReader& tape = *d.reader_;
  tape.Begin(text, form);
  try {
    while (tape.Next()) ReadRecord();
  } catch (...) {
    tape.End();
    throw;
  }
  tape.End();
}

void TJGdata::Reading::ReadRecord() {
  if (const jww::Record* r = d.reader_->EntityRecord()) {
    ReadEntityRecord(*r);
  } else {
    ParseRecord(d.reader_->Count());
  }
}

double TJGdata::Reading::WordNum(std::size_t k) const { return d.reader_->Num(k); }
int32_t TJGdata::Reading::WordInt(std::size_t k) const { return d.reader_->Int(k); }
void TJGdata::Reading::WordText(std::size_t k, std::u16string& out) const {
  d.reader_->Text(k, out);
}

void TJGdata::Reading::ParseRecord(std::size_t n) {
  const BView b0 = d.reader_->Word(0);
  std::u16string& w0s = d.reader_->FirstWord();
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (std::all_of(b0.begin(), b0.end(), ascii)) {
    w0s.assign(b0.begin(), b0.end());  // ASCII stands for itself in either form
  } else {
    WordText(0, w0s);
  }
  const View w0 = w0s;

  // ---- settings records: each is "h…" or "bz", or holds "file=", so the frequent short
  // attribute records ("ly1", "lc3", …) skip them
  if (w0.size() >= 5 || (!w0.empty() && (w0[0] == u'h' || w0[0] == u'b'))) {
    if (Contains(w0, u"file="sv)) {
      d.ZumenFile.assign(Tail(w0, 5));
      return;
    }
    if (w0 == u"hk"sv && n >= 2) {
      d.Jikukaku = WordNum(1);
      return;
    }
    if (w0 == u"hs"sv && n >= 17) {
      for (std::size_t g = 0; g < 16; ++g) d.LGrpScale[g] = WordNum(g + 1);
      return;
    }
    if (w0 == u"hzs"sv && n >= 3) {
      d.ZumenXsize = WordNum(1);
      d.ZumenYsize = WordNum(2);
      return;
    }
    // One size of the ten text styles from words 1 … 10.
    const auto styleSizes = [this](double TJwwMojisyu::*size) {
      for (std::size_t s = 1; s <= 10; ++s) d.Mojisyu[s].*size = WordNum(s);
    };
    if (w0 == u"hcw"sv && n >= 11) {
      styleSizes(&TJwwMojisyu::mw);
      return;
    }
    if (w0 == u"hch"sv && n >= 11) {
      styleSizes(&TJwwMojisyu::mh);
      return;
    }
    if (w0 == u"hcd"sv && n >= 11) {
      styleSizes(&TJwwMojisyu::md);
      return;
    }
    if (w0 == u"hcc"sv && n >= 11) {
      for (std::size_t s = 1; s <= 10; ++s) d.Mojisyu[s].mc = WordInt(s);
      return;
    }
    if (w0 == u"bz"sv) {
      d.Zusun = true;
      return;
    }
    if (w0 == u"hn"sv && n >= 5) {
      d.AreaX1 = WordNum(1);
      d.AreaY1 = WordNum(2);
      d.AreaX2 = WordNum(3);
      d.AreaY2 = WordNum(4);
      return;
    }
    if (w0 == u"hrgb"sv && n >= 9) {
      for (std::size_t k = 1; k < n && k <= kRgbSlots; ++k) d.RGB[k] = WordInt(k);
      return;
    }
  }

  // ---- layer names
  if (Begins(w0, u"lgn") || Begins(w0, u"lyn")) {
    ReadLayerName(w0s);
    return;
  }

  // ---- attribute records; all but "z1" … "z5" end an open polyline run
  if (Begins(w0, u"lg")) {
    const int32_t v = HexAt(w0, 2);
    if (d.w_FlgLGrp) {
      d.CurLGrp = v;
      d.w_FlgLGrp = false;
    }
    d.w_LGrp = v;
    if (n >= 2 && static_cast<std::size_t>(v) < d.LGrpStat.size())
      d.LGrpStat[static_cast<std::size_t>(v)] = WordInt(1);
    d.w_CrvFl = false;
    return;
  }
  if (Begins(w0, u"ly")) {
    const int32_t v = HexAt(w0, 2);
    if (d.w_FlgLay) {
      d.CurLay = v;
      d.w_FlgLay = false;
    }
    d.w_Lay = v;
    if (n >= 2) {
      const int32_t k = LayerIndex(d.w_LGrp, v, d.LayStat.size());
      if (k >= 0) d.LayStat[static_cast<std::size_t>(k)] = WordInt(1);
    }
    d.w_CrvFl = false;
    return;
  }
  if (Begins(w0, u"lc")) {
    const int32_t v = TextToInt(Tail(w0, 2));
    if (d.w_FlgCol) {
      d.CurCol = v;
      d.w_FlgCol = false;
    }
    d.w_Col = v;
    if (v == 10 && n >= 2) d.w_SlCol = WordInt(1);
    d.w_CrvFl = false;
    return;
  }
  if (Begins(w0, u"lt")) {
    const int32_t v = TextToInt(Tail(w0, 2));
    if (d.w_FlgLtp) {
      d.CurLtp = v;
      d.w_FlgLtp = false;
    }
    d.w_Ltp = v;
    d.w_CrvFl = false;
    return;
  }
  if (Begins(w0, u"lw")) {
    const int32_t v = TextToInt(Tail(w0, 2));
    if (d.w_FlgWid) {
      d.CurWid = v;
      d.w_FlgWid = false;
    }
    d.w_Wid = v;
    d.WidF = true;
    d.w_CrvFl = false;
    return;
  }
  if (Begins(w0, u"cn$")) {
    const View v = Tail(w0, 3);
    if (d.CurFont.empty()) d.CurFont.assign(v);
    d.w_Font.assign(v);
    d.w_CrvFl = false;
    return;
  }
  if (Begins(w0, u"cn")) {
    const int32_t v = TextToInt(Tail(w0, 2));
    const bool own = v == 0 && n >= 5;  // the free style carries its size and colour
    if (d.w_FlgMjs) {
      d.CurMjs = v;
      if (own) {
        d.CurMjsW = WordNum(1);
        d.CurMjsH = WordNum(2);
        d.CurMjsD = WordNum(3);
        d.CurMjsC = WordInt(4);
      }
      d.w_FlgMjs = false;
    }
    d.w_Mjs = v;
    if (own) {
      d.w_MjsW = WordNum(1);
      d.w_MjsH = WordNum(2);
      d.w_MjsD = WordNum(3);
      d.w_MjsC = WordInt(4);
    }
    d.w_CrvFl = false;
    return;
  }
  if (Begins(w0, u"cc")) {
    d.w_Mbs = CcDigitAt(w0, 2);
    d.w_CrvFl = false;
    return;
  }
  if (const int32_t bit = AttrBit(w0); bit != 0) {
    d.w_Attr |= bit;
    return;
  }
  if (Begins(w0, u"pn")) {
    d.w_PtCol = TextToInt(Tail(w0, 2));
    d.w_CrvFl = false;
    return;
  }

  // ---- structure records
  if (w0 == u"pl"sv) {
    Increment(d.w_CrvNo);
    d.w_CrvFl = true;
    d.w_DimFl = false;
    return;
  }
  if (w0 == u"msg"sv) {
    d.w_DimFl = true;
    d.w_CrvFl = false;
    return;
  }
  if (w0 == u"#"sv) {
    d.w_CrvFl = false;
    d.w_DimFl = false;
    return;
  }

  // ---- indicated points
  if (Begins(w0, u"hp") && n >= 3) {
    ReadIndPoint(w0s);
    return;
  }
  if (Begins(w0, u"hhp")) {
    ReadNextIPNo(w0s);
    return;
  }

  // Any other line of four words is a line of four numbers; anything else means nothing to us.
  if (n == 4) {
    d.reader_->Use(jww::LineRecord());
    ReadEntityRecord(jww::LineRecord());
  }
}

void TJGdata::Reading::ReadEntityRecord(const jww::Record& r) {
  switch (r.kind) {
    case kEntLine:
      ReadLine();
      return;
    case kEntCirc: {
      TJwwEntCircle& c = d.NewEntity<kEntCirc>();
      c.cx = WordNum(1);
      c.cy = WordNum(2);
      c.cr = WordNum(3);
      EndEntity();
      return;
    }
    case kEntArc: {
      TJwwEntArc& a = d.NewEntity<kEntArc>();
      a.cx = WordNum(1);
      a.cy = WordNum(2);
      a.cr = WordNum(3);
      a.sa = WordNum(4);
      a.ea = WordNum(5);
      a.he = WordNum(6);
      a.ka = WordNum(7);
      EndEntity();
      return;
    }
    case kEntText:
      ReadText(r.textCode);
      return;
    case kEntPnt: {
      TJwwEntPnt& p = d.NewEntity<kEntPnt>();
      p.att.Col = d.w_PtCol;
      p.px = WordNum(1);
      p.py = WordNum(2);
      EndEntity();
      return;
    }
    case kEntMark: {
      TJwwEntMark& m = d.NewEntity<kEntMark>();
      m.att.Col = d.w_PtCol;
      m.px = WordNum(1);
      m.py = WordNum(2);
      m.bai = WordNum(3);
      m.ang = WordNum(4);
      m.cod = WordInt(5);
      EndEntity();
      return;
    }
    case kEntBlk: {
      TJwwEntBlk& b = d.NewEntity<kEntBlk>();
      b.px = WordNum(1);
      b.py = WordNum(2);
      WordText(3, b.nam);
      EndEntity();
      return;
    }
    case kEntSld2: {
      TJwwEntSld2& s = d.NewEntity<kEntSld2>();
      s.Color = d.w_SlCol;
      s.x1 = WordNum(1);
      s.y1 = WordNum(2);
      s.x2 = WordNum(3);
      s.y2 = WordNum(4);
      EndEntity();
      return;
    }
    case kEntSld3:
    case kEntSld4:
      ReadSolidPoints(d.reader_->Count());
      return;
    case kEntSldC:
    case kEntSldE: {
      TJwwEntSldC& s = r.kind == kEntSldC ? d.NewEntity<kEntSldC>() : d.NewEntity<kEntSldE>();
      ReadArcSolid(s);
      s.fl = WordInt(8);
      EndEntity();
      return;
    }
    case kEntSldO:
    case kEntSldG: {
      TJwwEntSldD& s = r.kind == kEntSldO ? d.NewEntity<kEntSldO>() : d.NewEntity<kEntSldG>();
      ReadArcSolid(s);
      s.ri = WordNum(8);
      EndEntity();
      return;
    }
  }
}

// The arc solids share their first seven numbers; the eighth is a code or an inner radius.
template <class T>
void TJGdata::Reading::ReadArcSolid(T& s) {
  s.Color = d.w_SlCol;
  s.cx = WordNum(1);
  s.cy = WordNum(2);
  s.cr = WordNum(3);
  s.he = WordNum(4);
  s.ka = WordNum(5);
  s.sa = WordNum(6);
  s.da = WordNum(7);
}

void TJGdata::Reading::ReadLayerName(const std::u16string& w0) {
  // "lgn" names the current layer group, "lyn" the current layer of it.
  const bool group = w0[1] == u'g';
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
  dst->assign(Tail(w0, 3));
  for (std::size_t i = 1; i < d.reader_->Count(); ++i) {
    dst->push_back(u' ');
    platform::DecodeBytes(d.reader_->Form(), d.reader_->Word(i), *dst);
  }
}

void TJGdata::Reading::ReadIndPoint(const std::u16string& w0s) {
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
  const int32_t k = TextToInt(num);
  if (k < 1 || k > 99 || static_cast<std::size_t>(k) >= d.IPoints.size()) return;
  TJwwIndPoint& ip = d.IPoints[static_cast<std::size_t>(k)];
  ip.flg = true;
  ip.x = WordNum(1);
  ip.y = WordNum(2);
  ip.sta = sta;
  Increment(d.IPointN);
}

void TJGdata::Reading::ReadNextIPNo(const std::u16string& w0s) {
  const View w0 = w0s;
  std::size_t e = w0.size();
  static constexpr View kMarkers[] = {u"ln", u"ci", u"ch"};
  for (const View marker : kMarkers) {
    const std::size_t p = w0.find(marker);
    if (p != View::npos && p >= 3) e = p - 3;
  }
  d.w_IPNo = TextToInt(Tail(w0, 3).substr(0, e));
}

void TJGdata::Reading::EndEntity() {
  // Attribute bits and the indicated point belong to one entity; an entity also ends an open
  // polyline run or dimension.
  d.w_Attr = 0;
  d.w_IPNo = 0;
  d.w_CrvFl = false;
  d.w_DimFl = false;
}

// A text of style 1..10 takes size and colour from the style table; any other number is the
// free style, whose size and colour are part of the attribute state.
void TJGdata::Reading::FillTextStyle(const TJGdata& d, TJwwEntText& t) {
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

void TJGdata::Reading::FillText(TJwwEntText& t, int32_t code) {
  d.GetCurAttr(t.att);
  t.no = code;
  FillTextStyle(d, t);
  t.x1 = WordNum(1);
  t.y1 = WordNum(2);
  t.x2 = WordNum(3);
  t.y2 = WordNum(4);
  WordText(5, t.st);
}

void TJGdata::Reading::ReadText(int32_t code) {
  if (d.w_DimFl && code == 2) {
    // "msg", the dimension line and now its text: one dimension.
    TJwwEntDim& dim = d.NewEntity<kEntDim>();
    dim.lin = d.EntSunLine;
    dim.lin.CrvNo = 0;
    FillText(dim.txt, 2);
  } else {
    TJwwEntText& t = d.NewEntity<kEntText>();
    FillText(t, code);
  }
  EndEntity();
}

void TJGdata::Reading::ReadSolidPoints(std::size_t n) {
  const Corner p1{WordNum(1), WordNum(2)};
  const Corner p2{WordNum(3), WordNum(4)};
  const Corner p3{WordNum(5), WordNum(6)};
  const Corner p4{WordNum(7), WordNum(8)};

  // Coincident corners make a solid of fewer points.
  const auto two = [this](const Corner& a, const Corner& b) {
    TJwwEntSld2& s = d.NewEntity<kEntSld2>();
    s.Color = d.w_SlCol;
    s.x1 = a.x;
    s.y1 = a.y;
    s.x2 = b.x;
    s.y2 = b.y;
  };
  const auto three = [this](const Corner& a, const Corner& b, const Corner& c) {
    TJwwEntSld3& s = d.NewEntity<kEntSld3>();
    s.Color = d.w_SlCol;
    s.x1 = a.x;
    s.y1 = a.y;
    s.x2 = b.x;
    s.y2 = b.y;
    s.x3 = c.x;
    s.y3 = c.y;
  };

  if (n == 7) {
    if (Same(p1, p2)) {
      two(p1, p3);
    } else if (Same(p2, p3)) {
      two(p1, p2);
    } else {
      three(p1, p2, p3);
    }
  } else if (Same(p1, p2) && Same(p1, p3)) {
    two(p1, p4);
  } else if (Same(p2, p3) && Same(p2, p4)) {
    two(p1, p2);
  } else if (Same(p1, p2) && Same(p3, p4)) {
    two(p1, p3);
  } else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3)) {
    three(p1, p2, p3);
  } else if (Same(p3, p1) || Same(p3, p2)) {
    three(p1, p2, p4);
  } else if (Same(p2, p1)) {
    three(p1, p3, p4);
  } else {
    TJwwEntSld4& s = d.NewEntity<kEntSld4>();
    s.Color = d.w_SlCol;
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

void TJGdata::Reading::ReadLine() {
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
