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
#include "platform/replace.h"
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

// The change rule of every state command: its line (the keyword, then the value as format
// writes it) goes out when its send flag is up or the value differs from the one it last wrote;
// then that value is kept and the flag lowered. False when nothing was written.
template <class V, class Format>
bool SendState(jww::Emitter& out, bool& flag, V& kept, const V& value, const char16_t* keyword,
               Format&& format) {
  if (!flag && value == kept) return false;
  format(out.NewLine(keyword), value);
  out.SendLine();
  kept = value;
  flag = false;
  return true;
}
const auto kHex = [](std::u16string& line, int32_t v) { AppendHexText(line, v); };
const auto kInt = [](std::u16string& line, int32_t v) { AppendIntText(line, v); };

}  // namespace

// ---- command buffer

// The line goes into the arena of the buffer's thread; s is never one of the buffer's lines,
// which growing may move.
void TJGdata::SendMem(const std::u16string& s) { emitter_->AppendLine(s); }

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
  const platform::Encoding encoding = jww::ResultEncoding(MojiCode);
  // What the walk has written already, when this is its file and form; else it is given up
  // and the file is written here as ever.
  if (emitter_->Save(fn, encoding)) return true;
  // The host expects a file even when there is nothing to do. "hq" is also what the file says
  // while it is written in place (where no new file can be made beside it), until the rest is
  // on the disk: a kill then leaves no "hd" in front of half a result.
  const std::string mark = encoding == platform::Encoding::Utf8 ? "\xEF\xBB\xBF" : "";
  const std::string nothing = mark + "hq\r\n";
  const bool any = t_MemN > 0;
  const bool ok = platform::ReplaceFileContent(
      fn,
      [&](platform::ByteSink& sink) {
        if (!any) return sink.Put(nothing.data(), nothing.size());
        if (!mark.empty() && !sink.Put(mark.data(), mark.size())) return false;
        return t_Mem.ForEachPiece(encoding, [&sink](std::string_view piece) {
          return sink.Put(piece.data(), piece.size());
        });
      },
      platform::InPlace(platform::InPlace::kBehindStub, nothing));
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
  // The host reads a layer relative to its group, so a group line is always followed by one.
  if (SendState(*emitter_, w_FlgLGrp, w_LGrp, lgrp, u"lg", kHex)) w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay) { SendState(*emitter_, w_FlgLay, w_Lay, lay, u"ly", kHex); }

void TJGdata::S_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = jww::ColNum(*this, col);
  if (SendState(*emitter_, w_FlgCol, w_Col, col, u"lc", kInt)) w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = jww::LtpNum(*this, ltp);
  SendState(*emitter_, w_FlgLtp, w_Ltp, ltp, u"lt", kInt);
}

void TJGdata::S_Wid(int32_t wid) {
  // Widths go back only to a host that handed them over.
  if (!WidF) return;
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  SendState(*emitter_, w_FlgWid, w_Wid, wid, u"lw", kInt);
}

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  jww::NormaliseMjs(*this, mjs, mw, mh, md, col, mode);
  // The free style 0 carries its sizes and colour: one of them changed is a change of style.
  if (mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC))
    w_FlgMjs = true;
  SendState(*emitter_, w_FlgMjs, w_Mjs, mjs, u"cn", [&](std::u16string& line, int32_t style) {
    AppendIntText(line, style);
    if (style != 0) return;
    for (const double v : {mw, mh, md, static_cast<double>(col)}) {
      line.push_back(u' ');
      AppendFloatText(line, v);
    }
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
  });
}

void TJGdata::S_Mbs(int32_t mbs) {
  if (mbs < 0 || mbs > 8) mbs = 0;
  SendState(*emitter_, w_FlgMbs, w_Mbs, mbs, u"cc", kInt);
}

void TJGdata::S_Font(const std::u16string& fnt) {
  const std::u16string& font = (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
  // After the quote the rest of the line is one word, so a font name may hold blanks.
  SendState(*emitter_, w_FlgFont, w_Font, font, u"cn\"$",
            [](std::u16string& line, const std::u16string& f) { line += f; });
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = jww::ColNum(*this, col);
  SendState(*emitter_, w_FlgPCol, w_PtCol, col, u"pn", kInt);
}

void TJGdata::S_SCol(int32_t col) {
  if (col < 0 || col > 0xFFFFFF) col = 0;
  // The RGB value only means something while colour 10 is the one in force, so it is
  // repeated whenever another colour was written last.
  if (w_FlgCol || w_Col != 10) w_FlgSCol = true;
  if (SendState(*emitter_, w_FlgSCol, w_SlCol, col, u"lc10 ", kInt)) {
    w_Col = 10;
    w_FlgCol = false;
  }
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
  const auto component = [](int32_t c) { return (c < 0 || c > 255) ? 0 : c; };
  const int32_t value = RGBValue(component(r), component(g), component(b));
  SendState(*emitter_, w_FlgSCol, w_SlCol, value, u"lc10 ", kInt);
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
