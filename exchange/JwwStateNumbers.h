// The numbers that the state commands and the appenders use, from what their caller gave and
// the host's current settings (the model's Cur… fields).
#pragma once

#include <cstdint>

class TJGdata;

namespace jww {

// A colour or line type as the host numbers it: 0 or less the current one, 1..9 as given,
// higher ones shifted to the host's own range (mode 1 of the commands).
int32_t ColNum(const TJGdata& d, int32_t col);
int32_t LtpNum(const TJGdata& d, int32_t ltp);
// The RGB value of a host colour number (1..9, 101..116); 0 for any other.
int32_t ColRGB(int32_t col);
// A text style as sent: an unknown style number takes the current style, and for the free
// style 0 its sizes and colour too; mode 1 renumbers the colour as ColNum does.
void NormaliseMjs(const TJGdata& d, int32_t& mjs, double& mw, double& mh, double& md,
                  int32_t& col, int32_t mode);

}  // namespace jww
