// ok_run FOLDER FACTOR [COMMAND | --stall-after BYTES [MS]]: the program's OK path, natively, for
// the fault and kill tests. FOLDER stands for the program's folder (with JWC_TEMP.TXT and
// Kelvo.dat); the dialog is shown, the factor mode is chosen with FACTOR and OK is pressed, as a
// user would. COMMAND, when given, runs through the shell between showing and OK (to change the
// files under the dialog's feet); --stall-after makes the write stop once, for MS milliseconds
// (a minute by default), when BYTES bytes are written, so that a test can kill the program
// inside the write or see it go on afterwards. --stall-in-place BYTES|sSTEP [MS] stalls the write
// in place only (where no new file can be made beside the file), after BYTES bytes of what goes
// behind its first line or after its step STEP (1 to 4, platform/replace.h). Each stall says
// "stalled" on the output as it begins.
//
// It runs the program block as Kelvo.exe does (tool/Program.h) and ends with the program's exit
// code (2 for a usage error, 3 when OK left the dialog open, 5 when memory ran short in this
// program's own setting up, before the program under test began), after printing the status line
// once shown ("status: …"), each progress text as it is painted ("painted: …") and every message
// the program showed ("message: …", its lines joined by " / "), in UTF-8.
//
// ok_run FOLDER --cancel: the same, but the user presses Escape instead.
//
// ok_run --temp-name FOLDER PID [ATTEMPT]: prints the path of the temporary file the program,
// running as process PID, tries first (or at that attempt) for FOLDER's JWC_TEMP.TXT.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/replace.h"
#include "platform/seams.h"
#include "tool/Program.h"
#include "tool/Unit1.h"

namespace {

std::string Utf8(const std::u16string& s) {
  std::string r;
  platform::detail::EncodeUtf8(s, r);
  return r;
}

std::u16string Utf16(const std::string& s) {
  std::u16string r;
  if (!platform::detail::DecodeUtf8(s.data(), s.size(), r)) std::exit(2);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Each line goes out at once: a run that ends abnormally still shows how far it got.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc >= 4 && std::string(argv[1]) == "--temp-name") {
    const std::u16string target = Utf16(std::string(argv[2]) + "/JWC_TEMP.TXT");
    const unsigned long pid = std::strtoul(argv[3], nullptr, 10);
    const auto attempt = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 0u;
    std::printf("%s\n", Utf8(platform::detail::TempFileName(target, attempt, pid)).c_str());
    return 0;
  }
  if (argc < 3) {
    std::fputs("usage: ok_run FOLDER FACTOR|--cancel [COMMAND | --stall-after BYTES [MS] |"
               " --stall-in-place BYTES|sSTEP [MS]]\n", stderr);
    return 2;
  }
  // Nothing is allocated outside the try below: memory that runs short in this program's own
  // setting up must be told apart from the program's.
  const char* const folder = argv[1];
  const std::string_view factor = argv[2];
  const bool stallInPlace = argc > 4 && std::string_view(argv[3]) == "--stall-in-place";
  const bool stall = stallInPlace || (argc > 4 && std::string_view(argv[3]) == "--stall-after");
  const char* const command = argc > 3 && !stall ? argv[3] : nullptr;
  platform::Application& app = platform::TheApplication();
  bool commandFailed = false;
  bool leftOpen = false;
  try {
    platform::SetSeamForTests(&platform::Seams::programPath,
                              Utf16(std::string(folder) + "/Kelvo.exe"));
    if (stall) {
      const std::string at = argv[4];
      platform::WriteFault fault;
      if (stallInPlace && at[0] == 's') {
        fault.kind = platform::WriteFault::kStallAtStep;
        fault.afterBytes = std::strtoull(at.c_str() + 1, nullptr, 10);
      } else {
        fault.kind = platform::WriteFault::kStallAfter;
        fault.afterBytes = std::strtoull(at.c_str(), nullptr, 10);
        fault.inPlaceToo = fault.inPlaceOnly = stallInPlace;
      }
      if (argc > 5) fault.stallMs = static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10));
      fault.onStall = [] {
        std::printf("stalled\n");
        std::fflush(stdout);
      };
      platform::SetSeamForTests(&platform::Seams::writeFault, fault);
    }
    // The user: what the dialog shows, then OK with the factor (or Escape).
    app.SetUserForTests([&](platform::Form& shown) {
      auto& form = static_cast<TForm1&>(shown);
      form.LabelM->OnRepaint = [](const std::u16string& text) {
        std::printf("painted: %s\n", Utf8(text).c_str());
      };
      std::printf("status: %s\n", Utf8(form.LabelM->Text()).c_str());
      if (command != nullptr && std::system(command) != 0) {
        commandFailed = true;
        return;
      }
      if (factor == "--cancel") {
        form.PressEscape();
      } else {
        form.RadioButton3->Click();
        form.Edit3->SetText(Utf16(std::string(factor)));
        form.Button1->Click();
        leftOpen = !form.Closed();
      }
    });
  } catch (const std::bad_alloc&) {
    // Memory ran short in this program's own setting up, before the program under test began.
    std::fprintf(stderr, "ok_run: no memory for the test's own setting up\n");
    return 5;
  }
  // The program block as Kelvo.exe runs it, memory running short included.
  const int code = RunProgram(app);
  if (commandFailed) {
    std::fprintf(stderr, "ok_run: the command failed\n");
    return 2;
  }
  for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
    std::string text = Utf8(m.text);
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, " / ");
    std::printf("message: %s | %s\n", Utf8(m.caption).c_str(), text.c_str());
  }
  std::fflush(stdout);
  return leftOpen && code == 0 ? 3 : code;
}
