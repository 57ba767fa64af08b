// The form layer with the radius dialog's table: what the user meets whichever implementation
// runs (headless natively, real windows under Windows): the controls' places, the tab order,
// the radio group, Enter and Escape, and the show and close events.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/seams.h"
#include "tests/testutil.h"
#include "tool/Form1Def.h"
#include "tool/Modes.h"

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#include <imm.h>
#endif

namespace {

using platform::Control;
using platform::Form;

std::vector<std::u16string> Names(const std::vector<Control*>& cs) {
  std::vector<std::u16string> r;
  for (const Control* c : cs) r.push_back(c->Name());
  return r;
}

std::string Joined(const std::vector<std::u16string>& names) {
  std::string s;
  for (const auto& n : names) s += testutil::U8(n) + " ";
  return s;
}

// The mode table's radio buttons and value boxes, and the upper panel's tab stops as it gives
// them: each mode's radio button, its own value box, its minimum's; then the buttons.
std::vector<std::u16string_view> Radios() {
  std::vector<std::u16string_view> r;
  for (const TModeDef& m : kModes) r.push_back(m.radio);
  return r;
}
std::vector<std::u16string_view> ValueEdits() {
  std::vector<std::u16string_view> e;
  for (const TValueBox& b : ValueBoxes()) e.push_back(b.value->edit);
  return e;
}
std::vector<std::u16string> TabStopsByModes() {
  std::vector<std::u16string> all;
  for (const TModeDef& m : kModes) {
    all.emplace_back(m.radio);
    all.emplace_back(m.own.edit);
    if (m.minimum.Present()) all.emplace_back(m.minimum.edit);
  }
  all.insert(all.end(), {u"Button1", u"Button2"});
  return all;
}

template <class T>
T& Get(const Form& f, std::u16string_view name) {
  T* c = f.Find<T>(name);
  EXPECT_NE(c, nullptr) << testutil::U8(std::u16string(name));
  if (c == nullptr) throw std::runtime_error("missing control");
  return *c;
}

TEST(Form1Layout, ControlsSitOnTheirPanelsInsideTheClientArea) {
  Form f(Form1Def());
  ASSERT_EQ(f.Controls().size(), Form1Def().controls.size());
  EXPECT_EQ(f.ClientWidth(), 284);
  EXPECT_EQ(f.ClientHeight(), 271);
  for (const auto& c : f.Controls()) {
    SCOPED_TRACE(testutil::U8(c->Name()));
    const bool panel = c->Kind() == platform::ControlKind::Panel;
    // Every control but the two panels lies on a panel, inside its bevel. (RadioButton5 is
    // wider than the room to the panel's right edge, which clips it: its caption is shorter.)
    ASSERT_EQ(c->Parent() == nullptr, panel);
    const int32_t w = panel ? f.ClientWidth() : c->Parent()->Width();
    const int32_t h = panel ? f.ClientHeight() : c->Parent()->Height();
    const int32_t inset = panel ? 0 : 1;
    EXPECT_GE(c->Left(), inset);
    EXPECT_GE(c->Top(), inset);
    if (c->Name() != u"RadioButton5") {
      EXPECT_LE(c->Left() + c->Width(), w - inset);
    }
    EXPECT_LE(c->Top() + c->Height(), h - inset);
  }
  // The two panels split the client area without a gap.
  const Control& p1 = Get<platform::Panel>(f, u"Panel1");
  const Control& p2 = Get<platform::Panel>(f, u"Panel2");
  EXPECT_EQ(p1.Top() + p1.Height(), p2.Top());
  EXPECT_EQ(p2.Top() + p2.Height(), 271);
  EXPECT_EQ(Get<platform::Button>(f, u"Button1").Parent(), &p2);
  EXPECT_EQ(Get<platform::Edit>(f, u"Edit7").Parent(), &p1);
}

TEST(Form1Layout, ButtonsInputMethodAndStatusLine) {
  Form f(Form1Def());
  EXPECT_TRUE(Get<platform::Button>(f, u"Button1").IsDefault());
  EXPECT_FALSE(Get<platform::Button>(f, u"Button1").IsCancel());
  EXPECT_TRUE(Get<platform::Button>(f, u"Button2").IsCancel());
  EXPECT_FALSE(Get<platform::Button>(f, u"Button2").IsDefault());
  // Every value box takes numbers only.
  for (const std::u16string_view e : ValueEdits())
    EXPECT_EQ(Get<platform::Edit>(f, e).Ime(), platform::ImeMode::Disabled);
  EXPECT_EQ(Get<platform::Label>(f, u"LabelM").Alignment(), platform::TextAlign::Center);
  EXPECT_EQ(Get<platform::Button>(f, u"Button1").Text(), u"ＯＫ (&Y)");
  EXPECT_EQ(Get<platform::Button>(f, u"Button2").Text(), u"キャンセル (&N)");
  EXPECT_EQ(f.Caption(), u"Kelvo－円弧半径変更");
  EXPECT_EQ(f.GetColor(), platform::MakeColor(192, 220, 192));
  EXPECT_EQ(f.FontName(), u"Tahoma");
  EXPECT_EQ(f.FontHeight(), 13);
}

// Tab walks the upper panel mode by mode, each increment's minimum right after the increment,
// then the buttons; of the radio buttons only the checked one is a stop (the arrow keys move
// inside the group).
TEST(Form1Layout, TabOrderGoesModeByMode) {
  Form f(Form1Def());
  f.Show();
  EXPECT_EQ(f.Focused(), f.Find<Control>(u"RadioButton1"));
  const std::vector<std::u16string> all = TabStopsByModes();
  for (const std::u16string_view checked : Radios()) {
    Get<platform::RadioButton>(f, checked).SetChecked(true);
    std::vector<std::u16string> want;
    for (const std::u16string& n : all)
      if (n.rfind(u"Radio", 0) != 0 || n == checked) want.push_back(n);
    EXPECT_EQ(Joined(Names(f.TabSequence())), Joined(want));
  }
  f.Close();
}

TEST(Form1Layout, RadioButtonsFormOneGroup) {
  Form f(Form1Def());
  f.Show();
  const std::vector<std::u16string_view> radios = Radios();
  int clicks = 0;
  Get<platform::RadioButton>(f, u"RadioButton4").OnClick = [&] { ++clicks; };
  for (const std::u16string_view pick : radios) {
    Get<platform::RadioButton>(f, pick).Click();
    for (const std::u16string_view r : radios)
      EXPECT_EQ(Get<platform::RadioButton>(f, r).Checked(), r == pick)
          << testutil::U8(pick) << " clicked, " << testutil::U8(r);
  }
  EXPECT_EQ(clicks, 1);
  f.Close();
}

struct Recorder {
  std::vector<std::string> events;
  void Wire(Form& f) {
    f.OnShow = [this] { events.push_back("show"); };
    f.OnClose = [this] { events.push_back("close"); };
    Get<platform::Button>(f, u"Button1").OnClick = [this] { events.push_back("ok"); };
    Get<platform::Button>(f, u"Button2").OnClick = [this] { events.push_back("cancel"); };
  }
};

TEST(Form1Keys, EnterInAnEditBoxIsOkAndEscapeIsCancel) {
  Form f(Form1Def());
  Recorder r;
  r.Wire(f);
  f.Show();
  Get<platform::Edit>(f, u"Edit3").SetFocus();
  f.PressEnter();
  f.PressEscape();
  Get<platform::Button>(f, u"Button2").SetFocus();
  f.PressEnter();  // Enter on a focused push button clicks that button
  EXPECT_EQ(r.events, (std::vector<std::string>{"show", "ok", "cancel", "cancel"}));
  f.Close();
}

TEST(Form1Events, ShowAndCloseHappenOnce) {
  Form f(Form1Def());
  Recorder r;
  r.Wire(f);
  f.OnShow = [&] {
    r.events.push_back("show");
    // While the form is being shown it may fill and move itself.
    Get<platform::Edit>(f, u"Edit1").SetText(u"12.5");
    f.SetLeft(70);
    f.SetTop(90);
  };
  EXPECT_FALSE(f.Shown());
  f.Show();
  f.Show();
  EXPECT_TRUE(f.Shown());
  EXPECT_EQ(Get<platform::Edit>(f, u"Edit1").Text(), u"12.5");
  EXPECT_EQ(f.Left(), 70);
  EXPECT_EQ(f.Top(), 90);
  f.Close();
  f.Close();
  f.PressEnter();  // a closed form takes no more keys
  EXPECT_TRUE(f.Closed());
  EXPECT_EQ(r.events, (std::vector<std::string>{"show", "close"}));
}

TEST(Form1Events, LabelRepaintIsHeardAtOnce) {
  Form f(Form1Def());
  f.Show();
  auto& label = Get<platform::Label>(f, u"LabelM");
  std::vector<std::u16string> painted;
  label.OnRepaint = [&](const std::u16string& t) { painted.push_back(t); };
  label.SetText(u"円データ変更中です");
  label.Repaint();
  EXPECT_EQ(painted, (std::vector<std::u16string>{u"円データ変更中です"}));
  EXPECT_EQ(label.Text(), u"円データ変更中です");
  f.Close();
}

TEST(Application, RunShowsTheFormLetsTheUserActAndEndsWithIt) {
  Form f(Form1Def());
  Recorder r;
  r.Wire(f);
  Get<platform::Button>(f, u"Button2").OnClick = [&] {
    r.events.push_back("cancel");
    f.Close();
  };
  platform::Application& app = platform::TheApplication();
  app.SetUserForTests([](Form& form) { form.PressEscape(); });
  app.Run(f);
  app.SetUserForTests(nullptr);
  EXPECT_EQ(r.events, (std::vector<std::string>{"show", "cancel", "close"}));
}

// Where a window opens: kept where it is seen whole, else moved the least way onto the
// nearest monitor's work area. Monitors: the primary 0..1920 x 0..1080 with a task bar of 40
// below, a second one to its left (negative coordinates), a third one above the primary.
TEST(PlaceOnScreen, KeepsWhatIsSeenAndMovesTheRestTheLeastWay) {
  using platform::ScreenRect;
  const std::vector<ScreenRect> monitors = {
      {0, 0, 1920, 1040}, {-1280, 56, 0, 1080}, {0, -1200, 1600, -40}};
  struct Case {
    const char* what;
    int32_t left, top, width, height;
    std::vector<ScreenRect> areas;
    int32_t x, y;
  };
  const int32_t w = 290, h = 300;
  const Case cases[] = {
      {"inside the primary", 50, 50, w, h, monitors, 50, 50},
      {"touching every edge of the work area", 0, 0, 1920, 1040, monitors, 0, 0},
      {"out over the left edge", -10, 50, w, h, {monitors[0]}, 0, 50},
      {"out over the top edge", 50, -10, w, h, {monitors[0]}, 50, 0},
      {"out over the right edge", 1700, 50, w, h, monitors, 1630, 50},
      {"on the task bar", 50, 900, w, h, monitors, 50, 740},
      {"far off to the bottom right", 5000, 5000, w, h, monitors, 1630, 740},
      {"far off to the top left, nearest the third", -3000, -3000, w, h, monitors, 0, -1200},
      {"far off to the top left, primary alone", -3000, -3000, w, h, {monitors[0]}, 0, 0},
      {"far off below the second", -900, 4000, w, h, monitors, -900, 780},
      {"wholly on the second, left of the primary", -1000, 100, w, h, monitors, -1000, 100},
      {"wholly on the third, above the primary", 100, -900, w, h, monitors, 100, -900},
      {"across the border, mostly on the primary", -100, 100, w, h, monitors, 0, 100},
      {"across the border, mostly on the second", -200, 100, w, h, monitors, -290, 100},
      {"in the gap above the second, nearest the second", -600, 0, w, 40, monitors, -600, 56},
      {"larger than the work area: its top left corner", 300, 200, 2500, 1500, monitors, 0, 0},
      {"the far edge beyond 32 bits", INT32_MAX - 10, INT32_MAX - 10, w, h, monitors, 1630, 740},
      {"the lowest position", INT32_MIN, INT32_MIN, w, h, {monitors[0]}, 0, 0},
      {"no screen at all", 5000, -5000, w, h, {}, 5000, -5000},
  };
  for (const Case& c : cases) {
    const platform::ScreenPoint at =
        platform::PlaceOnScreen(c.left, c.top, c.width, c.height, c.areas);
    EXPECT_EQ(at, (platform::ScreenPoint{c.x, c.y})) << c.what << ": " << at.x << "," << at.y;
  }
}

// The layout's pixels on displays of other dpi, rounded as Windows' MulDiv rounds (halves away
// from zero), so that at 96 dpi every pixel stays where it is.
TEST(DisplayScaling, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, want;
  };
  const Case cases[] = {
      {271, 120, 96, 339},  // 338.75
      {230, 120, 96, 288},  // 287.5, a half
      {271, 144, 96, 407},  // 406.5, a half
      {41, 144, 96, 62},    // 61.5
      {13, 144, 96, 20},    // 19.5
      {13, 120, 96, 16},    // 16.25
      {41, 168, 96, 72},    // 71.75
      {1, 120, 96, 1},      // 1.25
      {-1, 144, 96, -2},    // -1.5: away from zero, not up
      {-1, 120, 96, -1},    // -1.25
      {5, 1, -2, -3},       // -2.5 with a negative divisor
      {-5, -1, 2, 3},       // 2.5 from two negatives
      {7, 3, 1, 21},
      {0, 144, 96, 0},
      {INT32_MAX, 1, 1, INT32_MAX},
      {INT32_MAX, 2, 1, -1},  // beyond 32 bits
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // the product itself needs 62 bits
      {5, 5, 0, -1},          // no divisor
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::MulDivRounded(c.a, c.b, c.c), c.want)
        << c.a << " * " << c.b << " / " << c.c;
}

