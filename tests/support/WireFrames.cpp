/*
 * Builds length-prefixed frames and cuts them off the front of a byte stream again, with one pair
 * of helpers fixing the little-endian order.
 */
#include "WireFrames.h"

namespace {

std::string Le16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

unsigned Le16At(const std::string& bytes, std::size_t at) {
  // The cast matters where char is signed: a byte of 0x80 would otherwise extend to a negative
  // number and spoil the length.
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

const std::size_t kHeaderSize = 4;

}  // namespace

std::string Frame(unsigned short opcode, const std::string& body) {
  // A 3-byte body gives a length of 7.
  return FrameWithLength(static_cast<unsigned>(body.size() + kHeaderSize), opcode, body);
}

std::string FrameWithLength(unsigned length, unsigned short opcode, const std::string& body) {
  return Le16(length) + Le16(opcode) + body;
}

bool TakeFrame(std::string* input, WireFrame* frame) {
  if (input->size() < kHeaderSize) return false;
  const std::size_t length = Le16At(*input, 0);
  // Both refusals leave the input untouched, so a caller can append more bytes and try again.
  if (length < kHeaderSize || input->size() < length) return false;
  frame->raw = input->substr(0, length);
  frame->opcode = static_cast<unsigned short>(Le16At(*input, 2));
  frame->body = frame->raw.substr(kHeaderSize);
  input->erase(0, length);
  return true;
}
