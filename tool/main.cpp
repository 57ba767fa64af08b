// Kelvo: the host CAD starts it with the selection in JWC_TEMP.TXT beside it; the one dialog
// changes the radius of every circle and arc and writes the host's commands back.
//
// The dialog is an unowned top-level window, so it has its own task-bar button under its own
// caption; the program needs no title of its own besides.
#include "platform/form.h"
#include "tool/Program.h"

// Non-zero when a result the user confirmed could not be written, or the dialog could not run.
int main() { return RunProgram(platform::TheApplication()); }
