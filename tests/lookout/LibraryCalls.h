// Counts the calls that the client's code makes into OpenGL and FreeType. The test program is
// linked with --wrap for each counted function (tests/lookout/CMakeLists.txt), so a call reaches
// the counter first and then the library.
#pragma once

#include <map>
#include <string>

struct LibraryCalls {
  std::map<std::string, long> calls;  // by function name
  long uniformRegisters = 0;          // vec4 registers uploaded by glUniform4fv

  long operator[](const std::string& function) const;
  // Every counted OpenGL call that is not a draw.
  long StateCalls() const;
  long GlyphLoads() const { return (*this)["FT_Load_Char"] + (*this)["FT_Load_Glyph"]; }
  LibraryCalls operator-(const LibraryCalls& earlier) const;
  // The counts since the program started.
  static LibraryCalls Now();
};
