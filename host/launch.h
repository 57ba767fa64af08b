// Starting the tool and waiting for it to end.
#pragma once

#include <string>

namespace host {

// Starts Kelvo.exe at `exe` with its own folder as the working folder and waits until it has
// ended: directly on Windows, under Wine elsewhere (the command in KELVO_WINE, else "wine").
// False with a one-line reason when it could not be started or did not end normally.
bool RunTool(const std::u16string& exe, std::string& error);
// Whether RunTool can start a program at all here (Wine found); false with the reason.
bool CanRunTool(std::string& error);

}  // namespace host

namespace host {

// Turns an SVG file into a PNG with a converter that is installed (rsvg-convert, else
// ImageMagick's convert); false when there is none or it failed. `via` names the converter.
bool ConvertToPng(const std::u16string& svg, const std::u16string& png, std::string& via);

// The absolute form of a path (relative paths against the current folder).
std::u16string AbsolutePath(const std::u16string& path);

}  // namespace host
