// What the dialog does when the result cannot be written, and with what a killed run left: the
// user is told in Japanese why the drawing was not changed and the program ends non-zero; a
// leftover temporary file goes when the dialog is shown, whatever the user then chooses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#endif

#include "platform/files.h"
#include "platform/message.h"
#include "platform/replace.h"
#include "platform/seams.h"
#include "tests/folder_helpers.h"
#include "tests/settings_file.h"
#include "tests/testutil.h"
#include "tool/Unit1.h"

namespace {

using platform::WriteFault;

// Twenty circles: a result larger than the settings file, so that a fault after its size
// hits the result alone.
std::string Circles(const char* radius) {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "ci " + std::to_string(100 + i) + " 50 " + radius + "\r\n";
  return s;
}
const std::string kInput = "lg0\r\nly1\r\nlc2\r\nlt1\r\n" + Circles("20");
const std::string kResult = "hd\r\nlg0\r\nly1\r\nlc2\r\nlt1\r\n" + Circles("30");
constexpr std::size_t kAfterTheSettings = 200;
const std::string kDat = testutil::Settings().Mode(2).Value(3, "1.5").Bytes();

class Failures : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetSeamForTests(&platform::Seams::programPath, dir_.Path(u"Kelvo.exe"));
    platform::SetSeamForTests(&platform::Seams::message, 
        [this](const std::u16string& caption, const std::u16string& text) {
          messages_.push_back({caption, text});
          statusBehind_ = form_ ? form_->LabelM->Text() : u"";
        });
  }
  void TearDown() override {
    form_.reset();
    platform::SetSeamForTests(&platform::Seams::message, nullptr);
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
    platform::SetSeamForTests(&platform::Seams::programPath, u"");
  }

  std::u16string TempPath() const { return dir_.Path(u"JWC_TEMP.TXT"); }
  std::string Temp() const { return testutil::ReadBytes(TempPath()); }
  std::string Dat() const { return testutil::ReadBytes(dir_.Path(u"Kelvo.dat")); }

  TForm1& Open() {
    form_.reset();
    messages_.clear();
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->Show();
    return *form_;
  }
  // The factor 1.5, OK.
  void Ok(TForm1& f) {
    f.RadioButton3->Click();
    f.Edit3->SetText(u"1.5");
    f.Button1->Click();
    ASSERT_TRUE(f.Closed());
  }

  testutil::TempDir dir_;
  std::unique_ptr<TForm1> form_;
  std::vector<platform::ShownMessage> messages_;
  std::u16string statusBehind_;  // the status line when the message was shown
};

// The one message of a result that was not written, with the system's reason.
std::u16string NotWritten(const std::u16string& reason) {
  return u"結果を JWC_TEMP.TXT に書き込めませんでした。\n図面は変更されていません。\n\n理由: " +
         reason;
}

#ifdef _WIN32
constexpr unsigned long kAccessDenied = ERROR_ACCESS_DENIED;
constexpr unsigned long kIoError = ERROR_WRITE_FAULT;
constexpr unsigned long kDiskFull = ERROR_DISK_FULL;
#else
constexpr unsigned long kAccessDenied = EACCES;
constexpr unsigned long kIoError = EIO;
constexpr unsigned long kDiskFull = ENOSPC;
#endif

