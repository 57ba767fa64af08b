// kelvo_ok FOLDER [FACTOR]: the program as a user runs it on FOLDER/JWC_TEMP.TXT, without a
// window: the dialog is shown (which reads the file), "倍率指定" is chosen with FACTOR (1.5 by
// default) and OK is pressed with Enter, so the whole OK path runs through the dialog's own
// handlers and writes the result over the file. The settings land in FOLDER/Kelvo.dat.
// Prints the milliseconds from Enter to the end of the run (model freed, settings saved).
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/form.h"
#include "tool/Unit1.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kelvo_ok FOLDER [FACTOR]\n");
    return 2;
  }
  std::u16string folder;
  const std::string f8 = argv[1];
  if (!platform::detail::DecodeUtf8(f8.data(), f8.size(), folder)) {
    std::fprintf(stderr, "the folder name is not UTF-8\n");
    return 2;
  }
  if (!folder.empty() && folder.back() != u'/') folder.push_back(u'/');
  std::u16string factor = u"1.5";
  if (argc == 3) {
    const std::string a = argv[2];
    factor.assign(a.begin(), a.end());
  }
  if (!platform::FileExists(folder + u"JWC_TEMP.TXT")) {
    std::fprintf(stderr, "no JWC_TEMP.TXT in %s\n", argv[1]);
    return 1;
  }
  platform::SetProgramPathForTests(folder + u"Kelvo.exe");

  using Clock = std::chrono::steady_clock;
  Clock::time_point enter;
  bool read = false;
  platform::Application& app = platform::TheApplication();
  app.Initialize();
  const auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  app.SetUserForTests([&](platform::Form& shown) {
    auto& f = static_cast<TForm1&>(shown);
    // Before OK the status line tells what OK will do, or that the file could not be read.
    read = f.LabelM->Text().find(u"読み込めません") == std::u16string::npos;
    f.RadioButton3->Click();
    f.Edit3->SetText(factor);
    f.Edit3->SetFocus();
    enter = Clock::now();
    f.PressEnter();
  });
  app.Run(*form);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - enter).count();
  if (!read) {
    std::fprintf(stderr, "JWC_TEMP.TXT could not be read\n");
    return 1;
  }
  std::printf("%.1f\n", ms);
  return 0;
}
