// The whole dialog run, in-process: a temporary folder stands in for the program's folder with
// JWC_TEMP.TXT and the settings file Kelvo.dat; the dialog is shown, edited, confirmed or
// cancelled and closed as a user would, and the files are compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <random>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/files.h"
#include "platform/form.h"
#include "platform/seams.h"
#include "tests/settings_file.h"
#include "tests/testutil.h"
#include "exchange/JwwGaibu.h"
#include "tool/DatFile.h"
#include "tool/Form1Def.h"
#include "tool/Modes.h"
#include "tool/Preview.h"
#include "tool/RadiusRules.h"
#include "tool/Unit1.h"
#include "tool/ValueText.h"
#include "util/MyFunc.h"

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

using testutil::Settings;

// The first start's settings file: the position, the first mode and each value box's default.
const std::string kDefaultDat =
    kBom + Crlf({"50", "50", "0", "100", "100", "1", "0", "0", "0.001", "0.001"});

// The modes and value boxes by the mode table: a test that goes through all of them meets a mode
// as soon as it is added there.
platform::RadioButton* Radio(const TForm1& f, int mode) {
  return f.Find<platform::RadioButton>(ModeOf(mode)->radio);
}
platform::Edit* Box(const TForm1& f, int box) {
  return f.Find<platform::Edit>(ValueBoxOf(box).value->edit);
}
int ModeNumber(const TModeDef& m) { return static_cast<int>(m.mode); }
bool Uses(const TModeDef& m, int box) { return m.own.box == box || m.minimum.box == box; }

// A text every box takes (above 0, changing the radius in every mode), and the radius OK gives a
// circle of radius 20 on a layer group of scale 1 with the settings s: by the rule itself, which
// the rule's own tests check with worked numbers.
const char16_t kGoodText[] = u"25";
std::string RadiusWith(const Settings& s) {
  TRadiusChoice c;
  c.mode = static_cast<RadiusMode>(std::stoi(s.mode));
  TValueReads reads{};
  for (std::size_t k = 0; k < kValueCount; ++k) reads[k] = ReadValueText(U16(s.values[k]));
  TakeValues(reads, c);
  std::array<double, 16> scales;
  scales.fill(1.0);
  const std::optional<double> r = AppliedRadius(c, 20, 0, scales);
  return U8(FloatToText(r ? *r : 20));
}

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetSeamForTests(&platform::Seams::programPath, dir_.Path(u"Kelvo.exe"));
    platform::SetSeamForTests(&platform::Seams::beep, [this] { ++beeps_; });
  }
  void TearDown() override {
    platform::SetSeamForTests(&platform::Seams::beep, nullptr);
    form_.reset();
    platform::SetSeamForTests(&platform::Seams::programPath, u"");
    platform::SetSeamForTests(&platform::Seams::escapeDown, nullptr);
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

  // The texts of Edit1, Edit2, ...
  std::vector<std::u16string> EditTexts() const {
    std::vector<std::u16string> texts;
    for (const TValueBox& b : ValueBoxes()) texts.push_back(Box(*form_, b.value->box)->Text());
    return texts;
  }
  int CheckedMode() const {
    int mode = -1;
    for (const TModeDef& m : kModes) {
      if (!Radio(*form_, ModeNumber(m))->Checked()) continue;
      EXPECT_EQ(mode, -1) << "two radio buttons checked";
      mode = ModeNumber(m);
    }
    return mode;
  }

  testutil::TempDir dir_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::u16string> painted_;
  int beeps_ = 0;
};

const std::string kTypicalInput = Crlf({"lg0", "ly1", "lc2", "lt1", "ci 100 50 20"});
const std::string kTypicalResult = Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 30"});

// The host's typical run: one circle, factor 1.5, OK. The result comes back in the encoding
// the host used.
TEST_F(Dialog, TypicalRunInBothEncodings) {
  for (const std::string& mark : {std::string(), kBom}) {
    SCOPED_TRACE(mark.empty() ? "CP932" : "UTF-8 with mark");
    platform::RemoveFile(DatPath());
    PutTemp(mark + kTypicalInput);
    TForm1& f = Open();
    EXPECT_NE(f.JG, nullptr);
    EXPECT_EQ(f.LabelM->Text(), u"円 1：半径 20 → 100");  // the saved real-size radius
    f.RadioButton3->Click();
    f.Edit3->SetText(u"1.5");
    EXPECT_EQ(f.LabelM->Text(), u"円 1：半径 20 → 30");
    f.Button1->Click();
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(f.JG, nullptr);
    EXPECT_EQ(Temp(), mark + kTypicalResult);
    EXPECT_EQ(painted_, (std::vector<std::u16string>{u"円データ変更中です",
                                                     u"円弧・楕円データ変更中です",
                                                     u"ファイル生成中です"}));
    EXPECT_EQ(Dat(), Settings().Mode(2).Value(3, "1.5").Bytes());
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
    EXPECT_EQ(Dat(), Settings().Mode(2).Value(3, "2").Bytes());
  }
}

// Escape held while the output is made: no "hd", no entity; the host keeps its selection.
TEST_F(Dialog, EscapeHeldDuringOutputDropsTheResult) {
  PutTemp(kTypicalInput);
  TForm1& f = Open();
  platform::SetSeamForTests(&platform::Seams::escapeDown, [] { return true; });
  f.RadioButton3->Click();
  f.Edit3->SetText(u"1.5");
  f.Button1->Click();
  platform::SetSeamForTests(&platform::Seams::escapeDown, nullptr);
  ASSERT_TRUE(f.Closed());
  EXPECT_EQ(Temp(), Crlf({"lg0", "ly1"}));
  EXPECT_EQ(Dat(), Settings().Mode(2).Value(3, "1.5").Bytes());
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
    Settings stored;
    stored.At(10, 20).Mode(2);
    for (std::size_t k = 0; k < kValueCount; ++k) stored.values[k] = std::to_string(k + 5);
    PutDat(stored.Bytes());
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
    EXPECT_EQ(Dat(), stored.At(300, -40).Bytes());
  }
}

