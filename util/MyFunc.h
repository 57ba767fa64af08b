// Number and text helpers shared by the dialog and the drawing exchange: the one front that
// both include. The number format lives in util/NumberText.h, the text slicing and character
// classes in util/TextUnits.h; what is left here is small arithmetic and the few system services
// the exchange asks for, whose system side lives in platform/files.h.
#pragma once

#include <cstdint>
#include <string>

#include "util/NumberText.h"
#include "util/TextUnits.h"

double PointDist(double x1, double y1, double x2, double y2);

// File existence (a folder does not count), deletion and the Escape key, as the dialog and the
// exchange ask for them. Both file helpers give false for an empty name.
bool FileFound(const std::u16string& name);
bool FileRemove(const std::u16string& name);
bool EscPressed();

int32_t RGBValue(int32_t r, int32_t g, int32_t b);
