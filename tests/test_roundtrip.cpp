// The exchange as a whole: a hand-over file read, re-emitted and written, read again.
//
// One generation is: read a file, S_Init, S_EntAll(-1, …, 0), write. For random drawings of
// every kind, (a) the model read back from the first generation holds every input entity that
// the writer does not refuse, blocks aside, in order, with its geometry, texts and attributes,
// except for the fields the result file cannot carry (each said below where it is predicted);
// (b) from the second generation on the file does not change any more, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwWriteBack.h"
#include "platform/files.h"
#include "platform/seams.h"
#include "tests/testutil.h"
#include "util/MyFunc.h"

using Lines = std::vector<std::u16string>;
using testutil::TempDir;
using testutil::U8;

namespace {

// ---------------------------------------------------------------- a random hand-over file

class FileGen {
 public:
  FileGen(uint32_t seed, bool utf8) : rng_(seed), utf8_(utf8) {}

  Lines Make(int records) {
    Header();
    for (int i = 0; i < records; ++i) Record();
    return std::move(out_);
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  void L(const std::u16string& s) { out_.push_back(s); }
  static std::u16string A(const std::string& s) { return testutil::U16(s); }

  // A number as the host might write it, mostly with at most 15 significant digits.
  std::u16string Num() {
    switch (Pick(0, 9)) {
      case 0: return IntToText(Pick(-100, 100));
      case 1: return FloatToText(Pick(-99999, 99999) / 100.0);
      case 2: {  // 15 significant digits
        const double m = static_cast<double>(Pick(100000000, 999999999)) * 1e6 + Pick(0, 999999);
        return FloatToText((Chance(50) ? -m : m) * std::pow(10.0, -Pick(0, 20)));
      }
      case 3: return FloatToText(Pick(1, 99999) * std::pow(10.0, -Pick(5, 12)));  // 1E-7 …
      case 4: {  // other spellings of the same kind of value
        static const char* const kForms[] = {".5", "5.", "+3", "1.50", "2e3", "-0", "  7",
                                             "1E-5", "0.0001", "-2.5E+2"};
        return A(kForms[Pick(0, 9)]);
      }
      case 5: return A("0.12345678901234567");  // more digits than the result carries
      case 6: return A("x");                    // not a number: reads 0
      default: return FloatToText(Pick(-5000, 5000) / 8.0);
    }
  }
  std::u16string Coord() { return Chance(90) ? FloatToText(Pick(-2000, 2000) / 4.0) : Num(); }
  std::u16string Pos() { return Chance(85) ? FloatToText(Pick(1, 400) / 8.0) : Num(); }
  static std::u16string Hex(int v) { return std::u16string(1, u"0123456789ABCDEF"[v]); }

  std::u16string Text() {
    static const char* const kAscii[] = {"A", "b", "7", " ", "=", "\"", "-", "#", "z", "."};
    static const char* const kWide[] = {"あ", "漢", "字", "カ", "ｶ", "ﾟ", "　", "寸", "法", "ー"};
    std::string s;
    const int n = Pick(0, 8);
    for (int i = 0; i < n; ++i) {
      switch (Pick(0, 3)) {
        case 0: s += kWide[Pick(0, 9)]; break;
        case 1:
          if (utf8_) {
            s += Chance(50) ? "😀" : "é";  // outside the ANSI code page
            break;
          }
          [[fallthrough]];
        default: s += kAscii[Pick(0, 9)]; break;
      }
    }
    return A(s);
  }
  std::u16string Font() {
    static const char* const kFonts[] = {"ＭＳ 明朝", "Arial", "<>", "", "ＭＳ ゴシック",
                                         "Font With Blanks "};
    return A(kFonts[Pick(0, 5)]);
  }

  void Header() {
    if (Chance(50)) L(A("file=/drawings/a drawing=1.kdw"));
    L(u"hk " + Num());
    std::u16string hs = u"hs";
    for (int i = 0; i < 16; ++i) hs += u" " + FloatToText(Pick(1, 100));
    L(hs);
    L(u"hzs 420 297");
    for (const char* k : {"hcw", "hch", "hcd", "hcc"}) {
      std::u16string s = A(k);
      for (int i = 0; i < 10; ++i) s += u" " + IntToText(Pick(1, 9));
      L(s);
    }
    zusun_ = Chance(30);
    if (zusun_) L(u"bz");
    L(u"hn 0 0 420 297");
    L(u"hrgb 1 2 3 4 5 6 7 8 9");
    widths_ = Chance(60);
    // The first records of a kind are the host's current settings.
    L(u"lg" + Hex(Pick(0, 15)));
    L(u"ly" + Hex(Pick(0, 15)));
    L(u"lc" + IntToText(Pick(1, 9)));
    L(u"lt" + IntToText(Pick(1, 9)));
    if (widths_) L(u"lw" + IntToText(Chance(20) ? 40000 : Pick(0, 50)));
    if (Chance(50)) {
      L(u"cn" + IntToText(Pick(1, 10)));
    } else {
      L(u"cn0 " + Pos() + u" " + Pos() + u" " + FloatToText(Pick(0, 4) / 4.0) + u" " +
        IntToText(Pick(1, 9)));
    }
    if (Chance(70)) L(u"cn\"$" + Font());
  }

  void Attribute() {
    switch (Pick(0, 13)) {
      case 0: L(u"lg" + Hex(Pick(0, 15)) + (Chance(30) ? u" 2" : u"")); break;
      case 1: L(u"ly" + Hex(Pick(0, 15)) + (Chance(30) ? u" 1" : u"")); break;
      case 2:
      case 3:
        if (Chance(40)) {
          const int v = Chance(10) ? (Chance(50) ? -5 : 0x1000000) : Pick(0, 0xFFFFFF);
          L(u"lc10 " + IntToText(v));
        } else {
          L(u"lc" + IntToText(Chance(10) ? Pick(-3, 300) : Pick(1, 9)));
        }
        break;
      case 4: L(u"lt" + IntToText(Pick(1, 20))); break;
      case 5:
        if (widths_) L(u"lw" + IntToText(Chance(15) ? (Chance(50) ? -1 : 30001) : Pick(0, 300)));
        break;
      case 6:
        if (Chance(60)) {
          L(u"cn" + IntToText(Chance(10) ? (Chance(50) ? 11 : -3) : Pick(1, 10)));
        } else {
          L(u"cn0 " + Pos() + u" " + Pos() + u" " + FloatToText(Pick(0, 8) / 8.0) + u" " +
            IntToText(Pick(-2, 300)));
        }
        break;
      case 7: L(u"cc" + IntToText(Pick(0, 9))); break;
      case 8: L(u"cn\"$" + Font()); break;
      case 9: L(u"pn" + IntToText(Pick(0, 12))); break;
      case 10:
      case 11: L(u"z" + IntToText(Pick(1, 5))); break;
      case 12: L(u"hhp" + IntToText(Pick(1, 99)) + (Chance(50) ? u"ci" : u"")); break;
      default:
        if (Chance(50)) {
          L(u"lgn" + Text());
        } else {
          L(u"hp" + IntToText(Pick(0, 100)) + u"ln " + Num() + u" " + Num());
        }
        break;
    }
  }

  void Line() {
    if (Chance(8)) {  // zero length, or shorter than the writer's tolerance
      const std::u16string x = Coord(), y = Coord();
      L(x + u" " + y + u" " + x + u" " + (Chance(50) ? y : y + u"0000000000001"));
      return;
    }
    L(Coord() + u" " + Coord() + u" " + Coord() + u" " + Coord());
  }

  std::u16string Radius() {
    if (Chance(8)) return Chance(50) ? u"0" : u"-3";
    return Pos();
  }

  // Four points of a solid, with now and then points that meet or nearly meet.
  std::vector<std::u16string> SolidPoints(int n) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < n; ++i) {
      if (i > 0 && Chance(20)) {
        const auto& q = p[static_cast<std::size_t>(Pick(0, i - 1))];
        static const double kNear[] = {0.0, 1e-13, 5e-11, 1e-9};
        p.push_back({q.first + kNear[Pick(0, 3)], q.second});
      } else {
        p.push_back({Pick(-400, 400) / 4.0, Pick(-400, 400) / 4.0});
      }
    }
    std::vector<std::u16string> w;
    for (const auto& [x, y] : p) {
      w.push_back(FloatToText(x));
      w.push_back(FloatToText(y));
    }
    return w;
  }

