#include "tool/Preview.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "util/MyFunc.h"

namespace {

struct Tally {
  TRadiusSummary& s;
  bool first = true;

  void Changed(double before, double after) {
    if (first) {
      s.beforeMin = s.beforeMax = before;
      s.afterMin = s.afterMax = after;
      first = false;
      return;
    }
    s.beforeMin = std::min(s.beforeMin, before);
    s.beforeMax = std::max(s.beforeMax, before);
    s.afterMin = std::min(s.afterMin, after);
    s.afterMax = std::max(s.afterMax, after);
  }
};

// The records the rule walks: the count, but never beyond what the array holds.
template <class Rec>
std::size_t Valid(const std::vector<Rec>& recs, int32_t count) {
  return std::min(static_cast<std::size_t>(std::max(count, 0)), recs.size());
}

template <class Rec>
int32_t Walk(const std::vector<Rec>& recs, int32_t count, const std::array<double, 16>& scales,
             const TRadiusChoice& c, Tally& t) {
  const std::size_t n = Valid(recs, count);
  int32_t changed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Rec& e = recs[i];
    const std::optional<double> v = AppliedRadius(c, e.cr, e.att.LGrp, scales);
    if (!v) {
      ++t.s.kept;
    } else if (*v != e.cr) {
      ++changed;
      t.Changed(e.cr, *v);
    }
  }
  t.s.entities += static_cast<int32_t>(n);
  return changed;
}

std::u16string Number(int32_t n) { return IntToText(n); }

std::u16string Range(double lo, double hi, int digits) {
  if (lo == hi) return RadiusText(lo, digits);
  return RadiusText(lo, digits) + u"〜" + RadiusText(hi, digits);
}

// The first text that fits; the last one when none does (there is nothing shorter to say).
std::u16string FirstThatFits(const std::vector<std::u16string>& texts, const TextFits& fits) {
  for (const std::u16string& t : texts)
    if (fits(t)) return t;
  return texts.back();
}

}  // namespace

TRadiusSummary SummarizeRadii(const TJGdata& jg, const TRadiusChoice& c) {
  TRadiusSummary s;
  Tally t{s};
  s.circles = Walk(jg.EntCirc, jg.EntCircN, jg.LGrpScale, c, t);
  s.arcs = Walk(jg.EntArc, jg.EntArcN, jg.LGrpScale, c, t);
  return s;
}

std::u16string RadiusText(double v, int digits) {
  if (digits >= 15) return FloatToText(v);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  // The exponent as FloatToText writes it: "E15", "E-5", without sign or leading zeros.
  std::u16string out;
  for (const char* p = buf; *p != '\0'; ++p) {
    out += static_cast<char16_t>(*p);
    if (*p != 'E') continue;
    ++p;
    if (*p == '-') out += u'-';
    if (*p == '-' || *p == '+') ++p;
    while (*p == '0' && p[1] != '\0') ++p;
    for (; *p != '\0'; ++p) out += static_cast<char16_t>(*p);
    break;
  }
  return out;
}

std::u16string PreviewText(const TRadiusSummary& s, const TextFits& fits) {
  if (s.entities == 0) return u"円・円弧がありません";
  const std::u16string kept = Number(s.kept) + u" 個は変更不可";
  if (s.circles == 0 && s.arcs == 0) {
    if (s.kept == s.entities)
      return FirstThatFits({u"新しい半径が使えません（変更不可 " + Number(s.kept) + u" 個）",
                            u"新しい半径が使えません"},
                           fits);
    if (s.kept > 0) return FirstThatFits({u"半径は変わりません・" + kept, u"半径は変わりません"}, fits);
    return u"半径は変わりません";
  }
  std::u16string counts;
  if (s.circles > 0) counts = u"円 " + Number(s.circles);
  if (s.arcs > 0) counts += (counts.empty() ? u"" : u"・") + (u"円弧 " + Number(s.arcs));
  const std::u16string suffix = s.kept > 0 ? u"・" + kept : u"";
  std::vector<std::u16string> texts;
  // Each number form with its words, then without the word and the blanks.
  for (const int digits : {15, 6, 4, 3}) {
    const std::u16string before = Range(s.beforeMin, s.beforeMax, digits);
    const std::u16string after = Range(s.afterMin, s.afterMax, digits);
    texts.push_back(counts + u"：半径 " + before + u" → " + after + suffix);
    texts.push_back(counts + u"：" + before + u"→" + after + suffix);
  }
  texts.push_back(counts + u"：半径 → " + Range(s.afterMin, s.afterMax, 3) + suffix);
  texts.push_back(counts + u" の半径が変わります" + suffix);
  texts.push_back(counts + suffix);
  return FirstThatFits(texts, fits);
}

std::u16string RefusalText(const TValueBox& refused, int32_t checkedMode, const TextFits& fits) {
  const std::u16string name(refused.value->name);
  if (static_cast<int32_t>(refused.mode->mode) == checkedMode)
    return FirstThatFits({name + u"を 0 より大きい数にしてください",
                          name + u"を 0 より大きくしてください", name + u"を 0 より大きく"},
                         fits);
  // Its mode is not in use, which is why the user must be told that it counts all the same.
  return FirstThatFits({u"使わない" + name + u"も 0 より大きくしてください",
                        u"使わない" + name + u"も 0 より大きく", name + u"が 0 以下です"},
                       fits);
}
