/*
 * Runs a program as a child process and examines the PNG frames it writes. StartProgram gathers
 * the exit status and the error text, Picture decodes a file into tightly packed RGB bytes, and
 * Count and SamePicture work on those bytes. ExpectClientScene combines several counts into one
 * check of a client frame.
 */
#include "ProgramTestSupport.h"

#include "ChildProcess.h"
#include "GfxContext.h"
#include "GpuTestSupport.h"
#include "TextFile.h"

#include <cstdio>
#include <cstdlib>

ProgramRun StartProgram(const std::string& program, const std::vector<std::string>& settings,
                        const std::vector<std::string>& arguments) {
  ChildLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.settings = settings;
  launch.errors = TempPath("stderr.txt");
  ChildProcess child(launch);
  ProgramRun run;
  // A failed start leaves status at -1, a value no ended child produces here.
  if (!child.Started()) return run;
  if (!child.WaitForEnd(60)) {
    child.Kill();
    ADD_FAILURE() << "the program did not end";
  }
  // A child ended by a signal maps to 128 plus its number, as in a shell: SIGKILL (9) gives 137.
  run.status = child.Exited() ? child.ExitStatus() : 128 + child.TermSignal();
  run.errors = ReadFile(launch.errors);
  std::remove(launch.errors.c_str());
  return run;
}

std::string Setting(const char* name, const std::string& value) {
  return std::string(name) + "=" + value;
}

bool Picture::Load(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format set above, three bytes a pixel, so the format has to come
  // first.
  rgb.resize(PNG_IMAGE_SIZE(image));
  width = image.width;
  height = image.height;
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

int Picture::Count(double left, double top, double right, double bottom, uint32_t colour,
                   int tolerance) const {
  int count = 0;
  // The region is half open: of 100 columns, 0.25 to 0.5 covers 25 to 49. Fractions must stay
  // within 0 to 1, as they lead straight to an index into rgb.
  for (unsigned y = static_cast<unsigned>(top * height); y < bottom * height; ++y) {
    for (unsigned x = static_cast<unsigned>(left * width); x < right * width; ++x) {
      const png_byte* p = &rgb[(y * width + x) * 3];
      const uint32_t argb = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
      if (ColourNear(argb, colour, tolerance)) ++count;
    }
  }
  return count;
}

::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected,
                                       int tolerance) {
  // Equal sizes are required first, since the loop below uses one index for both buffers.
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure() << actual.width << "x" << actual.height << " instead of "
                                         << expected.width << "x" << expected.height;
  }
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < actual.rgb.size(); ++i) {
    // The post-increment runs just for a channel beyond tolerance, so first is set once. Channel
    // 1000 is pixel 333, or (13, 1) at width 320.
    if (std::abs(actual.rgb[i] - expected.rgb[i]) > tolerance && differing++ == 0) first = i / 3;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " channels differ, the first at pixel (" << first % actual.width << ", "
         << first / actual.width << ")";
}

void ExpectClientScene(const Picture& p) {
  // The text display: dark glyphs in the top-left corner.
  EXPECT_GT(p.Count(0, 0, 0.2, 0.08, 0xFF000000, 60), 40);
  // The ground: the tile and its grid lines.
  EXPECT_GT(p.Count(0, 0.5, 1, 1, 0xFF8F9A6B, 2), 1000);
  EXPECT_GT(p.Count(0, 0.5, 1, 1, 0xFF4E5A3A, 2), 100);
  // Entity meshes in their fill colour and their labels in the label colour times the quad's.
  EXPECT_GT(p.Count(0, 0, 1, 1, 0xFFD38227, 2), 100);
  EXPECT_GT(p.Count(0, 0, 1, 1, 0xFFAE4206, 6), 50);
}

std::string EglUnavailableReason() {
  IGfxContext* probe = CreateEglOffscreenContext(16, 16);
  if (!probe)
    return std::string("no EGL surfaceless OpenGL 3.3 context on this machine: ") +
           GfxGetLastError();
  delete probe;
  return "";
}
