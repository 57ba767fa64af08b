// The form layer with the radius dialog's table: what the user meets whichever implementation
// runs (headless natively, real windows under Windows): the controls' places, the tab order,
// the radio group, Enter and Escape, and the show and close events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/form.h"
#include "tests/testutil.h"
#include "tool/Form1Def.h"

#ifdef _WIN32
#include <windows.h>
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
  for (const char16_t* e : {u"Edit1", u"Edit2", u"Edit3", u"Edit4", u"Edit5"})
    EXPECT_EQ(Get<platform::Edit>(f, e).Ime(), platform::ImeMode::Disabled);
  for (const char16_t* e : {u"Edit6", u"Edit7"})
    EXPECT_EQ(Get<platform::Edit>(f, e).Ime(), platform::ImeMode::Normal);
  EXPECT_EQ(Get<platform::Label>(f, u"LabelM").Alignment(), platform::TextAlign::Center);
  EXPECT_EQ(Get<platform::Button>(f, u"Button1").Text(), u"ＯＫ (&Y)");
  EXPECT_EQ(Get<platform::Button>(f, u"Button2").Text(), u"キャンセル (&N)");
  EXPECT_EQ(f.Caption(), u"Kelvo－円弧半径変更");
  EXPECT_EQ(f.GetColor(), platform::MakeColor(192, 220, 192));
  EXPECT_EQ(f.FontName(), u"Tahoma");
  EXPECT_EQ(f.FontHeight(), 13);
}

// Tab walks the upper panel, then the buttons; of the radio buttons only the checked one is a
// stop (the arrow keys move inside the group).
TEST(Form1Layout, TabOrderFollowsTheCheckedRadioButton) {
  Form f(Form1Def());
  f.Show();
  EXPECT_EQ(Joined(Names(f.TabSequence())),
            "RadioButton1 Edit1 Edit2 Edit3 Edit4 Edit5 Edit6 Edit7 Button1 Button2 ");
  EXPECT_EQ(f.Focused(), f.Find<Control>(u"RadioButton1"));
  Get<platform::RadioButton>(f, u"RadioButton5").SetChecked(true);
  EXPECT_EQ(Joined(Names(f.TabSequence())),
            "Edit1 Edit2 Edit3 Edit4 RadioButton5 Edit5 Edit6 Edit7 Button1 Button2 ");
  f.Close();
}

TEST(Form1Layout, RadioButtonsFormOneGroup) {
  Form f(Form1Def());
  f.Show();
  const char16_t* radios[] = {u"RadioButton1", u"RadioButton2", u"RadioButton3",
                              u"RadioButton4", u"RadioButton5"};
  int clicks = 0;
  Get<platform::RadioButton>(f, u"RadioButton4").OnClick = [&] { ++clicks; };
  for (const char16_t* pick : radios) {
    Get<platform::RadioButton>(f, pick).Click();
    for (const char16_t* r : radios)
      EXPECT_EQ(Get<platform::RadioButton>(f, r).Checked(), std::u16string_view(r) == pick)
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
  EXPECT_TRUE(f.Closed());
  EXPECT_EQ(r.events, (std::vector<std::string>{"show", "cancel", "close"}));
}

#ifdef _WIN32
// The real window: its frame, its client area and every control's window where the table
// puts it.
TEST(Form1Window, NativeWindowMatchesTheTable) {
  Form f(Form1Def());
  f.Show();
  HWND h = static_cast<HWND>(f.Handle());
  if (h == nullptr) GTEST_SKIP() << "no window system (Wine without a display)";
  RECT rc;
  GetClientRect(h, &rc);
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
    if (auto* e = dynamic_cast<platform::Edit*>(c.get())) {
      HIMC imc = ImmGetContext(ch);
      EXPECT_EQ(imc == nullptr, e->Ime() == platform::ImeMode::Disabled);
      if (imc != nullptr) ImmReleaseContext(ch, imc);
    }
  }
  f.Close();
}
#endif

}  // namespace