// The dialog's table at the usual display scalings: 96 dpi keeps every pixel, 192 doubles it,
// and between them every value is rounded on its own.
TEST(DisplayScaling, DialogLayoutAtEachDpi) {
  const platform::FormDef& def = Form1Def();
  struct Case {
    int32_t dpi;
    int32_t clientWidth, clientHeight, font;
    // Edit3 (32, 88, 89 x 21) and the lower panel (0, 230, 284 x 41)
    int32_t editLeft, editTop, editWidth, editHeight, panelTop, panelHeight;
  };
  const Case cases[] = {
      {96, 284, 271, 13, 32, 88, 89, 21, 230, 41},
      {120, 355, 339, 16, 40, 110, 111, 26, 288, 51},
      {144, 426, 407, 20, 48, 132, 134, 32, 345, 62},
      {192, 568, 542, 26, 64, 176, 178, 42, 460, 82},
      {72, 213, 203, 10, 24, 66, 67, 16, 173, 31},
  };
  const auto find = [&def](std::u16string_view name) {
    for (const platform::ControlDef& c : def.controls)
      if (c.name == name) return c;
    ADD_FAILURE() << "no control " << testutil::U8(std::u16string(name));
    return platform::ControlDef{};
  };
  const platform::ControlDef edit = find(u"Edit3"), panel = find(u"Panel2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    using platform::ScaleForDpi;
    EXPECT_EQ(ScaleForDpi(def.clientWidth, c.dpi), c.clientWidth);
    EXPECT_EQ(ScaleForDpi(def.clientHeight, c.dpi), c.clientHeight);
    EXPECT_EQ(ScaleForDpi(def.fontHeight, c.dpi), c.font);
    EXPECT_EQ(ScaleForDpi(edit.left, c.dpi), c.editLeft);
    EXPECT_EQ(ScaleForDpi(edit.top, c.dpi), c.editTop);
    EXPECT_EQ(ScaleForDpi(edit.width, c.dpi), c.editWidth);
    EXPECT_EQ(ScaleForDpi(edit.height, c.dpi), c.editHeight);
    EXPECT_EQ(ScaleForDpi(panel.top, c.dpi), c.panelTop);
    EXPECT_EQ(ScaleForDpi(panel.height, c.dpi), c.panelHeight);
  }
}

