// The command buffer, the state commands and the result file.
//
// Every attribute of the hand-over format holds for all following entities until a line sets
// it again, so each state command remembers what it last wrote and writes only when the value
// changes or its send flag is up. Each line is built in one pass, without a string per word:
// a result can hold a million lines.
#include <algorithm>
#include <utility>

#include "exchange/JwwEncoding.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwEmitter.h"
#include "exchange/JwwStateNumbers.h"
#include "platform/files.h"
#include "util/MyFunc.h"

namespace {

// The host's default font: "<ＭＳ ゴシック>". A plain array: a string made before main could
// not be given up when memory runs short there, and would end the program.
constexpr char16_t kDefaultFont[] = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

// Layer group and layer are written in uppercase hexadecimal without leading zeros; a negative
// value shows the eight digits of its 32-bit two's complement.
void AppendHexText(std::u16string& out, int32_t v) {
  char16_t digits[8];
  std::size_t n = 0;
  uint32_t u = static_cast<uint32_t>(v);
  do {
    digits[n++] = u"0123456789ABCDEF"[u & 0xFu];
    u >>= 4;
  } while (u != 0);
  while (n > 0) out.push_back(digits[--n]);
}

// Two's-complement addition: a colour or line-type number near the top of the range wraps
// instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

// ---- command buffer

// The line goes into the arena of the buffer's thread; s is never one of the buffer's lines,
// which growing may move.
void TJGdata::SendMem(const std::u16string& s) { emitter_->AppendLine(s); }

void TJGdata::SendMem(std::u16string&& s) { emitter_->AppendLine(s); }

void TJGdata::StopJwwGaibu() {
  // The attribute state is kept on purpose: later commands are still compared with what was
  // last written.
  emitter_->Empty();
}

void TJGdata::S_Init() {
  w_LGrp = 0;
  w_Lay = 0;
  w_Col = 1;
  w_Ltp = 1;
  w_Wid = 0;
  w_Mjs = 1;
  w_MjsW = 2.0;
  w_MjsH = 2.0;
  w_MjsD = 0.0;
  w_MjsC = 1;
  w_Mbs = 0;
  w_Font = kDefaultFont;
  w_PtCol = 1;
  w_SlCol = 0;
  w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
  w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
}

bool TJGdata::SaveTempFile(const std::u16string& fn) {
  bool ok = false;
  const std::size_t n = t_MemN > 0 ? std::min(static_cast<std::size_t>(t_MemN), t_Mem.size()) : 0;
  // What the walk has written already, when this is its file and form; else it is given up
  // and the file is written here as ever.
  if (emitter_->Save(fn, jww::ResultEncoding(MojiCode), t_Mem.data(), n)) return true;
  // The host expects a file even when there is nothing to do. "hq" is also what the file says
  // while it is written in place (where no new file can be made beside it), until the rest is
  // on the disk: a kill then leaves no "hd" in front of half a result.
  static const std::u16string kNothing = u"hq";
  if (n == 0) {
    ok = platform::WriteTextFile(fn, &kNothing, 1, jww::ResultEncoding(MojiCode), &kNothing);
  } else {
    ok = platform::WriteTextFile(fn, t_Mem.data(), n, jww::ResultEncoding(MojiCode), &kNothing);
  }
  // The host must find no result rather than a stale one it would carry out again.
  if (!ok && FileFound(fn)) FileRemove(fn);
  return ok;
}

void TJGdata::S_Comment(const std::u16string& s) {
  std::u16string& line = emitter_->NewLine(u"h#");
  line += s;
  emitter_->SendLine();
}

void TJGdata::S_Area() {
  std::u16string& line = emitter_->NewLine(u"hn");
  for (const double v : {AreaX1, AreaY1, AreaX2, AreaY2}) {
    line.push_back(u' ');
    AppendFloatText(line, v);
  }
  emitter_->SendLine();
}

// ---- state commands

void TJGdata::S_LGrp(int32_t lgrp) {
  if (!w_FlgLGrp && lgrp == w_LGrp) return;
  std::u16string& line = emitter_->NewLine(u"lg");
  AppendHexText(line, lgrp);
  emitter_->SendLine();
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  // The host reads a layer relative to its group, so a group line is always followed by one.
  w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay) {
  if (!w_FlgLay && lay == w_Lay) return;
  std::u16string& line = emitter_->NewLine(u"ly");
  AppendHexText(line, lay);
  emitter_->SendLine();
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::S_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = jww::ColNum(*this, col);
  if (!w_FlgCol && col == w_Col) return;
  std::u16string& line = emitter_->NewLine(u"lc");
  AppendIntText(line, col);
  emitter_->SendLine();
  w_Col = col;
  w_FlgCol = false;
  w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = jww::LtpNum(*this, ltp);
  if (!w_FlgLtp && ltp == w_Ltp) return;
  std::u16string& line = emitter_->NewLine(u"lt");
  AppendIntText(line, ltp);
  emitter_->SendLine();
  w_Ltp = ltp;
  w_FlgLtp = false;
}

void TJGdata::S_Wid(int32_t wid) {
  // Widths go back only to a host that handed them over.
  if (!WidF) return;
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  if (!w_FlgWid && wid == w_Wid) return;
  std::u16string& line = emitter_->NewLine(u"lw");
  AppendIntText(line, wid);
  emitter_->SendLine();
  w_Wid = wid;
  w_FlgWid = false;
}

// A style outside the table stands for the host's current one, with its sizes when that is the
// free style 0; shared by the text style command and its appender.
void jww::NormaliseMjs(const TJGdata& d, int32_t& mjs, double& mw, double& mh, double& md,
                       int32_t& col, int32_t mode) {
  if (mode == 1) col = ColNum(d, col);
  if (mjs < 0 || mjs > 10) {
    mjs = d.CurMjs;
    if (mjs == 0) {
      mw = d.CurMjsW;
      mh = d.CurMjsH;
      md = d.CurMjsD;
      col = d.CurMjsC;
    }
  }
}

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  jww::NormaliseMjs(*this, mjs, mw, mh, md, col, mode);
  const bool changed =
      w_FlgMjs || mjs != w_Mjs ||
      (mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC));
  if (!changed) return;
  std::u16string& line = emitter_->NewLine(u"cn");
  if (mjs != 0) {
    AppendIntText(line, mjs);
  } else {
    line.push_back(u'0');
    for (const double v : {mw, mh, md, static_cast<double>(col)}) {
      line.push_back(u' ');
      AppendFloatText(line, v);
    }
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
  }
  emitter_->SendLine();
  w_Mjs = mjs;
  w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs) {
  if (mbs < 0 || mbs > 8) mbs = 0;
  if (!w_FlgMbs && mbs == w_Mbs) return;
  std::u16string& line = emitter_->NewLine(u"cc");
  AppendIntText(line, mbs);
  emitter_->SendLine();
  w_Mbs = mbs;
  w_FlgMbs = false;
}

