#include "ListenPort.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace Brask {

bool ParseListenPort(const char* text, unsigned short* port) {
  const char* end = text + std::strlen(text);
  // from_chars takes digits only: no sign, no blanks, and it stops at the first other character.
  unsigned long value = 0;
  const std::from_chars_result r = std::from_chars(text, end, value);
  if (r.ec != std::errc() || r.ptr != end || value > std::numeric_limits<unsigned short>::max()) {
    return false;
  }
  *port = static_cast<unsigned short>(value);
  return true;
}

}  // namespace Brask
