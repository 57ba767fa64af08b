// The numbers of the state commands and the appenders: colour and line-type numbers as the
// host codes them, the RGB value of a colour code, and a text style as sent.
#include "exchange/JwwStateNumbers.h"

#include "exchange/JwwGaibu.h"
#include "util/MyFunc.h"

namespace {

// Two's-complement addition: a colour or line-type number near the top of the range wraps
// instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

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
