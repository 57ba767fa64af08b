#include "tool/Preview.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwGeometry.h"
#include "exchange/JwwKinds.h"
#include "exchange/JwwWriteBack.h"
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

// The records a walk reads: the count, but never beyond what the array holds.
template <class Rec>
std::size_t Valid(const std::vector<Rec>& recs, int32_t count) {
  return std::min(static_cast<std::size_t>(std::max(count, 0)), recs.size());
}

// Circles (Kind kEntCirc) or arcs: each with the radius OK gives it, or its own where the new
// one cannot be applied, and whether the writer takes it with that radius.
template <int32_t Kind, class Rec>
int32_t WalkRadii(const std::vector<Rec>& recs, int32_t count, const std::array<double, 16>& scales,
                  const TRadiusChoice& c, Tally& t) {
  const std::size_t n = Valid(recs, count);
  int32_t changed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Rec& e = recs[i];
    const std::optional<double> v = AppliedRadius(c, e.cr, e.att.LGrp, scales);
    const double r = v ? *v : e.cr;
    bool written = false;
    if constexpr (Kind == kEntCirc) {
      written = jww::RadiusUsable(r);
    } else {
      written = jww::ArcUsable(r, e.he);
    }
    if (!written) {
      ++t.s.lost;
      ++t.s.lostRadii;
    } else if (!v) {
      ++t.s.kept;
    } else if (!SameWrittenText(*v, e.cr)) {
      ++changed;
      t.Changed(e.cr, *v);
    }
  }
  t.s.entities += static_cast<int32_t>(n);
  return changed;
}

// The entities without a radius of ours that the writer refuses (blocks are never written and
// stay with the host).
int32_t LostOfOtherKinds(const TJGdata& d) {
  int32_t lost = 0;
  jww::ForEachKind([&](const auto& k) {
    constexpr int32_t code = std::decay_t<decltype(k)>::kCode;
    if constexpr (code != kEntCirc && code != kEntArc && code != kEntBlk) {
      const auto& recs = k.Array(d);
      const std::size_t n = Valid(recs, k.Count(d));
      for (std::size_t i = 0; i < n; ++i)
        if (!jww::WrittenBack<code>(recs[i])) ++lost;
    }
  });
  return lost;
}

std::u16string Number(int32_t n) { return IntToText(n); }

// One number when both ends read the same.
std::u16string Range(double lo, double hi, int digits) {
  const std::u16string a = FloatToText(lo, digits);
  const std::u16string b = FloatToText(hi, digits);
  return a == b ? a : a + u"〜" + b;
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
  s.circles = WalkRadii<kEntCirc>(jg.EntCirc, jg.EntCircN, jg.LGrpScale, c, t);
  s.arcs = WalkRadii<kEntArc>(jg.EntArc, jg.EntArcN, jg.LGrpScale, c, t);
  s.lost += LostOfOtherKinds(jg);
  return s;
}

// Two texts of 15 significant digits are alike only where the numbers lie within a unit of the
// 15th digit of the larger, which is at most 1e-14 of it: numbers further apart differ without
// being written (NaN, which compares with nothing, is written).
bool SameWrittenText(double a, double b) {
  if (a == b) return true;
  const double larger = std::max(std::fabs(a), std::fabs(b));
  if (std::fabs(a - b) > 2e-14 * larger) return false;
  char16_t x[kFloatTextMax], y[kFloatTextMax];
  const std::size_t n = WriteFloatText(x, a);
  const std::size_t m = WriteFloatText(y, b);
  return std::u16string_view(x, n) == std::u16string_view(y, m);
}

std::u16string PreviewText(const TRadiusSummary& s, const TextFits& fits) {
  const std::u16string keptNote = s.kept > 0 ? u"・" + Number(s.kept) + u" 個は変更不可" : u"";
  // What the drawing loses is told before anything else is left out.
  const std::u16string lostNote =
      s.lost > 0 ? u"・" + Number(s.lost) + u" 個は書き戻せず消えます" : u"";
  if (s.entities == 0) {
    return FirstThatFits({u"円・円弧がありません" + lostNote, u"円・円弧がありません"}, fits);
  }
  if (s.circles == 0 && s.arcs == 0) {
    if (s.kept > 0 && s.kept == s.entities - s.lostRadii) {
      return FirstThatFits(
          {u"新しい半径が使えません（変更不可 " + Number(s.kept) + u" 個）" + lostNote,
           u"新しい半径が使えません" + lostNote, u"新しい半径が使えません"},
          fits);
    }
    return FirstThatFits({u"半径は変わりません" + keptNote + lostNote,
                          u"半径は変わりません" + lostNote, u"半径は変わりません"},
                         fits);
  }
  std::u16string counts;
  if (s.circles > 0) counts = u"円 " + Number(s.circles);
  if (s.arcs > 0) counts += (counts.empty() ? u"" : u"・") + (u"円弧 " + Number(s.arcs));
  const std::u16string notes = keptNote + lostNote;
  std::vector<std::u16string> texts;
  // Each number form with its words, then without the word and the blanks. A form whose
  // digits would show the radii before and after alike takes the digits that tell them apart;
  // where even all of them do not (the changes only swap radii), no form shows both.
  for (const int digits : {15, 6, 4, 3}) {
    int telling = digits;
    while (telling <= 15 && Range(s.beforeMin, s.beforeMax, telling) ==
                                Range(s.afterMin, s.afterMax, telling))
      ++telling;
    if (telling > 15) break;
    const std::u16string before = Range(s.beforeMin, s.beforeMax, telling);
    const std::u16string after = Range(s.afterMin, s.afterMax, telling);
    texts.push_back(counts + u"：半径 " + before + u" → " + after + notes);
    texts.push_back(counts + u"：" + before + u"→" + after + notes);
  }
  texts.push_back(counts + u"：半径 → " + Range(s.afterMin, s.afterMax, 3) + notes);
  texts.push_back(counts + u" の半径が変わります" + notes);
  texts.push_back(counts + notes);
  if (!keptNote.empty() && !lostNote.empty()) texts.push_back(counts + lostNote);
  texts.push_back(counts);
  return FirstThatFits(texts, fits);
}

std::u16string RefusalText(const TRefusal& refusal, const TextFits& fits) {
  const std::u16string name(refusal.box->value->name);
  const std::u16string mark(kRefusalMark);
  switch (refusal.read.state) {
    case TValueState::Empty:
      return FirstThatFits({mark + name + u"を入力してください", mark + name + u"がありません"},
                           fits);
    case TValueState::NotANumber:
      return FirstThatFits({mark + name + u"が数として読めません", mark + name + u"が読めません"},
                           fits);
    case TValueState::TooLarge:
      return mark + name + u"が大きすぎます";
    case TValueState::Number:
      break;
  }
  return FirstThatFits({mark + name + u"を 0 より大きい数にしてください",
                        mark + name + u"を 0 より大きくしてください",
                        mark + name + u"を 0 より大きく"},
                       fits);
}