// A refused OK keeps the dialog open, but what it read stays read: a Cancel then saves it (0
// for a text that is no number), and the next start shows it.
TEST_F(Dialog, RefusedOkThenCancelStoresTheParsedValues) {
  struct Case {
    const char* what;
    int radio;   // 0..4
    int edit;    // 0..6, a box of that mode
    const char16_t* text;
    const char* savedMode;
    const char* savedValue;  // the line of that edit box
  };
  const Case cases[] = {
      {"factor 0", 2, 2, u"0", "2", "0"},
      {"comma", 0, 0, u"1,5", "0", "0"},
      {"negative minimum", 3, 5, u"-1", "3", "-1"},
      {"full-width negative minimum", 4, 6, u"－２", "4", "-2"},
      {"empty increment", 4, 4, u"", "4", "0"},
      {"letters", 1, 1, u"abc", "1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutTemp(kTypicalInput);
    TForm1& f = Open();
    Radio(f, c.radio)->Click();
    Box(f, c.edit + 1)->SetText(c.text);
    f.Button1->Click();
    EXPECT_FALSE(f.Closed());
    EXPECT_EQ(Box(f, c.edit + 1)->Text(), c.text) << "the refused OK changed the text";
    f.Button1->Click();
    EXPECT_FALSE(f.Closed());
    f.Button2->Click();
    ASSERT_TRUE(f.Closed());
    EXPECT_EQ(Temp(), kTypicalInput);

    Settings expected;
    expected.mode = c.savedMode;
    EXPECT_EQ(Dat(), expected.Value(c.edit + 1, c.savedValue).Bytes());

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
  EXPECT_EQ(Dat(), Settings().Mode(7).Bytes());

  Open();
  form_->Edit1->SetText(u"12.5");
  form_->Button1->Click();
  ASSERT_TRUE(form_->Closed());
  EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 12.5"}));
  EXPECT_EQ(Dat(), Settings().Value(1, "12.5").Bytes());
}

// ---- the mode chosen by typing, and the first focus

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

// Typing a value into a box checks that box's mode, whatever was checked before (the next mode
// of the table), and OK applies it to the circle of radius 20.
TEST_F(Dialog, TypingInAValueBoxChoosesItsMode) {
  for (const TValueBox& b : ValueBoxes()) {
    const int box = b.value->box;
    SCOPED_TRACE(U8(b.value->edit));
    const int mode = ModeNumber(*b.mode);
    const auto next = (static_cast<std::size_t>(b.mode - kModes.data()) + 1) % kModes.size();
    const int savedMode = ModeNumber(kModes[next]);
    PutTemp(kTypicalInput);
    PutDat(Settings().Mode(savedMode).Bytes());
    TForm1& f = Open();
    Settle(f);
    ASSERT_EQ(CheckedMode(), savedMode);
    Box(f, box)->SetFocus();
    EXPECT_EQ(CheckedMode(), savedMode) << "the focus alone chose the mode";
    Box(f, box)->TypeForTests(kGoodText);
    EXPECT_EQ(CheckedMode(), mode);
    f.PressEnter();
    ASSERT_TRUE(f.Closed());
    const Settings typed = Settings().Mode(mode).Value(box, U8(kGoodText));
    ASSERT_NE(RadiusWith(typed), "20") << "a value that changes nothing shows nothing";
    EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 " + RadiusWith(typed)}));
    EXPECT_EQ(Dat(), typed.Bytes());
  }
}

// Tab round every box twice to OK changes nothing: the saved factor is applied.
TEST_F(Dialog, TabbingThroughEveryBoxKeepsTheMode) {
  PutTemp(kTypicalInput);
  const Settings saved = Settings().Mode(2).Value(3, "2");
  PutDat(saved.Bytes());
  TForm1& f = Open();
  Settle(f);
  ASSERT_EQ(f.Focused(), f.Edit3);
  std::vector<int> visits(kValueCount + 1);
  int oks = 0;
  for (int tabs = 1; oks < 2 && tabs <= 100; ++tabs) {
    f.PressTab();
    EXPECT_EQ(CheckedMode(), 2) << "after Tab " << tabs;
    for (const TValueBox& b : ValueBoxes())
      if (f.Focused() == Box(f, b.value->box)) ++visits[static_cast<std::size_t>(b.value->box)];
    if (f.Focused() == f.Button1) ++oks;
  }
  for (const TValueBox& b : ValueBoxes())
    EXPECT_GE(visits[static_cast<std::size_t>(b.value->box)], 1) << U8(b.value->edit);
  ASSERT_EQ(f.Focused(), f.Button1);
  f.PressEnter();
  ASSERT_TRUE(f.Closed());
  EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 40"}));
  EXPECT_EQ(Dat(), saved.Bytes());
}

// The dialog opens with the focus in the saved mode's own value box, its text selected: a value
// typed at once replaces it, and Enter applies it. A saved mode that names none is the first.
TEST_F(Dialog, FirstFocusIsTheSavedModesOwnBox) {
  std::vector<int> saved;
  for (const TModeDef& m : kModes) saved.push_back(ModeNumber(m));
  saved.push_back(7);
  for (const int savedMode : saved) {
    SCOPED_TRACE("saved mode " + std::to_string(savedMode));
    const TModeDef& m = ModeOf(savedMode) != nullptr ? *ModeOf(savedMode) : kModes.front();
    PutTemp(kTypicalInput);
    PutDat(Settings().Mode(savedMode).Bytes());
    TForm1& f = Open();
    Settle(f);
    platform::Edit* box = Box(f, m.own.box);
    ASSERT_EQ(f.Focused(), box);
    EXPECT_EQ(box->Selection(),
              (platform::Edit::Range{0, static_cast<int32_t>(box->Text().size())}));
    box->TypeForTests(kGoodText);
    f.PressEnter();
    ASSERT_TRUE(f.Closed());
    const Settings typed = Settings().Mode(ModeNumber(m)).Value(m.own.box, U8(kGoodText));
    EXPECT_EQ(Temp(), Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 " + RadiusWith(typed)}));
    EXPECT_EQ(Dat(), typed.Bytes());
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
  std::vector<std::u16string> defaults;
  for (const std::string& v : Settings().values) defaults.push_back(U16(v));
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    int32_t left, top;
    int mode;
    std::vector<std::u16string> edits;
  };
  // Every line, each value box's of its own number in one of the written forms.
  Settings every = Settings().At(10, 20).Mode(1);
  std::vector<std::u16string> everyEdits;
  for (std::size_t k = 1; k <= kValueCount; ++k) {
    const std::string n = std::to_string(k);
    every.Value(static_cast<int>(k), k % 3 == 0 ? n + "E-5" : k % 3 == 1 ? n + ".5" : "-" + n);
    everyEdits.push_back(U16(every.values[k - 1]));
  }
  const std::string all = every.Bytes().substr(kBom.size());
  std::vector<std::u16string> firstRead0 = defaults;
  firstRead0[0] = u"0";
  const Case cases[] = {
      {"no file", "", 50, 50, 0, defaults},
      {"three lines", kBom + Crlf({"10", "20", "4"}), 10, 20, 4, defaults},
      {"hexadecimal left edge", kBom + Crlf({"$20", "20"}), 32, 20, 0, defaults},
      {"every line", kBom + all, 10, 20, 1, everyEdits},
      {"a line after the last", kBom + all + Crlf({"0"}), 10, 20, 1, everyEdits},
      {"without mark", all, 10, 20, 1, everyEdits},
      {"UTF-16 with mark", std::string("\xFF\xFE" "1\0" "0\0\r\0\n\0" "2\0" "0\0", 14), 10, 20, 0,
       defaults},
      {"bare LF and CR", "10\n20\r3\n", 10, 20, 3, defaults},
      {"no line end at the end", "10\r\n20", 10, 20, 0, defaults},
      {"empty and blank-ended lines read 0", kBom + Crlf({"10", "20 ", "2", ""}), 10, 0, 2,
       firstRead0},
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
    EXPECT_EQ(Dat(), Settings().At(left, top).Bytes());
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
    EXPECT_EQ(Dat(), Settings().Value(1, c.saved).Bytes());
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

// ---- the status line before OK, and the refused OK

// Circles and arcs on three layer groups of scales 1, 50 and 100: circles of radius 20 (scale
// 1), 4 (50) and 8 (100), an arc of 10 (1) and an ellipse of 160 (50); a line and a text beside
// them, which have no radius.
const std::string kScaledInput =
    Crlf({"hs 1 50 100 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg0", "ly1", "lc2", "lt1", "ci 0 0 20",
          "ci 0 0 10 0.5 1.5 1 0", "0 0 100 100", "lg1", "ci 5 5 4", "ci 5 5 160 0 360 0.25 30",
          "ch 0 0 1 0 \"R", "lg2", "ci 1 1 8"});

// The radius words of the circle and arc lines ("ci"), in order; circles have four words.
struct Radii {
  std::vector<std::string> circles, arcs;
};
Radii RadiiOf(const std::string& file) {
  Radii r;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(at, end - at);
    at = end + 2;
    if (line.rfind("ci ", 0) != 0) continue;
    std::vector<std::string> words;
    for (std::size_t p = 0; p < line.size();) {
      const std::size_t q = std::min(line.find(' ', p), line.size());
      words.push_back(line.substr(p, q - p));
      p = q + 1;
    }
    (words.size() == 4 ? r.circles : r.arcs).push_back(words[3]);
  }
  return r;
}

// What the result says OK did, in the status line's own words with all digits: the radii are
// compared as written, before in the hand-over file and after in the result.
std::u16string Effect(const std::string& before, const std::string& after) {
  const Radii b = RadiiOf(before), a = RadiiOf(after);
  EXPECT_EQ(b.circles.size(), a.circles.size());
  EXPECT_EQ(b.arcs.size(), a.arcs.size());
  int circles = 0, arcs = 0;
  double lo0 = 0, hi0 = 0, lo1 = 0, hi1 = 0;
  bool any = false;
  const auto tally = [&](const std::vector<std::string>& x, const std::vector<std::string>& y,
                         int& n) {
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
      if (x[i] == y[i]) continue;
      ++n;
      const double u = std::stod(x[i]), v = std::stod(y[i]);
      lo0 = any ? std::min(lo0, u) : u;
      hi0 = any ? std::max(hi0, u) : u;
      lo1 = any ? std::min(lo1, v) : v;
      hi1 = any ? std::max(hi1, v) : v;
      any = true;
    }
  };
  tally(b.circles, a.circles, circles);
  tally(b.arcs, a.arcs, arcs);
  if (!any) return u"半径は変わりません";
  const auto range = [](double lo, double hi) {
    return lo == hi ? FloatToText(lo) : FloatToText(lo) + u"〜" + FloatToText(hi);
  };
  std::u16string counts;
  if (circles > 0) counts = u"円 " + IntToText(circles);
  if (arcs > 0) counts += (counts.empty() ? u"" : u"・") + (u"円弧 " + IntToText(arcs));
  return counts + u"：半径 " + range(lo0, hi0) + u" → " + range(lo1, hi1);
}

// For every mode: the status line while the values are typed, against what OK then writes. Each
// drawing-size mode meets three layer-group scales; the increments meet their minimum. The
// texts are given as the user reads them, and the result confirms each number.
TEST_F(Dialog, StatusLineShowsWhatOkWillDoInEveryMode) {
  struct Case {
    const char* what;
    int box;  // the box typed into, which checks its mode
    const char16_t* typed;
    int minimumBox;  // 0: none
    const char16_t* minimum;
    const char16_t* status;
    const char16_t* shorter = nullptr;  // what is shown where the status does not fit
  };
  const Case cases[] = {
      {"real size", 1, u"12.5", 0, u"", u"円 3・円弧 2：半径 4〜160 → 12.5"},
      {"drawing size on scales 1, 50, 100", 2, u"2.5", 0, u"",
       u"円 3・円弧 2：半径 4〜160 → 2.5〜250"},
      {"factor", 3, u"1.5", 0, u"", u"円 3・円弧 2：半径 4〜160 → 6〜240"},
      {"factor 1", 3, u"1", 0, u"", u"半径は変わりません"},
      {"real increment down to its minimum", 4, u"-15", 6, u"5",
       u"円 3・円弧 2：半径 4〜160 → 5〜145"},
      {"real increment 0", 4, u"0", 0, u"", u"半径は変わりません"},
      {"real increment and minimum full-width", 4, u"－１５", 6, u"５",
       u"円 3・円弧 2：半径 4〜160 → 5〜145"},
      {"factor between blanks", 3, u" 1.5\u3000", 0, u"", u"円 3・円弧 2：半径 4〜160 → 6〜240"},
      {"real minimum alone raises", 6, u"9", 0, u"", u"円 2：半径 4〜8 → 9"},
      {"drawing increment on scales 1, 50, 100", 5, u"-2", 7, u"0.05",
       u"円 3・円弧 2：半径 4〜160 → 2.5〜60"},
      {"drawing increment 0", 5, u"0", 0, u"", u"半径は変わりません"},
      {"drawing minimum alone raises on scales 50 and 100", 7, u"0.1", 0, u"",
       u"円 2：半径 4〜8 → 5〜10"},
      {"factor 1e307: two radii cannot be applied", 3, u"1e307", 0, u"",
       u"円 2・円弧 1：半径 4〜10 → 4E307〜1E308・2 個は変更不可", u"円 2・円弧 1・2 個は変更不可"},
      {"factor 1e308: none can", 3, u"1e308", 0, u"",
       u"新しい半径が使えません（変更不可 5 個）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::RemoveFile(DatPath());  // the OK before saved its values
    PutTemp(kScaledInput);
    TForm1& f = Open();
    const std::vector<double> radii = {f.JG->EntCirc[0].cr, f.JG->EntCirc[1].cr,
                                       f.JG->EntCirc[2].cr, f.JG->EntArc[0].cr,
                                       f.JG->EntArc[1].cr};
    Box(f, c.box)->SetFocus();
    Box(f, c.box)->TypeForTests(c.typed);
    if (c.minimumBox > 0) {
      Box(f, c.minimumBox)->SetFocus();
      Box(f, c.minimumBox)->TypeForTests(c.minimum);
    }
    const bool fits = f.LabelM->TextFits(c.status);
    EXPECT_TRUE(fits || c.shorter != nullptr) << "expected to fit: " << U8(c.status);
    EXPECT_EQ(U8(f.LabelM->Text()), U8(fits || c.shorter == nullptr ? c.status : c.shorter));
    // Shortened, the whole text is the line's tooltip.
    EXPECT_EQ(U8(f.LabelM->Hint()), fits ? "" : U8(c.status));
    EXPECT_TRUE(f.LabelM->TextFits(f.LabelM->Text()));
    // The preview only reads the model.
    EXPECT_EQ(radii, (std::vector<double>{f.JG->EntCirc[0].cr, f.JG->EntCirc[1].cr,
                                          f.JG->EntCirc[2].cr, f.JG->EntArc[0].cr,
                                          f.JG->EntArc[1].cr}));
    f.Button1->Click();
    ASSERT_TRUE(f.Closed());
    const std::u16string effect = Effect(kScaledInput, Temp());
    const std::u16string status(c.status);
    // What the result shows is the status line without its note of the radii kept.
    if (status.find(u"使えません") == std::u16string::npos) {
      EXPECT_EQ(U8(effect), U8(status.substr(0, status.find(u"・2 個"))));
    } else {
      EXPECT_EQ(U8(effect), U8(u"半径は変わりません"));
    }
  }
}

TEST_F(Dialog, StatusLineWithoutCirclesAndAfterTheProgramsOwnChanges) {
  PutTemp(Crlf({"lg0", "ly1", "0 0 100 100", "ch 0 0 1 0 \"R"}));
  TForm1& f = Open();
  EXPECT_EQ(U8(f.LabelM->Text()), U8(u"円・円弧がありません"));
  f.Close();

  // The texts the program sets and a click on a radio button are changes too.
  PutTemp(kTypicalInput);
  TForm1& g = Open();
  g.Edit3->SetText(u"2");
  EXPECT_EQ(U8(g.LabelM->Text()), U8(u"円 1：半径 20 → 100"))
      << "the checked mode is still the first";
  g.RadioButton3->Click();
  EXPECT_EQ(U8(g.LabelM->Text()), U8(u"円 1：半径 20 → 40"));
  g.Edit1->SetText(u"0");
  EXPECT_EQ(U8(g.LabelM->Text()), U8(u"円 1：半径 20 → 40")) << "a value the factor does not use";
  g.Edit3->SetText(u"0");
  EXPECT_EQ(U8(g.LabelM->Text()), U8(u"× 倍率を 0 より大きい数にしてください"));
  g.Close();
}

// The status line's text is the most exact that fits: fewer digits, then fewer words.
TEST(PreviewText, FitsByFewerDigitsThenFewerWords) {
  TRadiusSummary s;
  s.entities = 40;
  s.circles = 19;
  s.arcs = 21;
  s.beforeMin = 1.0 / 3.0;
  s.beforeMax = 160;
  s.afterMin = 2.0 / 3.0;
  s.afterMax = 320;
  const auto upTo = [](std::size_t n) {
    return [n](const std::u16string& t) { return t.size() <= n; };
  };
  EXPECT_EQ(U8(PreviewText(s, upTo(200))),
            U8(u"円 19・円弧 21：半径 0.333333333333333〜160 → 0.666666666666667〜320"));
  EXPECT_EQ(U8(PreviewText(s, upTo(58))),
            U8(u"円 19・円弧 21：0.333333333333333〜160→0.666666666666667〜320"));
  EXPECT_EQ(U8(PreviewText(s, upTo(41))),
            U8(u"円 19・円弧 21：半径 0.333333〜160 → 0.666667〜320"));
  EXPECT_EQ(U8(PreviewText(s, upTo(40))), U8(u"円 19・円弧 21：0.333333〜160→0.666667〜320"));
  EXPECT_EQ(U8(PreviewText(s, upTo(35))), U8(u"円 19・円弧 21：0.3333〜160→0.6667〜320"));
  EXPECT_EQ(U8(PreviewText(s, upTo(31))), U8(u"円 19・円弧 21：0.333〜160→0.667〜320"));
  EXPECT_EQ(U8(PreviewText(s, upTo(25))), U8(u"円 19・円弧 21：半径 → 0.667〜320"));
  EXPECT_EQ(U8(PreviewText(s, upTo(24))), U8(u"円 19・円弧 21 の半径が変わります"));
  EXPECT_EQ(U8(PreviewText(s, upTo(19))), U8(u"円 19・円弧 21"));
  EXPECT_EQ(U8(PreviewText(s, upTo(5))), U8(u"円 19・円弧 21")) << "the last when none fits";
}

// Fewer digits never show the radii before and after alike: the form keeps the digits that
// tell them apart, and where even all of them do not, no form shows both ranges.
TEST(PreviewText, BeforeAndAfterNeverAlike) {
  TRadiusSummary s;
  s.entities = 3;
  s.arcs = 3;
  s.beforeMin = 3.14159;
  s.beforeMax = 15000;
  s.afterMin = 3.0159;
  s.afterMax = 15000.4;
  const auto upTo = [](std::size_t n) {
    return [n](const std::u16string& t) { return t.size() <= n; };
  };
  EXPECT_EQ(U8(PreviewText(s, upTo(33))), U8(u"円弧 3：3.14159〜15000→3.0159〜15000.4"));
  EXPECT_EQ(U8(PreviewText(s, upTo(32))), U8(u"円弧 3：3.142〜15000→3.016〜15000"));
  s.afterMin = 3.1416;  // alike at four and five digits, apart at six
  EXPECT_EQ(U8(PreviewText(s, upTo(33))), U8(u"円弧 3：3.14159〜15000→3.1416〜15000.4"));
  EXPECT_EQ(U8(PreviewText(s, upTo(32))), U8(u"円弧 3：半径 → 3.14〜15000"));
  // Two radii that swap: the ranges are alike at every number of digits.
  s.beforeMin = s.afterMin = 10;
  s.beforeMax = s.afterMax = 20;
  EXPECT_EQ(U8(PreviewText(s, upTo(200))), U8(u"円弧 3：半径 → 10〜20"));
  // What cannot be written back stays in the line as long as anything does.
  s.lost = 2;
  EXPECT_EQ(U8(PreviewText(s, upTo(200))), U8(u"円弧 3：半径 → 10〜20・2 個は書き戻せず消えます"));
  EXPECT_EQ(U8(PreviewText(s, upTo(22))), U8(u"円弧 3・2 個は書き戻せず消えます"));
  s.kept = 1;
  EXPECT_EQ(U8(PreviewText(s, upTo(22))), U8(u"円弧 3・2 個は書き戻せず消えます"));
}

// Whether two radii are written alike, without writing those that plainly differ: the same as
// comparing their texts, near the 15th digit too.
TEST(SameWrittenText, AsTheTextsCompare) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 20);
  std::uniform_int_distribution<int> ulps(-400, 400);
  int alike = 0, apart = 0;
  for (int i = 0; i < 200000; ++i) {
    const double a = unit(rng) * std::pow(10.0, exponent(rng));
    double b = a;
    const int k = ulps(rng);
    for (int j = 0; j < std::abs(k); ++j) b = std::nextafter(b, k > 0 ? 1e300 : 0.0);
    const bool same = FloatToText(a) == FloatToText(b);
    ASSERT_EQ(SameWrittenText(a, b), same) << U8(FloatToText(a)) << " " << U8(FloatToText(b));
    (same ? alike : apart) += 1;
  }
  EXPECT_GT(alike, 1000);
  EXPECT_GT(apart, 1000);
  EXPECT_TRUE(SameWrittenText(57.5, 1.15 * 50));
  EXPECT_FALSE(SameWrittenText(0.0, 1e-300));
  EXPECT_FALSE(SameWrittenText(-1.0, 1.0));
}

// A refused OK keeps the dialog, says which value and why (the status line had said it
// already), marked and in its own colour, puts the focus on the first refused box of the
// checked mode (its own value, then its minimum) with its text selected, and beeps once. The
// most exact text that fits is shown.
TEST_F(Dialog, RefusedOkSaysWhyFocusesTheBoxAndBeeps) {
  struct Case {
    const char* what;
    int radio;  // 0..4
    std::vector<std::pair<int, const char16_t*>> texts;  // box, text
    int focus;                                           // the box that gets the focus
    std::vector<const char16_t*> status;                 // from the most exact
  };
  const Case cases[] = {
      {"factor 0", 2, {{3, u"0"}}, 3,
       {u"× 倍率を 0 より大きい数にしてください", u"× 倍率を 0 より大きくしてください",
        u"× 倍率を 0 より大きく"}},
      {"factor abc", 2, {{3, u"abc"}}, 3, {u"× 倍率が数として読めません"}},
      {"factor empty", 2, {{3, u"  "}}, 3, {u"× 倍率を入力してください"}},
      {"factor 1e999", 2, {{3, u"1e999"}}, 3, {u"× 倍率が大きすぎます"}},
      {"factor full-width with a comma", 2, {{3, u"１，５"}}, 3, {u"× 倍率が数として読めません"}},
      {"real increment abc", 3, {{4, u"abc"}}, 4,
       {u"× 実寸増減値が数として読めません", u"× 実寸増減値が読めません"}},
      {"drawing increment empty", 4, {{5, u""}}, 5,
       {u"× 図寸増減値を入力してください", u"× 図寸増減値がありません"}},
      {"own minimum", 3, {{6, u"-1"}}, 6,
       {u"× 実寸の最小値を 0 より大きい数にしてください",
        u"× 実寸の最小値を 0 より大きくしてください", u"× 実寸の最小値を 0 より大きく"}},
      {"the increment before its minimum", 4, {{7, u"0"}, {5, u"x"}, {1, u"0"}}, 5,
       {u"× 図寸増減値が数として読めません", u"× 図寸増減値が読めません"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::RemoveFile(DatPath());  // the Cancel before saved the refused values
    PutTemp(kTypicalInput);
    TForm1& f = Open();
    Settle(f);
    beeps_ = 0;
    Radio(f, c.radio)->Click();
    EXPECT_EQ(f.LabelM->TextColor(), platform::kDefaultColor) << "a preview";
    for (const auto& [box, text] : c.texts) Box(f, box)->SetText(text);
    std::u16string want;
    for (const char16_t* t : c.status)
      if (want.empty() && f.LabelM->TextFits(t)) want = t;
    if (want.empty()) want = c.status.back();
    EXPECT_EQ(U8(f.LabelM->Text()), U8(want)) << "before OK";
    EXPECT_TRUE(f.LabelM->TextFits(f.LabelM->Text()));
    EXPECT_EQ(f.LabelM->TextColor(), kRefusalColor);
    f.Edit2->SetFocus();  // anywhere else
    f.Button1->Click();
    EXPECT_FALSE(f.Closed());
    EXPECT_EQ(U8(f.LabelM->Text()), U8(want));
    EXPECT_EQ(U8(f.LabelM->Hint()), want == c.status.front() ? "" : U8(c.status.front()));
    EXPECT_EQ(f.LabelM->TextColor(), kRefusalColor);
    EXPECT_EQ(f.Focused(), Box(f, c.focus));
    const auto size = static_cast<int32_t>(Box(f, c.focus)->Text().size());
    EXPECT_EQ(Box(f, c.focus)->Selection(), (platform::Edit::Range{0, size}));
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(CheckedMode(), c.radio);
    f.Button2->Click();
    EXPECT_EQ(Temp(), kTypicalInput);
  }
}

// The refusal's colour is as readable on the dialog's green as black text is meant to be.
TEST(RefusalColor, ReadableOnTheForm) {
  EXPECT_GE(platform::ContrastRatio(kRefusalColor, Form1Def().color), 4.5);
}

// ---- which values OK checks, and how a box's text is read

// Texts as users type or paste them: blanks at the ends go, full-width forms are half-width;
// what is still no number is told as such, never read as 0.
TEST(ReadValueText, AsTheUserTypedIt) {
  struct Case {
    const char16_t* text;
    TValueState state;
    double value;
  };
  const Case cases[] = {
      {u"1.5", TValueState::Number, 1.5},
      {u" 300 ", TValueState::Number, 300},
      {u"\u3000\t1.5\u00A0", TValueState::Number, 1.5},
      {u"１．５", TValueState::Number, 1.5},
      {u"－１００", TValueState::Number, -100},
      {u"\u2212" u"2.5", TValueState::Number, -2.5},
      {u"＋３Ｅ２", TValueState::Number, 300},
      {u"２ｅ－３", TValueState::Number, 0.002},
      {u"-0", TValueState::Number, 0},
      {u".5", TValueState::Number, 0.5},
      {u"1e-400", TValueState::Number, 0},  // below the smallest double: as good as 0
      {u"", TValueState::Empty, 0},
      {u" \u3000 ", TValueState::Empty, 0},
      {u"abc", TValueState::NotANumber, 0},
      {u"1,5", TValueState::NotANumber, 0},
      {u"１，５", TValueState::NotANumber, 0},
      {u"1 000", TValueState::NotANumber, 0},
      {u"-", TValueState::NotANumber, 0},
      {u"1e", TValueState::NotANumber, 0},
      {u"0x10", TValueState::NotANumber, 0},
      {u"inf", TValueState::NotANumber, 0},
      {u"1e999", TValueState::TooLarge, 0},
      {u"-2e400", TValueState::TooLarge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    const TValueRead r = ReadValueText(c.text);
    EXPECT_EQ(static_cast<int>(r.state), static_cast<int>(c.state));
    EXPECT_EQ(r.value, c.value);
  }
}

// A 0 left in a box the checked mode does not use (a refused OK and a Cancel save it), or any
// text there, never refuses an OK: Enter applies the checked mode, and the value is saved as
// read.
TEST_F(Dialog, UnusedValuesNeverRefuse) {
  for (const TModeDef& m : kModes) {
    const int mode = ModeNumber(m);
    for (const TValueBox& unused : ValueBoxes()) {
      const int box = unused.value->box;
      if (Uses(m, box)) continue;
      for (const char16_t* text : {u"0", u"abc", u""}) {
        SCOPED_TRACE("mode " + std::to_string(mode) + ", " + U8(unused.value->edit) + " " +
                     U8(text));
        PutTemp(kTypicalInput);
        Settings saved;
        saved.Mode(mode).Value(m.own.box, U8(kGoodText)).Value(box, "0");
        PutDat(saved.Bytes());
        TForm1& f = Open();
        Settle(f);
        Box(f, box)->SetText(text);
        EXPECT_EQ(U8(f.LabelM->Text()).rfind(U8(kRefusalMark), 0), std::string::npos)
            << U8(f.LabelM->Text());
        f.PressEnter();
        ASSERT_TRUE(f.Closed());
        EXPECT_EQ(Temp(),
                  Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 " + RadiusWith(saved)}));
        EXPECT_EQ(Dat(), saved.Bytes());
      }
    }
  }
}

// In every box the checked mode uses, a text that is no number (increments included) or, where
// the value must be above 0, a number that is not, refuses OK; the focus is then always in that
// box, so typing the mended value keeps the mode, and Enter applies it.
TEST_F(Dialog, RefusedBoxIsTheCheckedModesAndMendingItKeepsTheMode) {
  for (const TModeDef& m : kModes) {
    const int mode = ModeNumber(m);
    for (const TModeValue* v : {&m.own, &m.minimum}) {
      if (!v->Present()) continue;
      const int box = v->box;
      for (const char16_t* bad : {u"0", u"-1", u"abc", u"", u"１，５", u"1e999", u"－"}) {
        const std::u16string b(bad);
        if (!v->mustBePositive && (b == u"0" || b == u"-1")) continue;  // any number will do
        SCOPED_TRACE("mode " + std::to_string(mode) + ", " + U8(v->edit) + " " + U8(bad));
        platform::RemoveFile(DatPath());
        PutTemp(kTypicalInput);
        TForm1& f = Open();
        Settle(f);
        Radio(f, mode)->Click();
        Box(f, box)->SetFocus();
        Box(f, box)->TypeForTests(bad);
        if (b.empty()) Box(f, box)->TypeForTests(u"");  // the whole text deleted
        f.Edit2->SetFocus();
        f.PressEnter();
        ASSERT_FALSE(f.Closed());
        EXPECT_EQ(f.Focused(), Box(f, box));
        EXPECT_EQ(CheckedMode(), mode);
        Box(f, box)->TypeForTests(kGoodText);
        EXPECT_EQ(CheckedMode(), mode);
        f.PressEnter();
        ASSERT_TRUE(f.Closed());
        const Settings mended = Settings().Mode(mode).Value(box, U8(kGoodText));
        EXPECT_EQ(Temp(),
                  Crlf({"hd", "lg0", "ly1", "lc2", "lt1", "ci 100 50 " + RadiusWith(mended)}));
      }
    }
  }
}

// A radius changes only where its written text does, and what the writer refuses is told: the
// counts of the status line are those of the written file.
TEST_F(Dialog, StatusLineCountsWhatTheFileWillHold) {
  struct Case {
    const char* what;
    std::string input;
    int box;
    const char16_t* typed;
    const char16_t* status;  // whole, the tooltip where it is shortened
    std::vector<std::string> radii;  // of the result's circles and arcs
  };
  // 1.15 × 50 is 57.49999999999999 and 1.15 × 100 is 114.99999999999999 in doubles: written,
  // both are what the file holds already.
  const std::string edge = Crlf({"hs 1 50 100 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg1", "ci 1 0 57.5",
                                 "lg2", "ci 2 0 115", "lg0", "ci 3 0 10 0 360 1 0"});
  // Radii of 0, 1e-11 and -5, an arc of flatness 0, a line without length, texts without
  // direction or anything to show.
  const std::string degenerate =
      kBom + Crlf({"lg0", "ly1", "ci 0 0 20", "ci 1 0 0", "ci 2 0 1E-11", "ci 3 0 -5",
            "ci 4 0 5 0 360 0 0", "1 1 1 1", "ch 0 0 0 0 \"R", "ch 0 0 1 0 \"\u3000 "});
  const Case cases[] = {
      {"drawing size 1.15 near the 15th digit", edge, 2, u"1.15", u"円弧 1：半径 10 → 1.15",
       {"57.5", "115", "1.15"}},
      {"factor: the unusable radii stay so", degenerate, 3, u"1.5",
       u"円 1：半径 20 → 30・7 個は書き戻せず消えます", {"30"}},
      {"real size mends them, the arc stays flat", degenerate, 1, u"100",
       u"円 4：半径 -5〜20 → 100・4 個は書き戻せず消えます", {"100", "100", "100", "100"}},
      {"nothing changes, yet some go", degenerate, 3, u"1",
       u"半径は変わりません・7 個は書き戻せず消えます", {"20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::RemoveFile(DatPath());
    PutTemp(c.input);
    TForm1& f = Open();
    Box(f, c.box)->SetFocus();
    Box(f, c.box)->TypeForTests(c.typed);
    const std::u16string whole = f.LabelM->Hint().empty() ? f.LabelM->Text() : f.LabelM->Hint();
    EXPECT_EQ(U8(whole), U8(c.status));
    EXPECT_TRUE(f.LabelM->TextFits(f.LabelM->Text()));
    EXPECT_EQ(f.LabelM->TextColor(), platform::kDefaultColor);
    f.PressEnter();
    ASSERT_TRUE(f.Closed());
    const Radii r = RadiiOf(Temp());
    std::vector<std::string> all = r.circles;
    all.insert(all.end(), r.arcs.begin(), r.arcs.end());
    EXPECT_EQ(all, c.radii);
  }
}

// For random drawings (degenerate entities among them, radii near the 15th digit) and random
// box texts, the status line's counts and ranges are those read back from the written result.
TEST_F(Dialog, StatusLineAgreesWithTheResultForRandomDrawings) {
  std::mt19937 rng(30);
  const auto pick = [&rng](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const char* const kRadii[] = {"0", "-5", "1E-11", "1E-10", "2E-10", "57.5", "115", "10",
                                "0.333333333333333", "1.15", "3", "1E15", "12.5"};
  const char* const kFlat[] = {"1", "0.5", "0", "1E-11", "2"};
  const char16_t* const kTexts[] = {u"1.15", u"１．１５", u" 2 ", u"abc", u"", u"-3", u"0.5",
                                    u"1e-11", u"0", u"57.5", u"1e308", u"１，５", u"2.3",
                                    u"-1e-12", u"－２", u"0.999999999999999",
                                    u"1.0000000000000002"};
  int previews = 0, refusals = 0, lostSeen = 0;
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // Circles and arcs carry their number as x, so that the result's can be matched.
    std::vector<std::string> lines = {"hs 1 50 100 0.5 1 1 1 1 1 1 1 1 1 1 1 1", "ly1"};
    std::vector<std::string> radii;  // as handed over, by number
    int others = 0;                  // entities without a radius, blocks aside
    const int n = 1 + static_cast<int>(pick(25));
    for (int i = 0; i < n; ++i) {
      if (pick(4) == 0) lines.push_back("lg" + std::to_string(pick(4)));
      const std::string r = kRadii[pick(std::size(kRadii))];
      switch (pick(5)) {
        case 0: lines.push_back("ci " + std::to_string(i) + " 0 " + r); radii.push_back(r); break;
        case 1:
          lines.push_back("ci " + std::to_string(i) + " 0 " + r + " 0 90 " + kFlat[pick(5)] + " 0");
          radii.push_back(r);
          break;
        case 2:
          lines.push_back(pick(3) == 0 ? "1 1 1 1" : "0 0 1 1");
          ++others;
          radii.push_back("");
          break;
        case 3:
          lines.push_back(pick(3) == 0 ? "ch 0 0 0 0 \"A" : "ch 0 0 1 0 \"A");
          ++others;
          radii.push_back("");
          break;
        default: lines.push_back("pt 1 2"); ++others; radii.push_back(""); break;
      }
    }
    std::string input = kBom;  // the result comes back in UTF-8 then
    for (const std::string& l : lines) input += l + "\r\n";
    platform::RemoveFile(DatPath());
    PutTemp(input);
    TForm1& f = Open();
    const int mode = ModeNumber(kModes[pick(kModes.size())]);
    Radio(f, mode)->Click();
    TValueReads reads{};
    for (int box = 1; box <= static_cast<int>(kValueCount); ++box) {
      const char16_t* t = kTexts[pick(std::size(kTexts))];
      Box(f, box)->SetText(t);
      reads[static_cast<std::size_t>(box - 1)] = ReadValueText(t);
    }
    const std::u16string whole = f.LabelM->Hint().empty() ? f.LabelM->Text() : f.LabelM->Hint();
    TRadiusChoice c;
    c.mode = static_cast<RadiusMode>(mode);
    TakeValues(reads, c);
    if (FirstRefused(mode, reads).box != nullptr) {
      ++refusals;
      EXPECT_EQ(U8(whole).rfind(U8(kRefusalMark), 0), 0u) << U8(whole);
      f.PressEnter();
      EXPECT_FALSE(f.Closed());
      f.PressEscape();
      continue;
    }
    const TRadiusSummary s = SummarizeRadii(*f.JG, c);
    EXPECT_EQ(U8(whole), U8(PreviewText(s, [](const std::u16string&) { return true; })));
    f.PressEnter();
    ASSERT_TRUE(f.Closed());
    ++previews;

    // The result, read back.
    TJGdata back;
    back.ParseTempText(U16(Temp().substr(kBom.size())));
    std::vector<std::string> after(radii.size());
    for (int32_t i = 0; i < back.EntCircN; ++i) {
      const TJwwEntCircle& e = back.EntCirc[static_cast<std::size_t>(i)];
      after[static_cast<std::size_t>(e.cx)] = U8(FloatToText(e.cr));
    }
    for (int32_t i = 0; i < back.EntArcN; ++i) {
      const TJwwEntArc& e = back.EntArc[static_cast<std::size_t>(i)];
      after[static_cast<std::size_t>(e.cx)] = U8(FloatToText(e.cr));
    }
    int radial = 0, changed = 0;
    std::vector<double> was, now;
    for (std::size_t i = 0; i < radii.size(); ++i) {
      if (radii[i].empty()) continue;
      ++radial;
      if (after[i].empty() || after[i] == U8(FloatToText(TextToFloat(U16(radii[i]))))) continue;
      ++changed;
      was.push_back(TextToFloat(U16(radii[i])));
      now.push_back(TextToFloat(U16(after[i])));
    }
    EXPECT_EQ(s.entities, radial);
    EXPECT_EQ(s.circles + s.arcs, changed);
    EXPECT_EQ(s.lost, radial + others - back.EntN) << input;
    lostSeen += s.lost > 0 ? 1 : 0;
    if (changed > 0) {
      const auto text = [](double v) { return U8(FloatToText(v)); };
      EXPECT_EQ(text(s.beforeMin), text(*std::min_element(was.begin(), was.end())));
      EXPECT_EQ(text(s.beforeMax), text(*std::max_element(was.begin(), was.end())));
      EXPECT_EQ(text(s.afterMin), text(*std::min_element(now.begin(), now.end())));
      EXPECT_EQ(text(s.afterMax), text(*std::max_element(now.begin(), now.end())));
    }
  }
  // Each kind of outcome came up often.
  EXPECT_GT(previews, 60);
  EXPECT_GT(refusals, 30);
  EXPECT_GT(lostSeen, 30);
}

// Without a readable hand-over file the status line keeps saying so; a refused OK still says
// why, until the value is put right.
TEST_F(Dialog, UnreadFileKeepsItsStatusLineButARefusalIsTold) {
  platform::RemoveFile(TempPath());
  TForm1& f = Open();
  const std::u16string notRead = u"JWC_TEMP.TXT を読み込めません";
  EXPECT_EQ(f.LabelM->Text(), notRead);
  f.Edit3->SetFocus();
  f.Edit3->TypeForTests(u"0");
  EXPECT_EQ(f.LabelM->Text(), notRead) << "no preview without a model";
  f.Button1->Click();
  EXPECT_FALSE(f.Closed());
  EXPECT_EQ(U8(f.LabelM->Text()).rfind(U8(u"× 倍率を 0 より大き"), 0), 0u) << U8(f.LabelM->Text());
  EXPECT_EQ(beeps_, 1);
  f.Edit3->TypeForTests(u"2");
  EXPECT_EQ(f.LabelM->Text(), notRead);
  f.Button1->Click();
  EXPECT_TRUE(f.Closed());
  EXPECT_FALSE(testutil::Exists(TempPath()));
}

}  // namespace
