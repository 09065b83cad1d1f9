/*
 * Keeps the latest error text in one shared buffer; a message beyond 1023 characters is cut.
 */
#include "D3D9Types.h"

#include <cstdarg>
#include <cstdio>

namespace {
char g_lastError[1024];
}

const char* GfxGetLastError() { return g_lastError; }

void GfxSetLastError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(g_lastError, sizeof g_lastError, format, args);
  va_end(args);
}