  std::u16string TextRecord(const std::u16string& keyword) {
    const std::u16string dir = Chance(6) ? u"0 1E-11" : Coord() + u" " + Coord();
    std::u16string s = keyword + u" " + Coord() + u" " + Coord() + u" " + dir;
    if (Chance(10)) return s + u" plain";  // a text without the quote: one word
    const std::u16string t = Chance(6) ? std::u16string(u" \u3000 ") : Text();
    return s + u" \"" + t;
  }

  void Record() {
    if (Chance(35)) {
      Attribute();
      return;
    }
    static const char* const kTextKeys[] = {"ch", "cv", "cs", "cr", "co",
                                            "cp", "ct", "ck", "cz", "c2"};
    switch (Pick(0, 15)) {
      case 0:
      case 1: Line(); break;
      case 2: {
        L(u"pl");
        const int n = Pick(1, 5);
        for (int i = 0; i < n; ++i) {
          if (i > 0 && Chance(15)) Attribute();  // "z1" keeps the run, "lc" ends it
          Line();
        }
        if (Chance(50)) L(u"#");
        break;
      }
      case 3: L(u"ci " + Coord() + u" " + Coord() + u" " + Radius()); break;
      case 4: {
        const std::u16string he = Chance(10) ? u"0" : Pos();
        L(u"ci " + Coord() + u" " + Coord() + u" " + Radius() + u" " + Num() + u" " + Num() +
          u" " + he + u" " + Num() + (Chance(10) ? u" 9" : u""));
        break;
      }
      case 5: L(TextRecord(A(kTextKeys[Pick(0, 9)]))); break;
      case 6: L(u"pt " + Coord() + u" " + Coord()); break;
      case 7: {
        const std::u16string bai = Chance(15) ? u"0" : Pos();
        const int cod = Chance(15) ? Pick(12, 20) : Pick(-7, 11);
        L(u"pt " + Coord() + u" " + Coord() + u" " + bai + u" " + Num() + u" " + IntToText(cod));
        break;
      }
      case 8: {
        L(u"msg");
        if (Chance(30)) Attribute();
        if (Chance(90)) Line();  // without one the last dimension line is used again
        if (Chance(30)) Attribute();
        L(TextRecord(u"cs"));
        break;
      }
      case 9: L(u"BL " + Coord() + u" " + Coord() + u" block" + IntToText(Pick(1, 9))); break;
      case 10:
      case 11: {
        const int n = Pick(2, 4);
        std::u16string s = u"sl";
        for (const auto& w : SolidPoints(n)) s += u" " + w;
        L(s);
        break;
      }
      default: {
        static const char* const kArcSolids[] = {"sc", "se", "so", "sg"};
        const int k = Pick(0, 3);
        std::u16string s = A(kArcSolids[k]) + u" " + Coord() + u" " + Coord();
        const int r = Pick(1, 50);
        s += u" " + (Chance(6) ? std::u16string(u"0") : IntToText(r));
        s += u" " + (Chance(8) ? std::u16string(u"0") : Pos());  // flatness
        s += u" " + Num() + u" " + Num() + u" " + Num();
        if (k < 2) {
          static const int kCodes[] = {100, 5, 0, -1, 3, 7};
          s += u" " + IntToText(kCodes[Pick(0, 5)]);
        } else {
          s += u" " + IntToText(Chance(15) ? r : Pick(0, r));  // inner radius, sometimes bad
        }
        L(s);
        break;
      }
    }
  }

