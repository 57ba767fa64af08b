// What OK would do, for the status line while the dialog is open: worked out from the model
// with the rule that OK applies (AppliedRadius) and the checks the writer makes, without
// changing the model, and said in a text that fits the line. It counts what the written file
// will hold: a radius changes when its written text does, and an entity that the writer
// refuses is gone from the drawing after "hd".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tool/Modes.h"
#include "tool/RadiusRules.h"

class TJGdata;

struct TRadiusSummary {
  int32_t entities = 0;  // circles and arcs (ellipses and elliptic arcs with them) in all
  int32_t circles = 0;   // circles whose written radius OK changes
  int32_t arcs = 0;      // arcs, ellipses and elliptic arcs whose written radius OK changes
  int32_t kept = 0;      // written back, but with their radius: the new one cannot be applied
  // Entities of any kind that the result cannot hold (the writer refuses them), and how many
  // of them are circles and arcs.
  int32_t lost = 0;
  int32_t lostRadii = 0;
  // The smallest and largest radius of those that change, now and after OK.
  double beforeMin = 0.0, beforeMax = 0.0;
  double afterMin = 0.0, afterMax = 0.0;
};

TRadiusSummary SummarizeRadii(const TJGdata& jg, const TRadiusChoice& c);

// Whether two numbers are written as the same text (FloatToText), without writing them where
// they plainly differ.
bool SameWrittenText(double a, double b);

// Whether a text fits the status line whole.
using TextFits = std::function<bool(const std::u16string&)>;

// The summary as one line, the most exact one that fits: the numbers with all their digits
// (the host's own), else with 6, 4, then 3 significant digits, or more where fewer would show
// the radii before and after alike (each form first with its words and blanks, then without),
// else without the radii now, the radii at all, and at the last the counts alone. What cannot
// be written back is told in every form that has room for it.
std::u16string PreviewText(const TRadiusSummary& s, const TextFits& fits);

// The mark a refusal begins with, so that it is not taken for a preview.
inline constexpr char16_t kRefusalMark[] = u"× ";

// Why OK refuses that value (FirstRefused), the most exact text that fits: empty, no number,
// too large, or not above 0.
std::u16string RefusalText(const TRefusal& refusal, const TextFits& fits);
