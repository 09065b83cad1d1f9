#pragma once

namespace Brask {

// Reads a port written as a whole number from 0 to 65535: decimal digits and nothing else.
// False, leaving `port` as it was, for any other text.
bool ParseListenPort(const char* text, unsigned short* port);

}  // namespace Brask