// Where the rounding of a position and of a size would leave a control one pixel short of or
// beyond its parent's edge, the edge wins: the lower panel ends on the window's bottom edge and
// meets the upper one at every dpi, and controls inside a parent keep their own values.
TEST(DisplayScaling, EdgesOnTheParentsEdgeStayThere) {
  using platform::LayoutRect;
  struct Case {
    int32_t dpi;
    LayoutRect r;
    int32_t parentWidth, parentHeight;
    LayoutRect want;
  };
  const Case cases[] = {
      {96, {0, 230, 284, 41}, 284, 271, {0, 230, 284, 41}},
      {144, {0, 230, 284, 41}, 284, 271, {0, 345, 426, 62}},
      {168, {0, 230, 284, 41}, 284, 271, {0, 403, 497, 71}},   // 41 alone would give 72, past 474
      {168, {0, 0, 284, 230}, 284, 271, {0, 0, 497, 403}},     // meets the lower panel at 403
      {264, {0, 230, 284, 41}, 284, 271, {0, 633, 781, 112}},  // 113 alone, past 745
      {168, {1, 213, 282, 16}, 284, 230, {2, 373, 494, 28}},   // inside the bevel: its own values
      {168, {32, 184, 89, 21}, 284, 230, {56, 322, 156, 37}},
  };
  for (const Case& c : cases) {
    const LayoutRect got = platform::ScaleForDpi(c.r, c.parentWidth, c.parentHeight, c.dpi);
    EXPECT_EQ(got, c.want) << c.dpi << " dpi, " << c.r.top << "+" << c.r.height << ": " << got.left
                           << "," << got.top << " " << got.width << "x" << got.height;
  }
}

