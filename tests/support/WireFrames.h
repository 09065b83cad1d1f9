#pragma once

#include <string>

// The packet frame as bytes on the wire: a 16-bit length that counts the frame's 4-byte header
// too, a 16-bit opcode, then the body; both numbers little-endian.

std::string Frame(unsigned short opcode, const std::string& body);
// A frame whose length field says `length` (its low 16 bits), whatever the body's size.
std::string FrameWithLength(unsigned length, unsigned short opcode, const std::string& body);

// One frame cut from a byte stream.
struct WireFrame {
  std::string raw;  // the whole frame, header included
  unsigned short opcode = 0;
  std::string body;
};

// Takes the first frame off the front of `input` once all of it is there. False while it is not,
// and for a length field below the header's size, which no frame can have.
bool TakeFrame(std::string* input, WireFrame* frame);
