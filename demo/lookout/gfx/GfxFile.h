// Reading the layer's input files.
#pragma once

#include <string>

// The whole file; false, with "file: the system's reason" as the last error, when it cannot be
// read.
bool GfxReadFile(const char* file, std::string* bytes);
