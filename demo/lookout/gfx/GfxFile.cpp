/*
 * Reads a whole file in binary chunks of 64 KiB, clearing the output first and storing the reason
 * when it fails.
 */
#include "GfxFile.h"

#include "D3D9Types.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool GfxReadFile(const char* file, std::string* bytes) {
  bytes->clear();
  FILE* in = std::fopen(file, "rb");
  if (!in) {
    GfxSetLastError("%s: %s", file, std::strerror(errno));
    return false;
  }
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes->append(chunk, n);
  const bool failed = std::ferror(in) != 0;
  // Saved because fclose may change errno.
  const int error = errno;
  std::fclose(in);
  if (failed) GfxSetLastError("%s: %s", file, std::strerror(error));
  return !failed;
}