  std::mt19937 rng_;
  bool utf8_;
  bool zusun_ = false;
  bool widths_ = false;
  Lines out_;
};

// ---------------------------------------------------------------- what survives a generation

// One entity of any kind, copied out of a model.
struct Ent {
  int32_t kind = 0;
  TJwwEntLine l;
  TJwwEntCircle c;
  TJwwEntArc a;
  TJwwEntText t;
  TJwwEntPnt p;
  TJwwEntMark m;
  TJwwEntDim d;
  TJwwEntSld2 s2;
  TJwwEntSld3 s3;
  TJwwEntSld4 s4;
  TJwwEntSldC sc;
  TJwwEntSldD sd;
};

Ent Get(const TJGdata& g, const TJwwEntNo& e) {
  Ent r;
  r.kind = e.yn;
  const auto i = static_cast<std::size_t>(e.no);
  switch (e.yn) {
    case kEntLine: r.l = g.EntLine[i]; break;
    case kEntCirc: r.c = g.EntCirc[i]; break;
    case kEntArc: r.a = g.EntArc[i]; break;
    case kEntText: r.t = g.EntText[i]; break;
    case kEntPnt: r.p = g.EntPnt[i]; break;
    case kEntMark: r.m = g.EntMark[i]; break;
    case kEntDim: r.d = g.EntDim[i]; break;
    case kEntSld2: r.s2 = g.EntSld2[i]; break;
    case kEntSld3: r.s3 = g.EntSld3[i]; break;
    case kEntSld4: r.s4 = g.EntSld4[i]; break;
    case kEntSldC: r.sc = g.EntSldC[i]; break;
    case kEntSldE: r.sc = g.EntSldE[i]; break;
    case kEntSldO: r.sd = g.EntSldO[i]; break;
    case kEntSldG: r.sd = g.EntSldG[i]; break;
    default: break;
  }
  return r;
}

// What the dialog counts as written back or not, by the entity commands' own checks.
bool WrittenBack(const Ent& e) {
  switch (e.kind) {
    case kEntLine: return jww::WrittenBack<kEntLine>(e.l);
    case kEntCirc: return jww::WrittenBack<kEntCirc>(e.c);
    case kEntArc: return jww::WrittenBack<kEntArc>(e.a);
    case kEntText: return jww::WrittenBack<kEntText>(e.t);
    case kEntPnt: return jww::WrittenBack<kEntPnt>(e.p);
    case kEntMark: return jww::WrittenBack<kEntMark>(e.m);
    case kEntDim: return jww::WrittenBack<kEntDim>(e.d);
    case kEntSld2: return jww::WrittenBack<kEntSld2>(e.s2);
    case kEntSld3: return jww::WrittenBack<kEntSld3>(e.s3);
    case kEntSld4: return jww::WrittenBack<kEntSld4>(e.s4);
    case kEntSldC: return jww::WrittenBack<kEntSldC>(e.sc);
    case kEntSldE: return jww::WrittenBack<kEntSldE>(e.sc);
    case kEntSldO: return jww::WrittenBack<kEntSldO>(e.sd);
    case kEntSldG: return jww::WrittenBack<kEntSldG>(e.sd);
    default: return jww::WrittenBack<kEntBlk>(TJwwEntBlk{});
  }
}

std::vector<Ent> All(const TJGdata& g) {
  std::vector<Ent> v;
  for (int32_t i = 0; i < g.EntN; ++i) v.push_back(Get(g, g.EntNo[static_cast<std::size_t>(i)]));
  return v;
}

constexpr double kTol = 1e-10;
bool Meet(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kTol && std::fabs(y1 - y2) < kTol;
}
bool Zero(double v) { return std::fabs(v) <= kTol; }
bool Blank(const std::u16string& s) { return StripBlanks(s).empty(); }

