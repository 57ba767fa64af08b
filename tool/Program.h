// The program block: the dialog made, shown and run to its end.
#pragma once

#include "platform/form.h"

// Runs the program on app and returns its exit code: the dialog's own (0, or 1 when a result
// the user confirmed could not be written), or 1 when memory ran short where nothing could be
// given up in its stead (the dialog not yet made or shown, the OK button's first steps): the
// hand-over file is then as the host wrote it, and the user is told where memory allows.
int RunProgram(platform::Application& app);
