// What stands where the settings file goes: only a regular file (or a link to one) is read,
// written or replaced as Kelvo.dat; anything else stays exactly as it is, run after run, and
// the defaults are used. What a killed save of the settings left beside it goes at the next
// start, whatever the user then chooses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/replace.h"
#include "platform/seams.h"
#include "tests/folder_helpers.h"
#include "tests/settings_file.h"
#include "tests/testutil.h"
#include "tool/Unit1.h"

namespace {

namespace fs = std::filesystem;

const std::string kInput = "lg0\r\nly1\r\nlc2\r\nlt1\r\nci 100 50 20\r\n";

class SettingsKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetSeamForTests(&platform::Seams::programPath, dir_.Path(u"Kelvo.exe"));
    testutil::WriteBytes(dir_.Path(u"JWC_TEMP.TXT"), kInput);
  }
  void TearDown() override {
    form_.reset();
    platform::SetSeamForTests(&platform::Seams::programPath, u"");
  }
  std::u16string DatPath() const { return dir_.Path(u"Kelvo.dat"); }

  // One run: the dialog shown, moved, the factor 1.5 and OK (or Cancel); what it showed first.
  struct Shown {
    int left, top;
    std::u16string factor;
  };
  Shown Run(bool ok) {
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->Show();
    const Shown shown{form_->Left(), form_->Top(), form_->Edit3->Text()};
    form_->SetLeft(shown.left + 7);
    form_->RadioButton3->Click();
    form_->Edit3->SetText(u"1.5");
    (ok ? form_->Button1 : form_->Button2)->Click();
    EXPECT_TRUE(form_->Closed());
    form_.reset();
    return shown;
  }

  testutil::TempDir dir_;
  std::unique_ptr<TForm1> form_;
};

#ifndef _WIN32
// What an entry is, without following it: its type, and a link's text.
std::string Entry(const std::u16string& path) {
  const fs::path p(path);
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "char device " + std::to_string(st.st_rdev);
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISREG(st.st_mode)) return "file";
  return "other";
}

TEST_F(SettingsKinds, WhatIsNoRegularFileStaysAsItIsOverTwoRuns) {
  const fs::path dat(DatPath());
  const fs::path fifo = fs::path(dir_.Dir()) / "elsewhere.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // A device node of our own (the null device's numbers), where the machine lets us make one.
  const fs::path device = fs::path(dir_.Dir()) / "elsewhere.dev";
  const bool nodes = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  std::vector<Case> cases = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(dat.c_str(), 0644), 0); }},
      {"a folder", [&] { fs::create_directory(dat); }},
      {"a link to /dev/null", [&] { fs::create_symlink("/dev/null", dat); }},
      {"a link to a FIFO", [&] { fs::create_symlink(fifo, dat); }},
      {"a link to a folder", [&] { fs::create_symlink(dir_.Dir(), dat); }},
      {"a link to nothing", [&] { fs::create_symlink("no-such-file", dat); }},
  };
  if (nodes) {
    cases.push_back({"a device", [&] {
                       ASSERT_EQ(mknod(dat.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                     }});
    cases.push_back({"a link to a device", [&] { fs::create_symlink(device, dat); }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dat);
    c.make();
    const std::string before = Entry(DatPath());
    const std::vector<std::u16string> names = testutil::Names(dir_.Dir());
    for (const bool ok : {true, false}) {
      testutil::WriteBytes(dir_.Path(u"JWC_TEMP.TXT"), kInput);
      const Shown shown = Run(ok);
      // The defaults, every time: nothing was read, and nothing was saved the run before.
      EXPECT_EQ(shown.left, 50);
      EXPECT_EQ(shown.top, 50);
      EXPECT_EQ(shown.factor, u"1");
      EXPECT_EQ(Entry(DatPath()), before);
      EXPECT_EQ(testutil::Names(dir_.Dir()), names);
    }
  }
  // Where this machine cannot make a device node (no root), the two cases are not run.
  if (!nodes) GTEST_SKIP() << "a device and a link to one: cannot make a device node here";
}

// A link to a regular file is the settings file: read and written through, the link kept.
TEST_F(SettingsKinds, ALinkToARegularFileIsReadAndWrittenThrough) {
  const fs::path real = fs::path(dir_.Dir()) / "settings" / "real.dat";
  fs::create_directories(real.parent_path());
  testutil::WriteBytes(real.u16string(), testutil::Settings().At(10, 20).Bytes());
  fs::create_symlink(real, fs::path(DatPath()));
  EXPECT_EQ(Run(true).left, 10);
  EXPECT_EQ(Entry(DatPath()), "link to " + real.string());
  EXPECT_EQ(testutil::ReadBytes(real.u16string()),
            testutil::Settings().At(17, 20).Mode(2).Value(3, "1.5").Bytes());
}
#endif

// A run killed while it replaced the settings left its temporary file: the next start removes
// it, also where the settings do not change and the user cancels (nothing is written then).
// One that a running writer holds stays.
TEST_F(SettingsKinds, ALeftoverOfTheSettingsGoesAtTheNextStart) {
  const std::string dat = testutil::Settings().Mode(2).Value(3, "1.5").Bytes();
  testutil::WriteBytes(DatPath(), dat);
  const std::u16string left = platform::detail::TempFileName(DatPath(), 0, 999999);
  const std::u16string held = platform::detail::TempFileName(DatPath(), 1, 999999);
  testutil::WriteBytes(left, "50\r\n");
  {
    const testutil::Held holder(held);
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->Show();
    form_->Button2->Click();
    ASSERT_TRUE(form_->Closed());
    form_.reset();
    EXPECT_EQ(testutil::Names(dir_.Dir()),
              (std::vector<std::u16string>{u"JWC_TEMP.TXT", u"Kelvo.dat",
                                           fs::path(held).filename().u16string()}));
  }
  EXPECT_EQ(testutil::ReadBytes(DatPath()), dat);
}

}  // namespace
