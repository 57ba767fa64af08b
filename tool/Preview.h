// What OK would do, for the status line while the dialog is open: worked out from the model
// with the rule that OK applies (AppliedRadius), without changing the model, and said in a
// text that fits the line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tool/Modes.h"
#include "tool/RadiusRules.h"

class TJGdata;

struct TRadiusSummary {
  int32_t entities = 0;  // circles and arcs (ellipses and elliptic arcs with them) in all
  int32_t circles = 0;   // circles whose radius OK changes
  int32_t arcs = 0;      // arcs, ellipses and elliptic arcs whose radius OK changes
  int32_t kept = 0;      // keep their radius because the new one cannot be applied
  // The smallest and largest radius of those that change, now and after OK.
  double beforeMin = 0.0, beforeMax = 0.0;
  double afterMin = 0.0, afterMax = 0.0;
};

TRadiusSummary SummarizeRadii(const TJGdata& jg, const TRadiusChoice& c);

// Whether a text fits the status line whole.
using TextFits = std::function<bool(const std::u16string&)>;

// A radius as the status line shows it: with digits 15, the form of every number the program
// writes (FloatToText), which is what the host will receive; with fewer, rounded to that many
// significant digits in the same form.
std::u16string RadiusText(double v, int digits);

// The summary as one line, the most exact one that fits: the numbers with all their digits
// (the host's own), else with 6, 4, then 3 significant digits (each form first with its words
// and blanks, then without), else without the radii now, the radii at all, and at the last the
// counts alone.
std::u16string PreviewText(const TRadiusSummary& s, const TextFits& fits);

// Why OK refuses the value of that box, with the mode that is checked: a value of the checked
// mode is asked for; one of another mode is named as the reason, since its mode is not in use.
std::u16string RefusalText(const TValueBox& refused, int32_t checkedMode, const TextFits& fits);
