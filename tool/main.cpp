// Kelvo: the host CAD starts it with the selection in JWC_TEMP.TXT beside it; the one dialog
// changes the radius of every circle and arc and writes the host's commands back.
//
// The dialog is an unowned top-level window, so it has its own task-bar button under its own
// caption; the program needs no title of its own besides.
#include <memory>

#include "platform/form.h"
#include "tool/Unit1.h"

int main() {
  platform::Application& app = platform::TheApplication();
  app.Initialize();
  const auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  // Returns once the dialog has closed, and with it the program ends: non-zero when a result
  // the user confirmed could not be written.
  app.Run(*form);
  return form->ExitCode();
}