// Numbers travel as text with 15 significant digits.
double W(double v) { return TextToFloat(FloatToText(v)); }

// The style table of a model that has read no style records: a result carries none, so its
// styled texts take their sizes and colours from this table.
std::array<TJwwMojisyu, 11> DefaultStyles() {
  std::array<TJwwMojisyu, 11> t{};
  for (std::size_t s = 1; s <= 10; ++s) t[s] = {3.0, 3.0, 0.0, 2};
  return t;
}

// The settings of the model that was re-emitted, which some normalisations fall back to.
struct Origin {
  bool widF;
  int32_t curWid, curMjs, curMjsC;
  double curMjsW, curMjsH, curMjsD;
  std::u16string curFont;
  std::array<TJwwMojisyu, 11> readerStyles;  // the style table of the model reading the result
};

// The attribute bits as written: "z4" is not written together with "z5".
int32_t SentBits(int32_t a) { return (a & 23) | (((a & 8) != 0 && (a & 16) == 0) ? 8 : 0); }

int32_t SentWid(const Origin& o, int32_t w) {
  if (!o.widF) return w;  // without any "lw" in the file every width is 0 and stays 0
  if (w == -1) w = o.curWid;
  return (w < 0 || w > 30000) ? 0 : w;
}

// The common part: no indicated point numbers are written back, bits as written.
TJwwEntAttr SentAttr(const TJwwEntAttr& a) {
  TJwwEntAttr r = a;
  r.IPNo = 0;
  r.Attr = SentBits(a.Attr);
  return r;
}

// A text as the writer sends it and the reader takes it back.
void SentText(const Origin& o, TJwwEntText& t) {
  int32_t cn = t.cn;
  if (cn < 0 || cn > 10) {
    // A style the host does not have: the host's current style is written instead.
    cn = o.curMjs;
    if (cn == 0) {
      t.mw = o.curMjsW;
      t.mh = o.curMjsH;
      t.md = o.curMjsD;
      t.att.Col = o.curMjsC;
    }
  }
  t.cn = cn;
  if (cn >= 1 && cn <= 10) {
    // Only the style number is written; the result carries no style table, so size and colour
    // are those of the table of the model that reads it (the host's own table).
    const TJwwMojisyu& m = o.readerStyles[static_cast<std::size_t>(cn)];
    t.mw = m.mw;
    t.mh = m.mh;
    t.md = m.md;
    t.att.Col = m.mc;
  } else {
    t.mw = W(t.mw);
    t.mh = W(t.mh);
    t.md = W(t.md);
  }
  if (t.fo.empty() || t.fo == u"<>") t.fo = o.curFont;  // no name: the host's font
  t.x1 = W(t.x1);
  t.y1 = W(t.y1);
  t.x2 = W(t.x2);
  t.y2 = W(t.y2);
}

