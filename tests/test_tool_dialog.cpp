// The whole dialog run, in-process: a temporary folder stands in for the program's folder with
// JWC_TEMP.TXT and the settings file Kelvo.dat; the dialog is shown, edited, confirmed or
// cancelled and closed as a user would, and the files are compared byte for byte.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/files.h"
#include "platform/form.h"
#include "tests/testutil.h"
#include "tool/DatFile.h"
#include "tool/Unit1.h"

namespace {

using testutil::U16;
using testutil::U8;

const std::string kBom = "\xEF\xBB\xBF";

// Lines, each ended by CR LF.
std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (std::string_view l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

const std::string kDefaultDat =
    kBom + Crlf({"50", "50", "0", "100", "100", "1", "0", "0", "0.001", "0.001"});

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProgramPathForTests(dir_.Path(u"Kelvo.exe")); }
  void TearDown() override {
    form_.reset();
    platform::SetProgramPathForTests(u"");
    platform::SetEscapeProbeForTests(nullptr);
  }

  std::u16string TempPath() const { return dir_.Path(u"JWC_TEMP.TXT"); }
  std::u16string DatPath() const { return dir_.Path(u"Kelvo.dat"); }
  void PutTemp(const std::string& bytes) { testutil::WriteBytes(TempPath(), bytes); }
  void PutDat(const std::string& bytes) { testutil::WriteBytes(DatPath(), bytes); }
  std::string Temp() const { return testutil::ReadBytes(TempPath()); }
  std::string Dat() const { return testutil::ReadBytes(DatPath()); }

  // A fresh dialog, shown as the program shows it.
  TForm1& Open() {
    form_.reset();
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    painted_.clear();
    form_->LabelM->OnRepaint = [this](const std::u16string& t) { painted_.push_back(t); };
    form_->Show();
    return *form_;
  }

  std::vector<std::u16string> EditTexts() const {
    const TForm1& f = *form_;
    return {f.Edit1->Text(), f.Edit2->Text(), f.Edit3->Text(), f.Edit4->Text(),
            f.Edit5->Text(), f.Edit6->Text(), f.Edit7->Text()};
  }
  int CheckedMode() const {
    const TForm1& f = *form_;
    const platform::RadioButton* rb[] = {f.RadioButton1, f.RadioButton2, f.RadioButton3,
                                         f.RadioButton4, f.RadioButton5};
    int mode = -1;
    for (int i = 0; i < 5; ++i) {
      if (!rb[i]->Checked()) continue;
      EXPECT_EQ(mode, -1) << "two radio buttons checked";
      mode = i;
    }
    return mode;
  }

  testutil::TempDir dir_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::u16string> painted_;
};

const std::string kTypicalInput = Crlf({"lg0", "ly1", "lc2", "lt1", "ci 100 50 20"});
const std::string kTypicalResult = Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 30"});

// The host's typical run: one circle, factor 1.5, OK. The result comes back in the encoding
// the host used.
TEST_F(Dialog, TypicalRunInBothEncodings) {
  for (const std::string& mark : {std::string(), kBom}) {
    SCOPED_TRACE(mark.empty() ? "CP932" : "UTF-8 with mark");
    PutTemp(mark + kTypicalInput);
    TForm1& f = Open();
    EXPECT_NE(f.JG, nullptr);
    EXPECT_EQ(f.LabelM->Text(), u"");
    f.RadioButton3->Click();
    f.Edit3->SetText(u"1.5");
    f.Button1->Click();
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(f.JG, nullptr);
    EXPECT_EQ(Temp(), mark + kTypicalResult);
    EXPECT_EQ(painted_, (std::vector<std::u16string>{u"円データ変更中です",
                                                     u"円弧・楕円データ変更中です",
                                                     u"ファイル生成中です"}));
    EXPECT_EQ(Dat(), kBom + Crlf({"50", "50", "2", "100", "100", "1.5", "0", "0", "0.001",
                                  "0.001"}));
  }
}

