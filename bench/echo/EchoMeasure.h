#pragma once

#include "EchoLoadClient.h"

#include <functional>

// Runs the load against a server whose loop runs on its own thread until `stop` breaks it, and
// adds the CPU time that thread spent inside the measured time.
LoadResult Measure(unsigned short port, const LoadOptions& options,
                   const std::function<void()>& loop, const std::function<void()>& stop);

unsigned short BoundPort(int fd);

// Length of the whole frame whose header starts at `header`, or 0 when the header is invalid.
inline unsigned int EchoFrameLength(const unsigned char* header) {
  unsigned int length = header[0] | (header[1] << 8);
  unsigned int opcode = header[2] | (header[3] << 8);
  return length < 4 || length > 49152 || opcode == 0 ? 0 : length;
}