// Our light green gives way to the system's colours while high contrast is on, and where the
// system's text colour (a dark scheme's white) could not be read on it.
TEST(SystemColors, HighContrastOrUnreadableTextTakesTheSystemsColours) {
  using platform::MakeColor;
  const platform::Color green = MakeColor(192, 220, 192), black = MakeColor(0, 0, 0),
                        white = MakeColor(255, 255, 255), yellow = MakeColor(255, 255, 0);
  EXPECT_NEAR(platform::ContrastRatio(black, white), 21.0, 1e-9);
  EXPECT_NEAR(platform::ContrastRatio(white, black), 21.0, 1e-9);
  EXPECT_NEAR(platform::ContrastRatio(green, green), 1.0, 1e-9);
  EXPECT_NEAR(platform::ContrastRatio(black, green), 14.25, 0.05);
  EXPECT_NEAR(platform::ContrastRatio(white, green), 1.47, 0.01);
  struct Case {
    bool highContrast;
    platform::Color text, form;
    bool system;
  };
  const Case cases[] = {
      {false, black, green, false},  // the usual scheme: our green with black text
      {true, black, green, true},    // high contrast, whatever its text colour
      {false, white, green, true},   // a dark scheme's white text on the green
      {false, yellow, green, true},
      {false, MakeColor(0, 0, 128), green, false},
      {false, white, platform::kDefaultColor, false},  // no colour of its own to give way
      {true, black, platform::kDefaultColor, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::UseSystemColors(c.highContrast, c.text, c.form), c.system)
        << c.highContrast << " " << std::hex << c.text << " on " << c.form;
}

// What the user types raises the box's change event; what the program sets and the moves of
// the focus do not. The focus selects the box's whole text, so typing replaces it.
TEST(Form1Edit, OnlyTheUsersChangesAreChanges) {
  Form f(Form1Def());
  auto& edit = Get<platform::Edit>(f, u"Edit3");
  edit.SetText(u"100");  // before the window is seen
  f.Show();
  std::vector<std::u16string> changes;
  for (const std::u16string_view e : ValueEdits()) {
    auto& box = Get<platform::Edit>(f, e);
    box.OnChange = [&changes, &box] { changes.push_back(box.Name() + u"=" + box.Text()); };
  }
  edit.SetText(u"1");
  for (std::size_t i = 0; i < TabStopsByModes().size(); ++i) f.PressTab();  // round and back
  edit.SetFocus();
  EXPECT_EQ(edit.Selection(), (platform::Edit::Range{0, 1}));
  EXPECT_TRUE(changes.empty());
  edit.TypeForTests(u"2.5");  // replaces the selected text
  edit.TypeForTests(u"0");    // goes in at the caret
  edit.SetFocus();
  edit.TypeForTests(u"");     // deletes the selection
  edit.TypeForTests(u"");     // nothing left to delete: no change
  EXPECT_EQ(changes, (std::vector<std::u16string>{u"Edit3=2.5", u"Edit3=2.50", u"Edit3="}));
  EXPECT_EQ(edit.Text(), u"");
  f.Close();
}

// Tab walks the tab stops round, from the last back to the first, selecting each box's text.
TEST(Form1Keys, TabWalksTheTabStopsRound) {
  Form f(Form1Def());
  Get<platform::Edit>(f, u"Edit2").SetText(u"12.5");
  f.Show();
  Get<platform::Edit>(f, u"Edit1").SetFocus();
  // The stops with the first radio button checked, from the one after Edit1 round to Edit1.
  std::vector<std::u16string> stops;
  for (const std::u16string& n : TabStopsByModes())
    if (n.rfind(u"Radio", 0) != 0 || n == kModes.front().radio) stops.push_back(n);
  ASSERT_EQ(stops[1], u"Edit1");
  std::vector<std::u16string> want(stops.begin() + 2, stops.end());
  want.insert(want.end(), stops.begin(), stops.begin() + 2);
  std::vector<std::u16string> walk;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    f.PressTab();
    walk.push_back(f.Focused() != nullptr ? f.Focused()->Name() : u"nothing");
  }
  EXPECT_EQ(Joined(walk), Joined(want));
  f.PressTab();
  EXPECT_EQ(Get<platform::Edit>(f, u"Edit2").Selection(), (platform::Edit::Range{0, 4}));
  f.Close();
}