// The same run through the application object, as the program block drives it.
TEST_F(Dialog, RunAsTheProgramDoes) {
  PutTemp(kTypicalInput);
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  platform::Application& app = platform::TheApplication();
  bool closedByEnter = false;  // and not by the end of the run
  app.SetUserForTests([&closedByEnter](platform::Form& shown) {
    auto& f = static_cast<TForm1&>(shown);
    f.RadioButton3->Click();
    f.Edit3->SetText(u"1.5");
    f.Edit3->SetFocus();
    f.PressEnter();  // Enter in an edit box is OK
    closedByEnter = f.Closed();
  });
  app.Run(*form);
  app.SetUserForTests(nullptr);
  EXPECT_TRUE(closedByEnter);
  EXPECT_EQ(Temp(), kTypicalResult);
}

// Mode 3 with -5 and a minimum of 1; arcs and ellipses keep their shape numbers.
TEST_F(Dialog, IncrementWithMinimumOnCirclesAndArcs) {
  PutTemp(Crlf({"lg0", "ly1", "lc2", "lt1", "ci 100 50 20", "ci 0 0 3",
                "ci 0 0 10 0.5 1.5 1 0", "ci 5 5 4 0 360 0.25 30"}));
  TForm1& f = Open();
  f.RadioButton4->Click();
  f.Edit4->SetText(u"-5");
  f.Edit6->SetText(u"1");
  f.Button1->Click();
  ASSERT_TRUE(f.Closed());
  EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 15", "ci 0 0 1",
                          "ci 0 0 5 0.5 1.5 1 0", "ci 5 5 1 0 360 0.25 30"}));
}

// A drawing-size value on a layer group of scale 0 would give radius 0, which the writer
// drops: after "hd" the host would have deleted the circle. It keeps its radius instead.
TEST_F(Dialog, RadiusThatTheHostWouldLoseIsNotApplied) {
  PutTemp(Crlf({"hs 0 50 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg0", "ly1", "lc2", "lt1",
                "ci 100 50 20", "lg1", "ci 0 0 7"}));
  TForm1& f = Open();
  f.RadioButton2->Click();
  f.Edit2->SetText(u"2.5");
  f.Button1->Click();
  ASSERT_TRUE(f.Closed());
  EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 20", "lg1", "ly1",
                          "ci 0 0 125", "lg0", "ly1"}));
}

// Without a readable hand-over file the model is empty; a result written from it would make
// the host delete the selection and put nothing back. The dialog says so and OK leaves the
// file alone.
TEST_F(Dialog, UnreadableHandOverFileIsNeverOverwritten) {
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
  };
  const Case cases[] = {
      {"missing", false, ""},
      {"bad UTF-8", true, kBom + "ci 100 50 20\r\n\xFF\xFE\r\n"},
      {"bad UTF-16", true, std::string("\xFF\xFE", 2) + std::string("c\0i\0\x00\xDC", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.present) {
      PutTemp(c.bytes);
    } else {
      platform::RemoveFile(TempPath());
    }
    TForm1& f = Open();
    EXPECT_EQ(f.LabelM->Text(), u"JWC_TEMP.TXT を読み込めません");
    f.RadioButton3->Click();
    f.Edit3->SetText(u"2");
    f.Button1->Click();
    EXPECT_TRUE(f.Closed());
    EXPECT_TRUE(painted_.empty());
    EXPECT_EQ(testutil::Exists(TempPath()), c.present);
    if (c.present) {
      EXPECT_EQ(Temp(), c.bytes);
    }
    // The settings are saved all the same.
    EXPECT_EQ(Dat(), kBom + Crlf({"50", "50", "2", "100", "100", "2", "0", "0", "0.001",
                                  "0.001"}));
  }
}

// Escape held while the output is made: no "hd", no entity; the host keeps its selection.
TEST_F(Dialog, EscapeHeldDuringOutputDropsTheResult) {
  PutTemp(kTypicalInput);
  TForm1& f = Open();
  platform::SetEscapeProbeForTests([] { return true; });
  f.RadioButton3->Click();
  f.Edit3->SetText(u"1.5");
  f.Button1->Click();
  platform::SetEscapeProbeForTests(nullptr);
  ASSERT_TRUE(f.Closed());
  EXPECT_EQ(Temp(), Crlf({"lg0", "ly1"}));
  EXPECT_EQ(Dat(), kBom + Crlf({"50", "50", "2", "100", "100", "1.5", "0", "0", "0.001",
                                "0.001"}));
}

