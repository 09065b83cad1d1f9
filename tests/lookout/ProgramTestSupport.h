// Running the Lookout program as a person would, and looking at the frames it writes.
#pragma once

#include "LookoutTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;
  std::string errors;  // what it wrote to the standard error stream
};

// Starts the program with extra NAME=value environment settings and waits at most 60 s for it.
ProgramRun StartProgram(const std::string& program, const std::vector<std::string>& settings,
                        const std::vector<std::string>& arguments = {});

std::string Setting(const char* name, const std::string& value);

// A PNG file as RGB rows from the top.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<png_byte> rgb;
  bool Load(const std::string& file);
  // Pixels within tolerance of the colour in the region given as fractions of the picture.
  int Count(double left, double top, double right, double bottom, uint32_t colour,
            int tolerance) const;
};

// Every channel of every pixel within tolerance; otherwise how many pixels differ and the first.
::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected,
                                       int tolerance);

// What every frame of the running client shows: the text display in the top-left corner, the
// ground with its grid, entity meshes and their labels.
void ExpectClientScene(const Picture& picture);

// Empty when an EGL surfaceless context can be made here; otherwise why not.
std::string EglUnavailableReason();
