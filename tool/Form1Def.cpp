// The radius dialog: a fixed 284 x 271 client area, the mode choices and their values on the
// upper panel, OK and Cancel on the lower one. The form cannot be resized, so the positions
// below are final: the lower panel sits on the bottom edge, the upper one fills the rest, and
// the status line runs along the bottom of the upper panel inside its 1-pixel bevel. These are
// the pixels at 96 dpi; the window scales them to its display.
//
// Tab walks the upper panel mode by mode, each value box right after its radio button and each
// increment's minimum right after the increment: typing into a box checks its mode, so a
// minimum reached by Tab must be its own mode's, not the box of the mode beside it.
#include "tool/Form1Def.h"

#include <array>

namespace {

using platform::ControlDef;
using platform::ControlKind;
using platform::ImeMode;
using platform::TextAlign;

constexpr platform::Color kGreen = platform::MakeColor(192, 220, 192);

constexpr ControlDef Panel(std::u16string_view name, int32_t top, int32_t height, int32_t tab) {
  return {.name = name, .kind = ControlKind::Panel, .left = 0, .top = top, .width = 284,
          .height = height, .tabOrder = tab, .color = kGreen};
}

constexpr ControlDef Radio(std::u16string_view name, int32_t left, int32_t top, int32_t width,
                           int32_t tab, std::u16string_view caption, bool checked = false) {
  return {.name = name, .kind = ControlKind::RadioButton, .parent = u"Panel1", .left = left,
          .top = top, .width = width, .height = 17, .tabOrder = tab, .caption = caption,
          .checked = checked};
}

// Every value box takes numbers only: with the input method editor on, digits typed
// full-width would read as 0.
constexpr ControlDef EditBox(std::u16string_view name, int32_t left, int32_t top, int32_t tab) {
  return {.name = name, .kind = ControlKind::Edit, .parent = u"Panel1", .left = left, .top = top,
          .width = 89, .height = 21, .tabOrder = tab, .ime = ImeMode::Disabled};
}

constexpr ControlDef Caption(std::u16string_view name, int32_t left, int32_t top, int32_t width,
                             std::u16string_view caption, TextAlign align = TextAlign::Left) {
  return {.name = name, .kind = ControlKind::Label, .parent = u"Panel1", .left = left,
          .top = top, .width = width, .height = 16, .caption = caption, .align = align};
}

constexpr std::array<ControlDef, 19> kControls = {{
    Panel(u"Panel1", 0, 230, 0),
    Panel(u"Panel2", 230, 41, 1),
    {.name = u"Button1", .kind = ControlKind::Button, .parent = u"Panel2", .left = 4, .top = 4,
     .width = 85, .height = 35, .tabOrder = 0, .caption = u"ＯＫ (&Y)", .isDefault = true},
    {.name = u"Button2", .kind = ControlKind::Button, .parent = u"Panel2", .left = 100, .top = 4,
     .width = 130, .height = 35, .tabOrder = 1, .caption = u"キャンセル (&N)", .isCancel = true},
    Radio(u"RadioButton1", 8, 8, 113, 0, u"実寸値指定", true),
    EditBox(u"Edit1", 32, 32, 1),
    Radio(u"RadioButton2", 160, 8, 113, 2, u"図寸値指定"),
    EditBox(u"Edit2", 184, 32, 3),
    Radio(u"RadioButton3", 8, 64, 113, 4, u"倍率指定"),
    EditBox(u"Edit3", 32, 88, 5),
    Radio(u"RadioButton4", 8, 120, 137, 6, u"実寸増減値指定"),
    EditBox(u"Edit4", 32, 144, 7),
    Radio(u"RadioButton5", 160, 120, 137, 9, u"図寸増減値指定"),
    EditBox(u"Edit5", 184, 144, 10),
    Caption(u"Label2", 32, 168, 53, u"最小値："),
    EditBox(u"Edit6", 32, 184, 8),
    Caption(u"Label3", 184, 168, 53, u"最小値："),
    EditBox(u"Edit7", 184, 184, 11),
    Caption(u"LabelM", 1, 213, 282, u"", TextAlign::Center),
}};

constexpr platform::FormDef kForm1 = {
    .caption = u"Kelvo－円弧半径変更",
    .clientWidth = 284,
    .clientHeight = 271,
    .color = kGreen,
    .fontName = u"Tahoma",
    .fontHeight = 13,
    .iconId = kKelvoIconId,
    .minimizeBox = true,
    .maximizeBox = false,
    .controls = kControls,
};

}  // namespace

const platform::FormDef& Form1Def() { return kForm1; }