#ifdef _WIN32
// The same with the real Escape key, held on the keyboard: the output loop reads its state
// from the system while no message is handled.
TEST_F(Dialog, RealEscapeKeyHeldDuringOutputDropsTheResult) {
  PutTemp(kTypicalInput);
  TForm1& f = Open();
  f.RadioButton3->Click();
  f.Edit3->SetText(u"1.5");
  const auto escape = [](bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK_ESCAPE;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    return SendInput(1, &in, sizeof in) == 1;
  };
  // The window system's own news first: a focus change brings the keyboard state of the
  // display, which knows nothing of a key typed here, and would take the key back.
  MSG m;
  bool held = false;
  for (int attempt = 0; attempt < 20 && !held; ++attempt) {
    for (const DWORD until = GetTickCount() + 100; GetTickCount() < until;) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) DispatchMessageW(&m);
    }
    ASSERT_TRUE(escape(true));
    held = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
    if (!held) escape(false);
  }
  ASSERT_TRUE(held) << "the system did not take the key";
  f.Button1->Click();
  escape(false);
  // The key's messages must not reach the next test's dialog.
  while (PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  ASSERT_TRUE(f.Closed());
  EXPECT_EQ(Temp(), Crlf({"lg0", "ly1"}));
}
#endif

// Closing in any way but a checked OK leaves the hand-over file exactly as the host wrote it
// and saves the settings with the window where the user left it.
TEST_F(Dialog, EveryOtherCloseLeavesTheHandOverFileAlone) {
  const std::string input = "lg0\rly1\nlc2\r\nch 0 0 1 0 \x93\xfa\x96\x7b\r\nci 100 50 20";
  const char* ways[] = {"close box", "cancel", "escape"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    PutTemp(input);
    PutDat(kBom + Crlf({"10", "20", "2", "5", "6", "7", "8", "9", "10", "11"}));
    TForm1& f = Open();
    f.SetLeft(300);
    f.SetTop(-40);
    f.Edit3->SetText(u"99");  // typed, but never confirmed
    const std::string_view w = way;
    if (w == "close box") f.Close();
    if (w == "cancel") f.Button2->Click();
    if (w == "escape") f.PressEscape();
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(f.JG, nullptr);
    EXPECT_EQ(Temp(), input);
    EXPECT_EQ(Dat(), kBom + Crlf({"300", "-40", "2", "5", "6", "7", "8", "9", "10", "11"}));
  }
}

