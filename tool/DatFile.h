// Where the program keeps its files: its own folder and the settings file beside it.
#pragma once

#include <string>

// The folder part of a path with its trailing separator ('\' or '/'); empty when it has none.
std::u16string FolderOfPath(const std::u16string& path);

// The path with its file name's extension replaced by ".dat", or ".dat" appended when the
// name has none (a dot in a folder name is not an extension).
std::u16string DatPathOf(const std::u16string& path);
