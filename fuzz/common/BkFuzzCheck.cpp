/*
 * Prints the failed check and flushes before abort, which need not flush streams.
 */
#include "BkFuzzCheck.h"

#include <cstdio>
#include <cstdlib>

void BkFuzzFail(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", expression, file, line);
  std::fflush(stderr);
  std::abort();
}