#ifdef _WIN32
// The real window: its frame, its client area and every control's window where the table
// puts it.
// The font height a window uses, in pixels (negative: the character height).
LONG FontHeightOf(HWND h) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (font == nullptr || GetObjectW(font, sizeof lf, &lf) == 0) return 0;
  return lf.lfHeight;
}

// Every control's window, the client area and the font where the table puts them at the
// window's dpi.
void ExpectLayoutAt(const Form& f, int32_t dpi) {
  using platform::ScaleForDpi;
  HWND h = static_cast<HWND>(f.Handle());
  RECT rc;
  GetClientRect(h, &rc);
  EXPECT_EQ(rc.right - rc.left, ScaleForDpi(284, dpi));
  EXPECT_EQ(rc.bottom - rc.top, ScaleForDpi(271, dpi));
  GetWindowRect(h, &rc);
  EXPECT_EQ(rc.right - rc.left, f.Width());
  EXPECT_EQ(rc.bottom - rc.top, f.Height());
  for (const auto& c : f.Controls()) {
    SCOPED_TRACE(testutil::U8(c->Name()));
    HWND ch = static_cast<HWND>(c->Handle());
    RECT r;
    GetWindowRect(ch, &r);
    MapWindowPoints(nullptr, GetParent(ch), reinterpret_cast<POINT*>(&r), 2);
    // At these dpi every value scales on its own (the edge rule changes none of them).
    EXPECT_EQ(r.left, ScaleForDpi(c->Left(), dpi));
    EXPECT_EQ(r.top, ScaleForDpi(c->Top(), dpi));
    EXPECT_EQ(r.right - r.left, ScaleForDpi(c->Width(), dpi));
    EXPECT_EQ(r.bottom - r.top, ScaleForDpi(c->Height(), dpi));
    if (c->Kind() != platform::ControlKind::Panel) {  // a panel shows no text
      EXPECT_EQ(FontHeightOf(ch), -ScaleForDpi(13, dpi));
    }
  }
}