// What the first generation's model should hold for an input entity; nothing for what the
// writer refuses and for blocks.
std::optional<Ent> Predict(const Origin& o, const Ent& in) {
  Ent r = in;
  switch (in.kind) {
    case kEntLine: {
      TJwwEntLine& l = r.l;
      if (Meet(l.x1, l.y1, l.x2, l.y2)) return std::nullopt;
      l.att = SentAttr(l.att);
      l.att.Wid = SentWid(o, l.att.Wid);
      l.CrvNo = 0;  // the plain walk writes the lines of a run as free lines
      l.x1 = W(l.x1), l.y1 = W(l.y1), l.x2 = W(l.x2), l.y2 = W(l.y2);
      return r;
    }
    case kEntCirc: {
      TJwwEntCircle& c = r.c;
      if (!(c.cr > kTol)) return std::nullopt;
      c.att = SentAttr(c.att);
      c.att.Wid = SentWid(o, c.att.Wid);
      c.cx = W(c.cx), c.cy = W(c.cy), c.cr = W(c.cr);
      return r;
    }
    case kEntArc: {
      TJwwEntArc& a = r.a;
      if (!(a.cr > kTol) || Zero(a.he)) return std::nullopt;
      a.att = SentAttr(a.att);
      a.att.Wid = SentWid(o, a.att.Wid);
      a.cx = W(a.cx), a.cy = W(a.cy), a.cr = W(a.cr), a.sa = W(a.sa), a.ea = W(a.ea);
      a.he = W(a.he), a.ka = W(a.ka);
      return r;
    }
    case kEntText: {
      TJwwEntText& t = r.t;
      if ((Zero(t.x2) && Zero(t.y2)) || Blank(t.st)) return std::nullopt;
      t.att = SentAttr(t.att);
      SentText(o, t);
      return r;
    }
    case kEntPnt: {
      TJwwEntPnt& p = r.p;
      p.att = SentAttr(p.att);
      p.att.Wid = SentWid(o, p.att.Wid);
      p.px = W(p.px), p.py = W(p.py);
      return r;
    }
    case kEntMark: {
      TJwwEntMark& m = r.m;
      m.att = SentAttr(m.att);
      m.att.Wid = SentWid(o, m.att.Wid);
      if (m.cod < -7 || m.cod > 11) m.cod = -3;  // codes the host does not know
      if (Zero(m.bai)) m.bai = 1.0;
      m.px = W(m.px), m.py = W(m.py), m.bai = W(m.bai), m.ang = W(m.ang);
      return r;
    }
    case kEntDim: {
      TJwwEntDim& d = r.d;
      if (Meet(d.lin.x1, d.lin.y1, d.lin.x2, d.lin.y2) || (Zero(d.txt.x2) && Zero(d.txt.y2))) {
        return std::nullopt;
      }
      if (Blank(d.txt.st)) {
        d.txt.st = FloatToText(
            std::trunc(PointDist(d.lin.x1, d.lin.y1, d.lin.x2, d.lin.y2) / kTol + 0.5) * kTol);
      }
      // All attribute lines of a dimension stand before "msg": the reader gives the line what
      // they set, bits included, and the dimension itself the same attributes but no bits (the
      // dimension line uses them up). Colour, line type and width are the line's.
      TJwwEntAttr line = d.lin.att;
      line.IPNo = 0;
      line.LGrp = d.att.LGrp;
      line.Lay = d.att.Lay;
      line.Wid = SentWid(o, line.Wid);
      line.Attr = SentBits(d.att.Attr);
      d.lin.att = line;
      d.att = line;
      d.att.Attr = 0;
      d.lin.x1 = W(d.lin.x1), d.lin.y1 = W(d.lin.y1), d.lin.x2 = W(d.lin.x2);
      d.lin.y2 = W(d.lin.y2);
      const int32_t textCol = d.txt.att.Col;
      d.txt.att = d.att;
      d.txt.att.Col = textCol;
      SentText(o, d.txt);
      return r;
    }
    case kEntSld2:
    case kEntSld3:
    case kEntSld4:
    case kEntSldC:
    case kEntSldE:
    case kEntSldO:
    case kEntSldG: break;
    default: return std::nullopt;  // blocks are never written back
  }

  // Solids: colour 10 carries its RGB value (out of range written as 0); another colour
  // carries none, so the value is not compared (Describe leaves it out).
  auto solidAttr = [&](TJwwEntAttr& att, int32_t& color, bool width) {
    att = SentAttr(att);
    if (width) att.Wid = SentWid(o, att.Wid);
    if (att.Col == 10 && (color < 0 || color > 0xFFFFFF)) color = 0;
  };
  switch (in.kind) {
    case kEntSld2: {
      TJwwEntSld2& s = r.s2;
      if (Meet(s.x1, s.y1, s.x2, s.y2)) return std::nullopt;
      solidAttr(s.att, s.Color, true);
      s.x1 = W(s.x1), s.y1 = W(s.y1), s.x2 = W(s.x2), s.y2 = W(s.y2);
      return r;
    }
    case kEntSld3: {
      TJwwEntSld3& s = r.s3;
      if (Meet(s.x1, s.y1, s.x2, s.y2) || Meet(s.x2, s.y2, s.x3, s.y3) ||
          Meet(s.x3, s.y3, s.x1, s.y1)) {
        return std::nullopt;
      }
      solidAttr(s.att, s.Color, false);
      s.x1 = W(s.x1), s.y1 = W(s.y1), s.x2 = W(s.x2), s.y2 = W(s.y2), s.x3 = W(s.x3);
      s.y3 = W(s.y3);
      return r;
    }
    case kEntSld4: {
      // The writer reduces four points that meet within its tolerance (wider than the
      // reader's) to a triangle, or to nothing.
      const TJwwEntSld4 s = in.s4;
      const double p[4][2] = {{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}, {s.x4, s.y4}};
      auto meet = [&](int i, int j) { return Meet(p[i][0], p[i][1], p[j][0], p[j][1]); };
      int tri[3] = {-1, -1, -1};
      if (meet(0, 1)) tri[0] = 0, tri[1] = 2, tri[2] = 3;
      else if (meet(0, 2)) return std::nullopt;
      else if (meet(0, 3)) tri[0] = 0, tri[1] = 1, tri[2] = 2;
      else if (meet(1, 2)) tri[0] = 0, tri[1] = 1, tri[2] = 3;
      else if (meet(1, 3)) return std::nullopt;
      else if (meet(2, 3)) tri[0] = 0, tri[1] = 1, tri[2] = 2;
      if (tri[0] < 0) {
        TJwwEntSld4& q = r.s4;
        solidAttr(q.att, q.Color, false);
        q.x1 = W(q.x1), q.y1 = W(q.y1), q.x2 = W(q.x2), q.y2 = W(q.y2);
        q.x3 = W(q.x3), q.y3 = W(q.y3), q.x4 = W(q.x4), q.y4 = W(q.y4);
        return r;
      }
      TJwwEntSld3 t;
      t.att = s.att;
      t.Color = s.Color;
      t.x1 = p[tri[0]][0], t.y1 = p[tri[0]][1], t.x2 = p[tri[1]][0], t.y2 = p[tri[1]][1];
      t.x3 = p[tri[2]][0], t.y3 = p[tri[2]][1];
      Ent e;
      e.kind = kEntSld3;
      e.s3 = t;
      return Predict(o, e);
    }
    case kEntSldC:
    case kEntSldE: {
      TJwwEntSldC& s = r.sc;
      const bool codeOk = in.kind == kEntSldC
                              ? (s.fl == 100 || s.fl == 5 || s.fl == 0 || s.fl == -1)
                              : (s.fl == 100 || s.fl == 0);
      if (!(s.cr > kTol) || Zero(s.he) || !codeOk) return std::nullopt;
      solidAttr(s.att, s.Color, in.kind == kEntSldE);
      s.cx = W(s.cx), s.cy = W(s.cy), s.cr = W(s.cr), s.he = W(s.he), s.ka = W(s.ka);
      s.sa = W(s.sa), s.da = W(s.da);
      return r;
    }
    default: {
      TJwwEntSldD& s = r.sd;
      if (!(s.cr > kTol) || !(s.ri > kTol) || s.ri >= s.cr - kTol || Zero(s.he)) {
        return std::nullopt;
      }
      solidAttr(s.att, s.Color, false);
      s.cx = W(s.cx), s.cy = W(s.cy), s.cr = W(s.cr), s.he = W(s.he), s.ka = W(s.ka);
      s.sa = W(s.sa), s.da = W(s.da), s.ri = W(s.ri);
      return r;
    }
  }
}

