// The layout of the radius dialog: one table that both form implementations build from.
#pragma once

#include "platform/form.h"

// Number of the program's icon in its resources (tool/Kelvo.rc).
inline constexpr int32_t kKelvoIconId = 1;

// The colour of a refusal on the status line: a dark red, as readable on the form's light green
// as the black of a preview.
inline constexpr platform::Color kRefusalColor = platform::MakeColor(160, 0, 0);

// The form and every control of the dialog, with the names TForm1 looks them up by.
const platform::FormDef& Form1Def();