// Moved onto a display of another dpi, the window takes the rectangle the system offers (which
// it asked for beforehand) and lays itself out again; and back.
TEST(Form1Window, LaysItselfOutAgainAtAnotherDpi) {
  Form f(Form1Def());
  f.Show();
  HWND h = static_cast<HWND>(f.Handle());
  const int32_t start = f.Dpi();
  for (const int32_t dpi : {144, 192, 120, start}) {
    SCOPED_TRACE(dpi);
    SIZE size{};
    ASSERT_TRUE(SendMessageW(h, 0x02E4 /* WM_GETDPISCALEDSIZE */, static_cast<WPARAM>(dpi),
                             reinterpret_cast<LPARAM>(&size)));
    RECT offered{30, 40, 30 + size.cx, 40 + size.cy};
    SendMessageW(h, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&offered));
    EXPECT_EQ(f.Dpi(), dpi);
    RECT rc;
    GetWindowRect(h, &rc);
    EXPECT_EQ(rc.left, 30);
    EXPECT_EQ(rc.top, 40);
    ExpectLayoutAt(f, dpi);
  }
  f.Close();
}

TEST(Form1Window, NativeWindowMatchesTheTable) {
  Form f(Form1Def());
  f.Show();
  HWND h = static_cast<HWND>(f.Handle());
  ExpectLayoutAt(f, f.Dpi());
  RECT rc;
  GetClientRect(h, &rc);
  // The test programs have no manifest; the display here is at 96 dpi.
  EXPECT_EQ(rc.right - rc.left, 284);
  EXPECT_EQ(rc.bottom - rc.top, 271);
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_EQ(style & WS_THICKFRAME, 0);
  for (const auto& c : f.Controls()) {
    SCOPED_TRACE(testutil::U8(c->Name()));
    HWND ch = static_cast<HWND>(c->Handle());
    ASSERT_NE(ch, nullptr);
    RECT r;
    GetWindowRect(ch, &r);
    MapWindowPoints(nullptr, GetParent(ch), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c->Left());
    EXPECT_EQ(r.top, c->Top());
    EXPECT_EQ(r.right - r.left, c->Width());
    EXPECT_EQ(r.bottom - r.top, c->Height());
    HWND parent = c->Parent() ? static_cast<HWND>(c->Parent()->Handle()) : h;
    EXPECT_EQ(GetParent(ch), parent);
    if (c->Kind() == platform::ControlKind::Edit) {
      // No value box has an input context: the editor cannot be switched on there.
      HIMC imc = ImmGetContext(ch);
      EXPECT_EQ(imc, nullptr);
      if (imc != nullptr) ImmReleaseContext(ch, imc);
    }
  }
  f.Close();
}

HWND Hwnd(const Control& c) { return static_cast<HWND>(c.Handle()); }

// The text of the tool of window tool in the tooltip window that form owns; nullopt without one.
std::optional<std::wstring> TipText(HWND form, HWND tool) {
  for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip != nullptr;
       tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (GetWindow(tip, GW_OWNER) != form) continue;
    wchar_t text[512] = {};
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = form;
    ti.uId = reinterpret_cast<UINT_PTR>(tool);
    ti.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&ti));
    return std::wstring(text);
  }
  return std::nullopt;
}

// A label's hint is its window's tooltip: the form's one tooltip holds it as the label's tool
// (the label tells of the pointer's moves), and an empty hint leaves nothing to show.
TEST(Form1Window, LabelHintIsItsTooltip) {
  Form f(Form1Def());
  f.Show();
  HWND h = static_cast<HWND>(f.Handle());
  auto& label = Get<platform::Label>(f, u"LabelM");
  EXPECT_NE(GetWindowLongPtrW(Hwnd(label), GWL_STYLE) & SS_NOTIFY, 0);
  EXPECT_FALSE(TipText(h, Hwnd(label)).has_value()) << "a tooltip before any hint";
  label.SetHint(u"円 2・円弧 1：半径 4〜10 → 4E307〜1E308・2 個は変更不可");
  EXPECT_EQ(TipText(h, Hwnd(label)),
            std::wstring(L"円 2・円弧 1：半径 4〜10 → 4E307〜1E308・2 個は変更不可"));
  label.SetHint(u"半径は変わりません");
  EXPECT_EQ(TipText(h, Hwnd(label)), std::wstring(L"半径は変わりません"));
  label.SetHint(u"");
  EXPECT_EQ(TipText(h, Hwnd(label)), std::wstring());
  f.Close();
}