// The fields of an entity that the result file carries, as one readable line. A text carries
// no line type or width, points and solids no line type, solids of a colour other than 10 no
// RGB value, and the three-point and arc solids other than "se" no width.
std::string Describe(const Ent& e) {
  std::ostringstream s;
  s.precision(17);
  auto att = [&](const TJwwEntAttr& a, bool col, bool ltp, bool wid) {
    s << " lg" << a.LGrp << " ly" << a.Lay << " z" << a.Attr << " hhp" << a.IPNo;
    if (col) s << " c" << a.Col;
    if (ltp) s << " t" << a.Ltp;
    if (wid) s << " w" << a.Wid;
  };
  auto text = [&](const TJwwEntText& t) {
    att(t.att, true, false, false);
    s << " no" << t.no << " cc" << t.cc << " cn" << t.cn << " size " << t.mw << ' ' << t.mh
      << ' ' << t.md << " at " << t.x1 << ' ' << t.y1 << ' ' << t.x2 << ' ' << t.y2 << " font["
      << U8(t.fo) << "] text[" << U8(t.st) << "]";
  };
  s << "kind " << e.kind << ':';
  switch (e.kind) {
    case kEntLine:
      att(e.l.att, true, true, true);
      s << " crv" << e.l.CrvNo << ' ' << e.l.x1 << ' ' << e.l.y1 << ' ' << e.l.x2 << ' '
        << e.l.y2;
      break;
    case kEntCirc:
      att(e.c.att, true, true, true);
      s << ' ' << e.c.cx << ' ' << e.c.cy << ' ' << e.c.cr;
      break;
    case kEntArc:
      att(e.a.att, true, true, true);
      s << ' ' << e.a.cx << ' ' << e.a.cy << ' ' << e.a.cr << ' ' << e.a.sa << ' ' << e.a.ea
        << ' ' << e.a.he << ' ' << e.a.ka;
      break;
    case kEntText: text(e.t); break;
    case kEntPnt:
      att(e.p.att, true, false, true);
      s << ' ' << e.p.px << ' ' << e.p.py;
      break;
    case kEntMark:
      att(e.m.att, true, false, true);
      s << ' ' << e.m.px << ' ' << e.m.py << ' ' << e.m.bai << ' ' << e.m.ang << ' ' << e.m.cod;
      break;
    case kEntDim:
      att(e.d.att, true, true, true);
      s << " | line";
      att(e.d.lin.att, true, true, true);
      s << " crv" << e.d.lin.CrvNo << ' ' << e.d.lin.x1 << ' ' << e.d.lin.y1 << ' '
        << e.d.lin.x2 << ' ' << e.d.lin.y2 << " | text t" << e.d.txt.att.Ltp << " w"
        << e.d.txt.att.Wid;
      text(e.d.txt);
      break;
    case kEntSld2:
      att(e.s2.att, true, false, true);
      if (e.s2.att.Col == 10) s << " rgb" << e.s2.Color;
      s << ' ' << e.s2.x1 << ' ' << e.s2.y1 << ' ' << e.s2.x2 << ' ' << e.s2.y2;
      break;
    case kEntSld3:
      att(e.s3.att, true, false, false);
      if (e.s3.att.Col == 10) s << " rgb" << e.s3.Color;
      s << ' ' << e.s3.x1 << ' ' << e.s3.y1 << ' ' << e.s3.x2 << ' ' << e.s3.y2 << ' '
        << e.s3.x3 << ' ' << e.s3.y3;
      break;
    case kEntSld4:
      att(e.s4.att, true, false, false);
      if (e.s4.att.Col == 10) s << " rgb" << e.s4.Color;
      s << ' ' << e.s4.x1 << ' ' << e.s4.y1 << ' ' << e.s4.x2 << ' ' << e.s4.y2 << ' '
        << e.s4.x3 << ' ' << e.s4.y3 << ' ' << e.s4.x4 << ' ' << e.s4.y4;
      break;
    case kEntSldC:
    case kEntSldE:
      att(e.sc.att, true, false, e.kind == kEntSldE);
      if (e.sc.att.Col == 10) s << " rgb" << e.sc.Color;
      s << ' ' << e.sc.cx << ' ' << e.sc.cy << ' ' << e.sc.cr << ' ' << e.sc.he << ' '
        << e.sc.ka << ' ' << e.sc.sa << ' ' << e.sc.da << " code" << e.sc.fl;
      break;
    default:
      att(e.sd.att, true, false, false);
      if (e.sd.att.Col == 10) s << " rgb" << e.sd.Color;
      s << ' ' << e.sd.cx << ' ' << e.sd.cy << ' ' << e.sd.cr << ' ' << e.sd.he << ' '
        << e.sd.ka << ' ' << e.sd.sa << ' ' << e.sd.da << " ri" << e.sd.ri;
      break;
  }
  return s.str();
}

