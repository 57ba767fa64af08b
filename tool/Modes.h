// The dialog's five ways of setting a radius, in one table: each mode's radio button, its own
// value box and, for the increments, the box of the minimum, with where the rules take each
// value from, its default and how a refusal names it. The handlers, the preview, the first
// focus and the settings file all loop over this table; a mode of its own elsewhere would be
// a place to forget when a mode is added.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tool/RadiusRules.h"
#include "tool/ValueText.h"

// One value box of the dialog.
struct TModeValue {
  // n of the box Edit<n> and of the settings file's line 3 + n; 0: no value (a mode without a
  // minimum). The boxes are numbered without gaps from 1.
  int32_t box = 0;
  std::u16string_view edit{};          // the box's control
  double TRadiusChoice::*field = nullptr;  // where the rules take the value from
  double defaultValue = 0.0;           // without a settings file
  // OK, with this box's mode checked, refuses a text that is no number and, where this is
  // set, a number at 0 or below (an increment may be any number).
  bool mustBePositive = false;
  std::u16string_view name{};          // the value as a refusal names it

  constexpr bool Present() const { return box > 0; }
};

struct TModeDef {
  RadiusMode mode{};                   // rm, as the settings file stores it
  std::u16string_view radio{};         // its radio button
  TModeValue own{};                    // the value the mode is about
  TModeValue minimum{};                // the increments' lower bound; absent for the others
};

inline constexpr std::array<TModeDef, 5> kModes = {{
    {RadiusMode::RealSize, u"RadioButton1",
     {1, u"Edit1", &TRadiusChoice::realRadius, 100.0, true, u"実寸値"}, {}},
    {RadiusMode::DrawingSize, u"RadioButton2",
     {2, u"Edit2", &TRadiusChoice::drawingRadius, 100.0, true, u"図寸値"}, {}},
    {RadiusMode::Factor, u"RadioButton3",
     {3, u"Edit3", &TRadiusChoice::factor, 1.0, true, u"倍率"}, {}},
    {RadiusMode::RealStep, u"RadioButton4",
     {4, u"Edit4", &TRadiusChoice::realStep, 0.0, false, u"実寸増減値"},
     {6, u"Edit6", &TRadiusChoice::realMinimum, 0.001, true, u"実寸の最小値"}},
    {RadiusMode::DrawingStep, u"RadioButton5",
     {5, u"Edit5", &TRadiusChoice::drawingStep, 0.0, false, u"図寸増減値"},
     {7, u"Edit7", &TRadiusChoice::drawingMinimum, 0.001, true, u"図寸の最小値"}},
}};

// The number of value boxes: each mode's own and its minimum where it has one.
inline constexpr std::size_t kValueCount = [] {
  std::size_t n = 0;
  for (const TModeDef& m : kModes) n += m.minimum.Present() ? 2u : 1u;
  return n;
}();

// A value box with the mode it belongs to.
struct TValueBox {
  const TModeValue* value = nullptr;
  const TModeDef* mode = nullptr;
};

// Every value box in the order of its number (Edit1, Edit2, ...): the order of the settings
// file and the order in which a refused OK looks for the first refused value.
const std::array<TValueBox, kValueCount>& ValueBoxes();

// The value box Edit<box> (1 .. kValueCount); both null for any other number.
TValueBox ValueBoxOf(int32_t box);

// The mode of that number (rm); nullptr for a number that names none.
const TModeDef* ModeOf(int32_t rm);

// What the seven boxes say: each box's text read (ReadValueText) in the order of ValueBoxes.
using TValueReads = std::array<TValueRead, kValueCount>;

// The values as the rules take them: 0 for a text that is no number.
void TakeValues(const TValueReads& reads, TRadiusChoice& c);

// Why OK refuses a value: the box, and how its text read.
struct TRefusal {
  const TValueBox* box = nullptr;
  TValueRead read{};
};

// The first value that OK refuses with mode rm checked, or none (box null). Only the checked
// mode's own value and its minimum are looked at, in that order: another mode's values are not
// used, and a 0 left in one of them must not refuse an OK (mending it would check its mode).
TRefusal FirstRefused(int32_t rm, const TValueReads& reads);
