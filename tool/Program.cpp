// The program block.
#include "tool/Program.h"

#include <memory>
#include <new>

#include "platform/message.h"
#include "tool/Unit1.h"

int RunProgram(platform::Application& app) {
  std::unique_ptr<TForm1> form;
  try {
    app.Initialize();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    // Returns once the dialog has closed, and with it the program ends.
    app.Run(*form);
    return form->ExitCode();
  } catch (const std::bad_alloc&) {
    // Once the dialog has closed its outcome is decided and told (its close gives up nothing
    // for want of memory); before, nothing has been written.
    if (form && form->Closed()) return form->ExitCode();
    try {
      platform::ShowErrorMessage(
          form.get(), u"Kelvo－円弧半径変更",
          u"メモリが足りないため続けられません。\n図面は変更されていません。");
    } catch (const std::bad_alloc&) {
      // Not even the message fits: the exit code still tells the host.
    }
    return 1;
  }
}