// The first line where two files differ, with its neighbours, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    std::vector<std::string> v;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find("\r\n", from)) != std::string::npos; from = at + 2) {
      v.push_back(s.substr(from, at - from));
    }
    v.push_back(s.substr(from));
    return v;
  };
  const auto la = split(a), lb = split(b);
  std::size_t i = 0;
  while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
  std::string r = "line " + std::to_string(i + 1) + "\n";
  for (std::size_t k = i >= 3 ? i - 3 : 0; k < i + 3; ++k) {
    r += "  [" + (k < la.size() ? la[k] : "-") + "]  vs  [" + (k < lb.size() ? lb[k] : "-") +
         "]\n";
  }
  return r;
}

// The closing layer-group and layer lines of a result: the "lg…" and "ly…" lines after the last
// entity line (no entity ends with a state line, since the kept ones all write their geometry).
bool IsLayerLine(const std::string& l) {
  if (l.size() < 3 || l[0] != 'l' || (l[1] != 'g' && l[1] != 'y')) return false;
  return l.find_first_not_of("0123456789ABCDEF", 2) == std::string::npos;
}

std::size_t ClosingLayerBytes(const std::string& file) {
  std::size_t end = file.size();  // just after the CR LF of the line looked at
  std::size_t n = 0;
  while (end >= 2) {
    const std::size_t prev = file.rfind("\r\n", end - 3);
    const std::size_t start = prev == std::string::npos ? 0 : prev + 2;
    if (!IsLayerLine(file.substr(start, end - 2 - start))) break;
    n = file.size() - start;
    if (start == 0) break;
    end = start;
  }
  return n;
}

std::string WithoutClosingLayer(const std::string& file) {
  return file.substr(0, file.size() - ClosingLayerBytes(file));
}

// What S_LGrp(lgrp) and S_Lay(lay) add after the body of a result: a line for what differs from
// the last layer group and layer the body sent, and the layer again after a layer group.
std::string ClosingLayerOf(int32_t lgrp, int32_t lay, const std::string& file) {
  std::string body = WithoutClosingLayer(file);
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
  std::string lastG, lastY;
  for (std::size_t from = 0, at; (at = body.find("\r\n", from)) != std::string::npos;
       from = at + 2) {
    const std::string l = body.substr(from, at - from);
    if (IsLayerLine(l)) (l[1] == 'g' ? lastG : lastY) = l.substr(2);
  }
  static const char kHex[] = "0123456789ABCDEF";
  const std::string wantG(1, kHex[lgrp & 15]), wantY(1, kHex[lay & 15]);
  std::string r;
  if (wantG != lastG) r += "lg" + wantG + "\r\n";
  if (!r.empty() || wantY != lastY) r += "ly" + wantY + "\r\n";
  return r;
}

// One generation: read, reset the output state, re-emit, write.
void Generation(TJGdata& g, const std::u16string& in, const std::u16string& out) {
  ASSERT_TRUE(g.OpenTempFile(in));
  g.S_Init();
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(g.SaveTempFile(out));
}

class NoEscape {
 public:
  NoEscape() { platform::SetSeamForTests(&platform::Seams::escapeDown, [] { return false; }); }
  ~NoEscape() { platform::SetSeamForTests(&platform::Seams::escapeDown, nullptr); }
  NoEscape(const NoEscape&) = delete;
  NoEscape& operator=(const NoEscape&) = delete;
};

