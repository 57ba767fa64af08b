// ok_run FOLDER FACTOR [COMMAND | --stall-after BYTES]: the program's OK path, natively, for the
// fault and kill tests. FOLDER stands for the program's folder (with JWC_TEMP.TXT and
// Kelvo.dat); the dialog is shown, the factor mode is chosen with FACTOR and OK is pressed, as a
// user would. COMMAND, when given, runs through the shell between showing and OK (to change the
// files under the dialog's feet); --stall-after makes the write stop for a minute once BYTES
// bytes are written, so that a test can kill the program inside the write.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/replace.h"
#include "tool/Unit1.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ok_run FOLDER FACTOR [COMMAND]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::u16string program;
  const std::string exe = folder + "/Kelvo.exe";
  if (!platform::detail::DecodeUtf8(exe.data(), exe.size(), program)) return 2;
  platform::SetProgramPathForTests(program);
  const std::string factor = argv[2];
  const bool stall = argc > 4 && std::string(argv[3]) == "--stall-after";
  if (stall) {
    platform::SetWriteFaultForTests(
        {platform::WriteFault::kStallAfter, std::strtoull(argv[4], nullptr, 10), false});
  }

  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  form->Show();
  if (argc > 3 && !stall && std::system(argv[3]) != 0) {
    std::fprintf(stderr, "ok_run: the command failed\n");
    return 2;
  }
  form->RadioButton3->Click();
  form->Edit3->SetText(std::u16string(factor.begin(), factor.end()));
  form->Button1->Click();
  return form->Closed() ? 0 : 1;
}
