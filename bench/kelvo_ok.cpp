// kelvo_ok FOLDER [FACTOR]: the program as a user runs it on FOLDER/JWC_TEMP.TXT, without a
// window: the dialog is shown (which reads the file), "倍率指定" is chosen with FACTOR (1.5 by
// default) and OK is pressed with Enter, so the whole OK path runs through the dialog's own
// handlers and writes the result over the file. The settings land in FOLDER/Kelvo.dat.
// Prints the milliseconds from Enter to the end of the run (model freed, settings saved), and
// only for a run that wrote the result. Otherwise it prints no time and exits 1, the reason on
// stderr: the file could not be read, OK was refused (the dialog stayed open), the result was
// not written, or memory ran short in this program's own code; 2 for a wrong command line.
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "platform/files.h"
#include "platform/form.h"
#include "platform/message.h"
#include "platform/seams.h"
#include "tool/Unit1.h"

namespace {

int Run(int argc, char** argv) {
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
  platform::SetSeamForTests(&platform::Seams::programPath, folder + u"Kelvo.exe");

  using Clock = std::chrono::steady_clock;
  Clock::time_point enter;
  bool read = false;
  bool accepted = false;
  std::u16string status;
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
    // A refused OK leaves the dialog open, its status line saying why; closing it then is a
    // Cancel, which writes nothing.
    accepted = f.Closed();
    if (!accepted) status = f.LabelM->Text();
  });
  app.Run(*form);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - enter).count();
  if (!read) {
    std::fprintf(stderr, "JWC_TEMP.TXT could not be read\n");
    return 1;
  }
  if (!accepted) {
    std::string text;
    platform::detail::EncodeUtf8(status, text);
    std::fprintf(stderr, "OK was refused, nothing was written: %s\n", text.c_str());
    return 1;
  }
  // A run whose result was not written is no run to time: its message says why.
  if (form->ExitCode() != 0) {
    std::fprintf(stderr, "the result was not written (exit code %d)\n", form->ExitCode());
    for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
      std::string text;
      platform::detail::EncodeUtf8(m.text, text);
      std::fprintf(stderr, "%s\n", text.c_str());
    }
    return 1;
  }
  std::printf("%.1f\n", ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program itself tells memory that ran short as it always does; what runs short here, in
  // the driver around it, ends the run as a failure too, never as an abort.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("memory ran short in kelvo_ok itself; no time\n", stderr);
    return 1;
  }
}