// Hands what is queued to the dialog manager, as the message loop does.
void Pump(HWND form) {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (IsDialogMessageW(form, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A key pressed at the focused control, as the message loop hands it to the dialog manager.
void Key(HWND form, WPARAM key) {
  MSG m{};
  m.hwnd = GetFocus();
  m.message = WM_KEYDOWN;
  m.wParam = key;
  m.lParam = 1;
  if (!IsDialogMessageW(form, &m)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  Pump(form);
}

// The focus and the push button that shows the default frame, as the user sees them.
std::string FocusAndFrame(const Form& f) {
  std::string s = f.Focused() ? testutil::U8(f.Focused()->Name()) : "nothing";
  for (const char16_t* b : {u"Button1", u"Button2"}) {
    const LONG_PTR type =
        GetWindowLongPtrW(Hwnd(Get<platform::Button>(f, b)), GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_DEFPUSHBUTTON) s += "/" + testutil::U8(b);
  }
  return s;
}

// The dialog manager's keys in the real window: the first focus, Tab through both panels with
// the default frame on OK except while Cancel has the focus, an edit box's text selected when
// Tab enters it, and the focus given back when the window is activated again.
TEST(Form1Window, TabDefaultFrameAndFocusMemory) {
  Form f(Form1Def());
  Get<platform::Edit>(f, u"Edit1").SetText(u"100");
  f.Show();
  HWND h = static_cast<HWND>(f.Handle());
  Pump(h);
  // Round the stops with the first radio button checked: the frame on OK but on Cancel.
  std::vector<std::string> want;
  for (const std::u16string& n : TabStopsByModes())
    if (n.rfind(u"Radio", 0) != 0 || n == kModes.front().radio)
      want.push_back(testutil::U8(n) + (n == u"Button2" ? "/Button2" : "/Button1"));
  want.push_back(want.front());
  std::vector<std::string> walk = {FocusAndFrame(f)};
  while (walk.size() < want.size()) {
    Key(h, VK_TAB);
    walk.push_back(FocusAndFrame(f));
  }
  EXPECT_EQ(walk, want);
  Key(h, VK_TAB);
  DWORD from = 1, to = 0;
  SendMessageW(Hwnd(Get<platform::Edit>(f, u"Edit1")), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
               reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 3u);

  // Another window takes the activation and gives it back: the focus returns where it was.
  Get<platform::Edit>(f, u"Edit3").SetFocus();
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetActiveWindow(other);
  Pump(h);
  EXPECT_NE(GetActiveWindow(), h);
  SetActiveWindow(h);
  Pump(h);
  EXPECT_EQ(FocusAndFrame(f), "Edit3/Button1");
  DestroyWindow(other);
  f.Close();
}

// The status line is painted at once, while no message is handled: right after Repaint its
// pixels show the text on the panel's green, whatever covered them before.
TEST(Form1Window, StatusLineIsPaintedWithoutTheMessageLoop) {
  Form f(Form1Def());
  f.Show();
  HWND h = static_cast<HWND>(f.Handle());
  Pump(h);
  auto& label = Get<platform::Label>(f, u"LabelM");
  HWND lh = Hwnd(label);
  label.SetText(u"円データ変更中です");
  HDC dc = GetDC(lh);
  ASSERT_NE(dc, nullptr);
  RECT rc;
  GetClientRect(lh, &rc);
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  label.Repaint();
  int black = 0, green = 0, other = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c == RGB(0, 0, 0)) ++black;
      else if (c == RGB(192, 220, 192)) ++green;
      else ++other;
    }
  }
  ReleaseDC(lh, dc);
  // The text is dark on green; anti-aliasing gives shades of both.
  EXPECT_GT(green, (rc.right * rc.bottom) / 2);
  EXPECT_GT(black + other, 50);
  EXPECT_LT(black + other, (rc.right * rc.bottom) / 3);
  f.Close();
}

// High contrast: the form and its panels take the system's face and text colours (here white
// on black), not our light green; and back when the mode ends. The scheme's window text is
// black, readable on the green, so only the mode makes the change. (Wine cannot switch the
// mode on, so the probe stands in for the system's setting.)
TEST(Form1Window, HighContrastShowsTheSystemsColours) {
  const int items[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_WINDOW, COLOR_WINDOWTEXT};
  COLORREF saved[4];
  for (int i = 0; i < 4; ++i) saved[i] = GetSysColor(items[i]);
  const COLORREF dark[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
  Form f(Form1Def());
  f.Show();
  HWND h = static_cast<HWND>(f.Handle());
  Pump(h);
  HWND label = Hwnd(Get<platform::Label>(f, u"Label2"));
  // Counts the pixels of the label that are its background and those of its text.
  const auto look = [label](COLORREF background) {
    RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(label);
    RECT rc;
    GetClientRect(label, &rc);
    int bg = 0, readable = 0, all = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
      for (int x = rc.left; x < rc.right; ++x, ++all) {
        const COLORREF c = GetPixel(dc, x, y);
        if (c == background) ++bg;
        else if (platform::ContrastRatio(c, background) >= 4.5) ++readable;
      }
    }
    ReleaseDC(label, dc);
    return std::vector<int>{bg * 2 > all, readable > 20};
  };
  EXPECT_EQ(look(RGB(192, 220, 192)), (std::vector<int>{1, 1})) << "the usual colours";

  platform::SetSeamForTests(&platform::Seams::highContrast, [] { return true; });
  SetSysColors(4, items, dark);
  SendMessageW(h, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  Pump(h);
  EXPECT_EQ(look(RGB(0, 0, 0)), (std::vector<int>{1, 1})) << "high contrast";
  RECT panel;
  HWND p1 = Hwnd(Get<platform::Panel>(f, u"Panel1"));
  GetClientRect(p1, &panel);
  HDC dc = GetDC(p1);
  EXPECT_EQ(GetPixel(dc, 150, 70), RGB(0, 0, 0)) << "the panel's face";
  ReleaseDC(p1, dc);

  platform::SetSeamForTests(&platform::Seams::highContrast, nullptr);
  SetSysColors(4, items, saved);
  Pump(h);
  EXPECT_EQ(look(RGB(192, 220, 192)), (std::vector<int>{1, 1})) << "after high contrast";
  f.Close();
}

void Type(std::initializer_list<WORD> keys);

// Typing, pasting and deleting in the real box are the user's changes; the program's text is not.
TEST(Form1Window, PasteAndDeleteAreChangesToo) {
  Form f(Form1Def());
  auto& edit = Get<platform::Edit>(f, u"Edit3");
  f.Show();
  HWND h = static_cast<HWND>(f.Handle());
  Pump(h);
  int changes = 0;
  edit.OnChange = [&changes] { ++changes; };
  edit.SetText(u"100");
  EXPECT_EQ(changes, 0);
  edit.SetFocus();
  ASSERT_TRUE(OpenClipboard(h));
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(mem, nullptr);
  std::memcpy(GlobalLock(mem), L"2.5", 8);
  GlobalUnlock(mem);
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
  SendMessageW(Hwnd(edit), WM_PASTE, 0, 0);
  EXPECT_EQ(edit.Text(), u"2.5");
  EXPECT_EQ(changes, 1);
  SendMessageW(Hwnd(edit), EM_SETSEL, 0, -1);
  SendMessageW(Hwnd(edit), WM_CLEAR, 0, 0);
  EXPECT_EQ(edit.Text(), u"");
  EXPECT_EQ(changes, 2);
  Type({'7'});
  Pump(h);
  EXPECT_EQ(edit.Text(), u"7");
  EXPECT_EQ(changes, 3);
  f.Close();
}

// Keys typed on the keyboard: the system queues them for the focused window.
void Type(std::initializer_list<WORD> keys) {
  std::vector<INPUT> in;
  for (WORD k : keys) {
    for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT i{};
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = k;
      i.ki.dwFlags = up;
      in.push_back(i);
    }
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

Form* g_timedForm = nullptr;
void CALLBACK CloseTimedForm(HWND, UINT, UINT_PTR, DWORD) {
  if (g_timedForm != nullptr) g_timedForm->Close();
}

// The arrow keys move the check through the radio buttons in tab order, over the edit boxes
// between them and round the ends, through the program's own message loop.
// What a handler throws inside the message loop (no memory) does not pass through the system's
// frames, which may swallow it or end the program: the loop throws it again once the message
// is handled, out to the program block.
TEST(Form1Window, WhatAHandlerThrowsComesOutOfTheLoop) {
  Form f(Form1Def());
  bool clicked = false;
  Get<platform::Button>(f, u"Button1").OnClick = [&clicked] {
    clicked = true;
    throw std::bad_alloc();
  };
  // Should the key never arrive, the form closes all the same and the test fails.
  g_timedForm = &f;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10000, CloseTimedForm);
  platform::Application& app = platform::TheApplication();
  app.SetUserForTests([](Form& form) {
    Get<platform::Edit>(form, u"Edit1").SetFocus();
    Type({VK_RETURN});
  });
  bool thrown = false;
  try {
    app.Run(f);
  } catch (const std::bad_alloc&) {
    thrown = true;
  }
  app.SetUserForTests(nullptr);
  KillTimer(nullptr, timer);
  g_timedForm = nullptr;
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(thrown);
}

TEST(Form1Window, ArrowKeysWalkTheRadioGroup) {
  Form f(Form1Def());
  std::vector<std::string> seen;
  const std::vector<std::u16string_view> radios = Radios();
  const std::string last = testutil::U8(radios.back());
  for (const std::u16string_view r : radios) {
    auto& radio = Get<platform::RadioButton>(f, r);
    radio.OnClick = [&f, &seen, &radio] {
      seen.push_back(testutil::U8(radio.Name()) + (radio.Checked() ? "+" : "-") +
                     (f.Focused() == &radio ? "" : " without the focus"));
      if (seen.size() == 5) f.Close();
    };
  }
  // Should the keys never arrive, the form closes all the same and the test fails.
  g_timedForm = &f;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10000, CloseTimedForm);
  platform::Application& app = platform::TheApplication();
  app.SetUserForTests([](Form& form) {
    Get<platform::RadioButton>(form, u"RadioButton1").SetFocus();
    Type({VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT, VK_LEFT});
  });
  app.Run(f);
  app.SetUserForTests(nullptr);
  KillTimer(nullptr, timer);
  g_timedForm = nullptr;
  // Down, right, up, left, and left again from the first: round to the last.
  EXPECT_EQ(seen, (std::vector<std::string>{"RadioButton2+", "RadioButton3+", "RadioButton2+",
                                            "RadioButton1+", last + "+"}));
  for (const std::u16string_view r : radios)
    EXPECT_EQ(Get<platform::RadioButton>(f, r).Checked(), r == radios.back());
}
#endif

}  // namespace