void TJGdata::S_Font(const std::u16string& fnt) {
  const std::u16string& font = (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
  if (!w_FlgFont && font == w_Font) return;
  // After the quote the rest of the line is one word, so a font name may hold blanks.
  std::u16string& line = emitter_->NewLine(u"cn\"$");
  line += font;
  emitter_->SendLine();
  w_Font = font;
  w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = jww::ColNum(*this, col);
  if (!w_FlgPCol && col == w_PtCol) return;
  std::u16string& line = emitter_->NewLine(u"pn");
  AppendIntText(line, col);
  emitter_->SendLine();
  w_PtCol = col;
  w_FlgPCol = false;
}

void TJGdata::S_SCol(int32_t col) {
  if (col < 0 || col > 0xFFFFFF) col = 0;
  // The RGB value only means something while colour 10 is the one in force, so it is
  // repeated whenever another colour was written last.
  if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && col == w_SlCol) return;
  std::u16string& line = emitter_->NewLine(u"lc10 ");
  AppendIntText(line, col);
  emitter_->SendLine();
  w_SlCol = col;
  w_FlgSCol = false;
  w_Col = 10;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
  const auto component = [](int32_t c) { return (c < 0 || c > 255) ? 0 : c; };
  const int32_t value = RGBValue(component(r), component(g), component(b));
  if (!w_FlgSCol && value == w_SlCol) return;
  std::u16string& line = emitter_->NewLine(u"lc10 ");
  AppendIntText(line, value);
  emitter_->SendLine();
  w_SlCol = value;
  w_FlgSCol = false;
}

// ---- attribute bits: they belong to the next entity only, so there is no state

void TJGdata::S_Attr(int32_t att) {
  if ((att & 31) == 0) return;  // most entities have none
  S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  if (at1) emitter_->AppendLine(u"z1");
  if (at2) emitter_->AppendLine(u"z2");
  if (at3) emitter_->AppendLine(u"z3");
  // "z5" includes what "z4" says.
  if (at4 && !at5) emitter_->AppendLine(u"z4");
  if (at5) emitter_->AppendLine(u"z5");
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

// ---- number to code conversions

int32_t jww::ColNum(const TJGdata& d, int32_t col) {
  if (col <= 0) return d.CurCol;
  if (col <= 9) return col;
  return WrapAdd(col, 91);
}

int32_t jww::LtpNum(const TJGdata& d, int32_t ltp) {
  if (ltp <= 0) return d.CurLtp;
  if (ltp <= 9) return ltp;
  if (ltp <= 18) return ltp + 1;
  return WrapAdd(ltp, 12);
}

int32_t jww::ColRGB(int32_t col) {
  struct Rgb {
    int32_t r, g, b;
  };
  static constexpr Rgb kLow[] = {{0, 192, 192}, {0, 0, 0},     {0, 192, 0},
                                 {192, 192, 0}, {192, 0, 192}, {0, 0, 255},
                                 {0, 128, 128}, {255, 0, 128}, {255, 128, 255}};  // 1..9
  static constexpr Rgb kHigh[] = {
      {0, 0, 0},     {255, 0, 0},    {0, 255, 0},     {0, 0, 255},
      {255, 255, 0}, {255, 0, 255},  {0, 255, 255},   {0, 0, 0},
      {192, 0, 128}, {192, 128, 64}, {255, 128, 0},   {128, 192, 128},
      {0, 128, 255}, {128, 64, 255}, {192, 192, 192}, {128, 128, 128}};  // 101..116
  const Rgb* c = nullptr;
  if (col >= 1 && col <= 9) c = &kLow[col - 1];
  if (col >= 101 && col <= 116) c = &kHigh[col - 101];
  return c ? RGBValue(c->r, c->g, c->b) : 0;
}