// A refused OK says nothing and keeps the dialog open, but what it read stays read: a Cancel
// then saves it, and the next start shows it.
TEST_F(Dialog, RefusedOkThenCancelStoresTheParsedValues) {
  struct Case {
    const char* what;
    int radio;   // 0..4
    int edit;    // 0..6
    const char16_t* text;
    const char* savedMode;
    const char* savedValue;  // the line of that edit box
  };
  const Case cases[] = {
      {"r1 0 in mode 2", 2, 0, u"0", "2", "0"},
      {"trailing blank", 2, 2, u"2 ", "2", "0"},
      {"comma", 0, 0, u"1,5", "0", "0"},
      {"negative minimum", 3, 5, u"-1", "3", "-1"},
      {"empty minimum of another mode", 0, 6, u"", "0", "0"},
      {"letters", 1, 1, u"abc", "1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutTemp(kTypicalInput);
    TForm1& f = Open();
    platform::RadioButton* rb[] = {f.RadioButton1, f.RadioButton2, f.RadioButton3,
                                   f.RadioButton4, f.RadioButton5};
    platform::Edit* ed[] = {f.Edit1, f.Edit2, f.Edit3, f.Edit4, f.Edit5, f.Edit6, f.Edit7};
    rb[c.radio]->Click();
    ed[c.edit]->SetText(c.text);
    f.Button1->Click();
    EXPECT_FALSE(f.Closed());
    EXPECT_EQ(ed[c.edit]->Text(), c.text) << "the refused OK changed the text";
    f.Button1->Click();
    EXPECT_FALSE(f.Closed());
    f.Button2->Click();
    ASSERT_TRUE(f.Closed());
    EXPECT_EQ(Temp(), kTypicalInput);

    std::vector<std::string> lines = {"50", "50", c.savedMode, "100", "100", "1", "0",
                                      "0", "0.001", "0.001"};
    lines[static_cast<std::size_t>(3 + c.edit)] = c.savedValue;
    std::string expected = kBom;
    for (const auto& l : lines) expected += l + "\r\n";
    EXPECT_EQ(Dat(), expected);

    Open();
    EXPECT_EQ(CheckedMode(), c.radio);
    EXPECT_EQ(U8(EditTexts()[static_cast<std::size_t>(c.edit)]), c.savedValue);
    form_->Close();
    platform::RemoveFile(DatPath());
  }
}

// A stored mode outside 1..4 shows as the first button but is kept until an OK decides.
TEST_F(Dialog, UnknownStoredModeShowsFirstButtonAndSurvivesCancel) {
  PutTemp(kTypicalInput);
  PutDat(kBom + Crlf({"50", "50", "7"}));
  Open();
  EXPECT_EQ(CheckedMode(), 0);
  form_->Button2->Click();
  EXPECT_EQ(Dat(), kBom + Crlf({"50", "50", "7", "100", "100", "1", "0", "0", "0.001",
                                "0.001"}));

  Open();
  form_->Edit1->SetText(u"12.5");
  form_->Button1->Click();
  ASSERT_TRUE(form_->Closed());
  EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 12.5"}));
  EXPECT_EQ(Dat(), kBom + Crlf({"50", "50", "0", "12.5", "100", "1", "0", "0", "0.001",
                                "0.001"}));
}

// ---- the mode chosen by typing, and the first focus

TEST(ModeOfValueBox, EachBoxNamesTheModeOfItsValue) {
  const int32_t want[] = {-1, 0, 1, 2, 3, 4, 3, 4, -1};  // boxes 0 .. 8
  for (int32_t box = 0; box <= 8; ++box) EXPECT_EQ(ModeOfValueBox(box), want[box]) << box;
  EXPECT_EQ(ModeOfValueBox(-1), -1);
}

// A real window is activated by the system in its own time, and with it the first focus
// arrives; the headless form has it at once.
void Settle(const TForm1& f) {
#ifdef _WIN32
  HWND h = static_cast<HWND>(f.Handle());
  for (const DWORD until = GetTickCount() + 3000; GetTickCount() < until;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessageW(h, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (f.Focused() != nullptr) break;
    Sleep(10);
  }
#else
  (void)f;
#endif
}

std::string DatWith(int mode, int box, const std::string& value) {
  std::vector<std::string> lines = {"50", "50", std::to_string(mode), "100", "100", "1", "0",
                                    "0", "0.001", "0.001"};
  if (box > 0) lines[static_cast<std::size_t>(2 + box)] = value;
  std::string s = kBom;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

platform::Edit* Box(TForm1& f, int box) {
  platform::Edit* const boxes[] = {f.Edit1, f.Edit2, f.Edit3, f.Edit4, f.Edit5, f.Edit6, f.Edit7};
  return boxes[box - 1];
}

// Typing a value into a box checks that box's mode, whatever was checked before, and OK
// applies it to the circle of radius 20.
TEST_F(Dialog, TypingInAValueBoxChoosesItsMode) {
  struct Case {
    int box;
    int savedMode;
    const char16_t* typed;
    const char* radius;
    int mode;
  };
  const Case cases[] = {
      {1, 2, u"12.5", "12.5", 0}, {2, 0, u"2.5", "2.5", 1}, {3, 0, u"1.5", "30", 2},
      {4, 0, u"-5", "15", 3},     {5, 0, u"-3", "17", 4},   {6, 4, u"25", "25", 3},
      {7, 1, u"30", "30", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Edit" + std::to_string(c.box));
    PutTemp(kTypicalInput);
    PutDat(DatWith(c.savedMode, 0, ""));
    TForm1& f = Open();
    Settle(f);
    ASSERT_EQ(CheckedMode(), c.savedMode);
    platform::Edit* box = Box(f, c.box);
    box->SetFocus();
    EXPECT_EQ(CheckedMode(), c.savedMode) << "the focus alone chose the mode";
    box->TypeForTests(c.typed);
    EXPECT_EQ(CheckedMode(), c.mode);
    f.PressEnter();
    ASSERT_TRUE(f.Closed());
    EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 " + std::string(c.radius)}));
    EXPECT_EQ(Dat(), DatWith(c.mode, c.box, U8(c.typed)));
  }
}

// Tab round every box to OK changes nothing: the saved factor is applied.
TEST_F(Dialog, TabbingThroughEveryBoxKeepsTheMode) {
  PutTemp(kTypicalInput);
  PutDat(DatWith(2, 3, "2"));
  TForm1& f = Open();
  Settle(f);
  ASSERT_EQ(f.Focused(), f.Edit3);
  // Edit4 ... Edit7, OK, Cancel, the checked radio button, Edit1 ... Edit7, OK.
  for (int i = 0; i < 15; ++i) {
    f.PressTab();
    EXPECT_EQ(CheckedMode(), 2) << "after Tab " << i + 1;
  }
  ASSERT_EQ(f.Focused(), f.Button1);
  f.PressEnter();
  ASSERT_TRUE(f.Closed());
  EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 40"}));
  EXPECT_EQ(Dat(), DatWith(2, 3, "2"));
}

// The dialog opens with the focus in the saved mode's own value box, its text selected: a value
// typed at once replaces it, and Enter applies it.
TEST_F(Dialog, FirstFocusIsTheSavedModesOwnBox) {
  struct Case {
    int savedMode;
    int box;
    const char* radius;  // after typing 2 and Enter
    int mode;
  };
  const Case cases[] = {{0, 1, "2", 0},  {1, 2, "2", 1},  {2, 3, "40", 2},
                        {3, 4, "22", 3}, {4, 5, "22", 4}, {7, 1, "2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("saved mode " + std::to_string(c.savedMode));
    PutTemp(kTypicalInput);
    PutDat(DatWith(c.savedMode, 0, ""));
    TForm1& f = Open();
    Settle(f);
    platform::Edit* box = Box(f, c.box);
    ASSERT_EQ(f.Focused(), box);
    EXPECT_EQ(box->Selection(),
              (platform::Edit::Range{0, static_cast<int32_t>(box->Text().size())}));
    box->TypeForTests(u"2");
    f.PressEnter();
    ASSERT_TRUE(f.Closed());
    EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 " + std::string(c.radius)}));
    EXPECT_EQ(Dat(), DatWith(c.mode, c.box, "2"));
  }
}

// ---- the settings file

TEST(DialogPaths, FolderAndSettingsFile) {
  struct Case {
    const char16_t* exe;
    const char16_t* folder;
    const char16_t* dat;
  };
  const Case cases[] = {
      {u"C:\\Tools\\radius.exe", u"C:\\Tools\\", u"C:\\Tools\\radius.dat"},
      {u"/opt/kelvo/Kelvo", u"/opt/kelvo/", u"/opt/kelvo/Kelvo.dat"},
      {u"/opt/v1.2/Kelvo", u"/opt/v1.2/", u"/opt/v1.2/Kelvo.dat"},
      {u"C:\\a.b\\Kelvo", u"C:\\a.b\\", u"C:\\a.b\\Kelvo.dat"},
      {u"C:/x/y.z.exe", u"C:/x/", u"C:/x/y.z.dat"},
      {u"Z:\\tmp/dir\\Kelvo.exe", u"Z:\\tmp/dir\\", u"Z:\\tmp/dir\\Kelvo.dat"},
      {u"Kelvo.exe", u"", u"Kelvo.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderOfPath(c.exe), c.folder) << U8(c.exe);
    EXPECT_EQ(DatPathOf(c.exe), c.dat) << U8(c.exe);
  }
}

TEST_F(Dialog, SettingsFileIsReadLineByLine) {
  const std::vector<std::u16string> defaults = {u"100", u"100", u"1", u"0",
                                                u"0",   u"0.001", u"0.001"};
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    int32_t left, top;
    int mode;
    std::vector<std::u16string> edits;
  };
  const std::string ten = Crlf({"10", "20", "1", "1.5", "2.5", "3", "-4", "-5", "6E-5", "7"});
  const std::vector<std::u16string> tenEdits = {u"1.5", u"2.5", u"3", u"-4",
                                                u"-5",  u"6E-5", u"7"};
  const Case cases[] = {
      {"no file", "", 50, 50, 0, defaults},
      {"three lines", kBom + Crlf({"10", "20", "4"}), 10, 20, 4, defaults},
      {"hexadecimal left edge", kBom + Crlf({"$20", "20"}), 32, 20, 0, defaults},
      {"all ten lines", kBom + ten, 10, 20, 1, tenEdits},
      {"an eleventh line", kBom + ten + Crlf({"0"}), 10, 20, 1, tenEdits},
      {"without mark", ten, 10, 20, 1, tenEdits},
      {"UTF-16 with mark", std::string("\xFF\xFE" "1\0" "0\0\r\0\n\0" "2\0" "0\0", 14), 10, 20, 0,
       defaults},
      {"bare LF and CR", "10\n20\r3\n", 10, 20, 3, defaults},
      {"no line end at the end", "10\r\n20", 10, 20, 0, defaults},
      {"empty and blank-ended lines read 0", kBom + Crlf({"10", "20 ", "2", ""}), 10, 0, 2,
       {u"0", u"100", u"1", u"0", u"0", u"0.001", u"0.001"}},
      {"undecodable: defaults", kBom + "10\r\n\xFF\r\n", 50, 50, 0, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutTemp(kTypicalInput);
    platform::RemoveFile(DatPath());
    if (!c.bytes.empty()) PutDat(c.bytes);
    TForm1& f = Open();
    EXPECT_EQ(f.Left(), c.left);
    EXPECT_EQ(f.Top(), c.top);
    EXPECT_EQ(CheckedMode(), c.mode);
    EXPECT_EQ(EditTexts(), c.edits);
    f.Close();
  }
}

// A saved position where the dialog would not be seen whole (a monitor since removed, a larger
// screen): it opens wholly on a screen, and the settings keep where it was shown. Without any
// screen (the headless build) the position stands as read.
TEST_F(Dialog, SavedPositionOffEveryScreenOpensOnTheScreen) {
  const std::vector<platform::ScreenRect> screens = platform::WorkAreas();
  for (const auto& [x, y] : {std::pair{5000, 5000}, {-3000, -3000}, {-5000, 20000}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    PutTemp(kTypicalInput);
    PutDat(kBom + Crlf({std::to_string(x), std::to_string(y)}));
    TForm1& f = Open();
    const int32_t left = f.Left(), top = f.Top();
    bool seen = screens.empty() && left == x && top == y;
    for (const platform::ScreenRect& s : screens)
      seen = seen || (left >= s.left && top >= s.top && left + f.Width() <= s.right &&
                      top + f.Height() <= s.bottom);
    EXPECT_TRUE(seen) << "opened at " << left << "," << top;
    f.Close();
    EXPECT_EQ(Dat(), kBom + Crlf({std::to_string(left), std::to_string(top), "0", "100", "100",
                                  "1", "0", "0", "0.001", "0.001"}));
  }
}

TEST_F(Dialog, NoSettingsFileGivesTheDefaultsAndWritesThem) {
  PutTemp(kTypicalInput);
  Open();
  form_->Close();
  EXPECT_EQ(Dat(), kDefaultDat);
}

// Confirmed values are saved in the one number form of the program.
TEST_F(Dialog, ConfirmedValuesAreSavedInGeneralForm) {
  struct Case {
    const char16_t* typed;
    const char* saved;
  };
  const Case cases[] = {
      {u"0.30000000000000004", "0.3"},
      {u"2.5E-5", "2.5E-5"},
      {u"2.5e-5", "2.5E-5"},
      {u"  12.50", "12.5"},
      {u"1234567890123456", "1.23456789012346E15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.typed));
    platform::RemoveFile(TempPath());  // no output wanted, only the settings
    TForm1& f = Open();
    f.Edit1->SetText(c.typed);
    f.Button1->Click();
    ASSERT_TRUE(f.Closed());
    EXPECT_EQ(Dat(), kBom + Crlf({"50", "50", "0", c.saved, "100", "1", "0", "0", "0.001",
                                  "0.001"}));
    platform::RemoveFile(DatPath());
  }
}

// A settings file that cannot be written is removed, so that the next start uses the defaults
// rather than stale values. (Windows refuses to delete a read-only file, so there it stays as
// it was.)
// A settings file marked read-only can be neither replaced nor deleted: it stays as it was.
TEST_F(Dialog, ReadOnlySettingsFileStaysAsItWas) {
  PutTemp(kTypicalInput);
  const std::string old = kBom + Crlf({"10", "20", "3"});
  PutDat(old);
  testutil::SetReadOnly(DatPath(), true);
  Open();
  EXPECT_EQ(CheckedMode(), 3);
  form_->Close();
  EXPECT_EQ(Dat(), old);
  EXPECT_EQ(Temp(), kTypicalInput);
}

}  // namespace