// A save that fails after OK is told, with the system's reason, and ends the program non-zero;
// the settings are saved all the same. The host finds the file as it wrote it, or none.
TEST_F(Failures, FailedSaveIsToldAndEndsNonZero) {
  struct Case {
    const char* name;
    bool readOnly;
    WriteFault fault;
    unsigned long code;      // the reason told; 0: none, the result written
    const char* after;       // the hand-over file afterwards; nullptr: none left
  };
  const Case cases[] = {
      {"written", false, {}, 0, kResult.c_str()},
      {"read-only hand-over file", true, {}, kAccessDenied, kInput.c_str()},
      {"failing disk", false, {WriteFault::kIoErrorAfter, kAfterTheSettings, false}, kIoError,
       nullptr},
      {"disk full everywhere", false, {WriteFault::kDiskFullAfter, kAfterTheSettings, true},
       kDiskFull, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (testutil::Exists(TempPath())) testutil::SetReadOnly(TempPath(), false);
    testutil::WriteBytes(TempPath(), kInput);
    testutil::SetReadOnly(TempPath(), c.readOnly);
    TForm1& f = Open();
    platform::SetSeamForTests(&platform::Seams::writeFault, c.fault);
    Ok(f);
    platform::SetSeamForTests(&platform::Seams::writeFault, WriteFault{});
    if (c.code == 0) {
      EXPECT_EQ(f.ExitCode(), 0);
      EXPECT_TRUE(messages_.empty());
    } else {
      EXPECT_EQ(f.ExitCode(), 1);
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].caption, u"Kelvo－円弧半径変更");
      EXPECT_EQ(messages_[0].text, NotWritten(platform::SystemErrorText(c.code)));
      // Not a line that says the file is still being made.
      EXPECT_EQ(testutil::U8(statusBehind_), testutil::U8(u"× 結果を書き込めませんでした"));
    }
    if (c.after != nullptr) {
      EXPECT_EQ(Temp(), c.after);
    } else {
      EXPECT_FALSE(testutil::Exists(TempPath()));
    }
    EXPECT_EQ(Dat(), kDat);
    std::vector<std::u16string> left = {u"Kelvo.dat"};
    if (c.after != nullptr) left.insert(left.begin(), u"JWC_TEMP.TXT");
    EXPECT_EQ(testutil::Names(dir_.Dir()), left);
  }
  if (testutil::Exists(TempPath())) testutil::SetReadOnly(TempPath(), false);
}

// The reason is the system's own words, and says which error it was.
TEST_F(Failures, SystemReasonNamesTheError) {
  const std::u16string text = platform::SystemErrorText(kAccessDenied);
  EXPECT_NE(text, platform::SystemErrorText(kDiskFull));
  const std::u16string code = testutil::U16(" (" + std::to_string(kAccessDenied) + ")");
  ASSERT_GT(text.size(), code.size());
  EXPECT_EQ(text.substr(text.size() - code.size()), code);
}

// A run that is cancelled (or closed) removes what a killed run left, by the rule of the
// write: only our names for this target that no running writer holds.
TEST_F(Failures, LeftoversGoWhenTheDialogIsShown) {
  testutil::WriteBytes(TempPath(), kInput);
  const std::u16string mine = platform::detail::TempFileName(TempPath(), 0);
  const std::u16string another = platform::detail::TempFileName(TempPath(), 3, 4242);
  testutil::WriteBytes(mine, std::string(100000, 'x'));
  testutil::WriteBytes(another, "partial");
  testutil::WriteBytes(dir_.Path(u"JWC_TEMP.TXT.bak"), "host's");
  testutil::WriteBytes(dir_.Path(u"OTHER.TXT.~kelvo-0badf00d.tmp"), "another target's");
  const std::u16string held = dir_.Path(u"JWC_TEMP.TXT.~kelvo-abcdef01.tmp");
  testutil::Held writer(held);
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "closed");
    testutil::WriteBytes(mine, "partial");
    TForm1& f = Open();
    // Gone before the user chooses.
    EXPECT_FALSE(testutil::Exists(mine));
    EXPECT_FALSE(testutil::Exists(another));
    if (escape) {
      f.PressEscape();
    } else {
      f.Close();
    }
    EXPECT_EQ(f.ExitCode(), 0);
    EXPECT_EQ(Temp(), kInput);
    EXPECT_EQ(testutil::Names(dir_.Dir()),
              (std::vector<std::u16string>{u"JWC_TEMP.TXT", u"JWC_TEMP.TXT.bak",
                                           u"JWC_TEMP.TXT.~kelvo-abcdef01.tmp", u"Kelvo.dat",
                                           u"OTHER.TXT.~kelvo-0badf00d.tmp"}));
  }
}

}  // namespace