void RoundTrip(uint32_t seed, int records, bool utf8, int* checked) {
  SCOPED_TRACE("seed " + std::to_string(seed) + (utf8 ? " utf8" : " ansi"));
  TempDir dir;
  const Lines input = FileGen(seed, utf8).Make(records);
  const std::u16string f0 = dir.Path(u"gen0.txt");
  ASSERT_TRUE(platform::WriteTextFile(
      f0, input, utf8 ? platform::Encoding::Utf8 : platform::Encoding::Ansi));

  std::u16string files[5];
  for (int i = 0; i < 5; ++i) files[i] = dir.Path(u"gen" + IntToText(i) + u".txt");
  TJGdata g0, g1, g2, g3;
  Generation(g0, files[0], files[1]);
  Generation(g1, files[1], files[2]);
  Generation(g2, files[2], files[3]);
  Generation(g3, files[3], files[4]);

  // (a) The first generation's model against the prediction from the input model.
  const Origin o{g0.WidF,    g0.CurWid,  g0.CurMjs,  g0.CurMjsC, g0.CurMjsW,
                 g0.CurMjsH, g0.CurMjsD, g0.CurFont, DefaultStyles()};
  std::vector<std::string> want;
  for (const Ent& e : All(g0)) {
    const std::optional<Ent> p = Predict(o, e);
    if (p) want.push_back(Describe(*p));
    // The dialog's count of what is not written back agrees with the writer.
    ASSERT_EQ(p.has_value(), WrittenBack(e)) << "kind " << e.kind;
  }
  std::vector<std::string> got;
  for (const Ent& e : All(g1)) got.push_back(Describe(e));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "entity " << i;
  EXPECT_EQ(g1.MojiCode, utf8);
  EXPECT_EQ(g1.Zusun, g0.Zusun);
  *checked += static_cast<int>(want.size());

  // (b) From the second generation on the file no longer changes. The one exception is in the
  // closing lines, which restore the layer group and layer that the file being read named
  // first. In the first generation's result those can be the state lines of an entity that
  // the writer then refused (they stay, only its bit lines are taken back); the second
  // generation no longer has that entity, and its result opens with the first entity kept. So
  // the second and third results agree up to their closing lines, and from the third on the
  // file is the same byte for byte.
  const std::string b2 = testutil::ReadBytes(files[2]);
  const std::string b3 = testutil::ReadBytes(files[3]);
  EXPECT_TRUE(WithoutClosingLayer(b3) == WithoutClosingLayer(b2))
      << "generation 3 differs from generation 2: " << FirstDifference(b2, b3);
  EXPECT_EQ(b3.substr(b3.size() - ClosingLayerBytes(b3)),
            ClosingLayerOf(g2.CurLGrp, g2.CurLay, b3));
  const std::string b4 = testutil::ReadBytes(files[4]);
  EXPECT_TRUE(b4 == b3) << "generation 4 differs from generation 3: " << FirstDifference(b3, b4);
}

}  // namespace

TEST(RoundTrip, RandomDrawingsOfEveryKind) {
  NoEscape noEscape;
  int checked = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    RoundTrip(seed, 40 + static_cast<int>(seed % 7) * 60, seed % 3 != 0, &checked);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(checked, 15000);
}

TEST(RoundTrip, LargeDrawings) {
  NoEscape noEscape;
  int checked = 0;
  RoundTrip(1001, 30000, true, &checked);
  RoundTrip(1002, 30000, false, &checked);
  EXPECT_GT(checked, 30000);
}

// ---------------------------------------------------------------- fixed cases from files

namespace {

const std::u16string kDefaultFont = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

}  // namespace

TEST(RoundTripFiles, WorkedExample) {
  NoEscape noEscape;
  TempDir dir;
  const std::u16string f = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(f, "\xEF\xBB\xBF" + Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 20",
                                                 "ci 0 0 10 0.5 1.5 1 0"}));
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(f));
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(g.SaveTempFile(f));
  EXPECT_EQ(testutil::ReadBytes(f),
            "\xEF\xBB\xBF" + Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 20",
                                   "ci 0 0 10 0.5 1.5 1 0"}));
}

TEST(RoundTripFiles, RefusedEntityGivesNoBitsToTheNext) {
  NoEscape noEscape;
  TempDir dir;
  const std::u16string f = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(f, Crlf({"lg0", "ly0", "lc1", "lt1", "z3", "5 5 5 5", "ci 0 0 1"}));
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(f));
  ASSERT_EQ(g.EntLineN, 1);
  g.S_Init();
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(g.SaveTempFile(f));
  EXPECT_EQ(testutil::ReadBytes(f), Crlf({"lg0", "ly0", "lc1", "lt1", "ci 0 0 1"}));
  TJGdata back;
  ASSERT_TRUE(back.OpenTempFile(f));
  ASSERT_EQ(back.EntCircN, 1);
  EXPECT_EQ(back.EntCirc[0].att.Attr, 0);
}

TEST(RoundTripFiles, AppendedEntitiesFollowTheReadOnes) {
  NoEscape noEscape;
  TempDir dir;
  const std::u16string f = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(f, "\xEF\xBB\xBF" + Crlf({"lg2", "ly3", "lc4", "lt1", "ci 1 1 1", "pl",
                                                 "0 0 1 0", "1 0 1 1", "#"}));
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(f));
  g.S_Init();
  g.A_LGrp(5);
  g.A_Lay(6);
  g.A_Col(7, 0);
  g.A_Attr(1);
  g.A_Circle(9, 9, 2);
  g.A_Line(TJwwEntAttr{0, 2, 3, 4, 1, 0, 0}, 5, 5, 6, 6);
  g.A_Mjs(0, 2, 2, 0, 3, 0);
  g.A_Text(0, 0, 0, 1, 0, u"added");
  g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(g.SaveTempFile(f));
  EXPECT_EQ(testutil::ReadBytes(f),
            "\xEF\xBB\xBF" +
                Crlf({"lg2", "ly3", "lc4", "lt1", "ci 1 1 1", "lg5", "ly6", "lc7", "z1",
                      "ci 9 9 2", "lg2", "ly3", "lc4", "5 5 6 6", "lg5", "ly6", "cn0 2 2 0 3",
                      "cc0", "cn\"$" + U8(kDefaultFont), "z1", "ch 0 0 1 0 \"added", "lg2",
                      "ly3", "pl", "0 0 1 0", "1 0 1 1", "#"}));
}
