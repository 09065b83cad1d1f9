/*
 * Builds and reads message bodies kept in one byte vector. Appends write at m_wpos and reads take
 * from m_rpos, and neither moves the other's cursor, so a body can be read from its start after it
 * is written. Running past the end makes Read throw, while ReadToBuffer returns false and
 * ReadString falls back to a fixed text. An append may move the vector's memory, which ends
 * pointers handed out by Read or Content.
 */
#include "BkPacket.h"

#include <cassert>
#include <cstdio>
#include <limits>

namespace {

// Each error object owns its copy: Read formats the text in a local array that is gone once the
// exception leaves it.
char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

BkPacketReadError::BkPacketReadError(const char* text) : m_what(CopyText(text)) {}

BkPacketReadError::BkPacketReadError(const BkPacketReadError& other)
    : m_what(CopyText(other.m_what)) {}

BkPacketReadError& BkPacketReadError::operator=(const BkPacketReadError& other) {
  if (this != &other) {
    // Copied before the old text is deleted, so a failed allocation leaves this object as it was.
    char* copy = CopyText(other.m_what);
    delete[] m_what;
    m_what = copy;
  }
  return *this;
}

BkPacketReadError::~BkPacketReadError() { delete[] m_what; }

const char* BkPacketReadError::What() const { return m_what != nullptr ? m_what : ""; }

BkPacket::BkPacket(unsigned short opcode, unsigned int reserve)
    : m_rpos(0), m_wpos(0), m_opcode(opcode) {
  if (reserve > 0) m_storage.reserve(reserve);
}

void BkPacket::Clear() {
  // The vector keeps its capacity, so a reused packet can fill again without allocating.
  m_storage.clear();
  m_opcode = 0;
  m_rpos = 0;
  m_wpos = 0;
}

void BkPacket::Reserve(unsigned int n) {
  if (n > m_storage.size()) m_storage.reserve(n);
}

void BkPacket::Append(const unsigned char* data, unsigned int cnt) {
  // A failing check prints this expression as written.
  // clang-format off
  assert(cnt>0);
  // clang-format on
  if (cnt == 0) return;
  // In size_t, so a count near 2^32 cannot wrap and shrink the body; the cursors are 32 bits, so
  // a body that would outgrow them is refused.
  const size_t end = static_cast<size_t>(m_wpos) + cnt;
  if (end > std::numeric_limits<unsigned int>::max()) return;
  if (m_storage.size() < end) m_storage.resize(end);
  std::memcpy(m_storage.data() + m_wpos, data, cnt);
  m_wpos += cnt;
}

bool BkPacket::ReadToBuffer(unsigned char* dst, unsigned int n) {
  if (static_cast<size_t>(m_rpos) + n > m_storage.size()) return false;
  if (n > 0) std::memcpy(dst, m_storage.data() + m_rpos, n);
  m_rpos += n;
  return true;
}

const unsigned char* BkPacket::Read(unsigned int n) {
  // With a body of 10 bytes and the cursor at 8, Read(4) throws "read offset:8,4". The sum is made
  // in size_t, so a huge n cannot wrap past the check.
  if (static_cast<size_t>(m_rpos) + n > m_storage.size()) {
    char text[48];
    std::snprintf(text, sizeof(text), "read offset:%u,%u", m_rpos, n);
    throw BkPacketReadError(text);
  }
  const unsigned char* at = m_storage.data() + m_rpos;
  m_rpos += n;
  return at;
}

unsigned int BkPacket::TestString() {
  if (m_rpos >= m_storage.size()) return 0;
  const void* zero = std::memchr(m_storage.data() + m_rpos, 0, m_storage.size() - m_rpos);
  if (zero == nullptr) return 0;
  // With the cursor at 5 and the zero at 7, the length is 7 - 5 + 1 = 3.
  return static_cast<unsigned int>(static_cast<const unsigned char*>(zero) - m_storage.data()) -
         m_rpos + 1;
}

bool BkPacket::ReadType(BkNetDataType<bool>) { return ReadValue<unsigned char>() != 0; }

const char* BkPacket::ReadString() {
  static const char empty[] = "";
  unsigned int n = TestString();
  // An unterminated string leaves the cursor where it is, so the next read starts at the same
  // bytes.
  if (n == 0) return empty;
  return reinterpret_cast<const char*>(Read(n));
}

void BkPacket::AppendType(bool value) { AppendValue<unsigned char>(value ? 1 : 0); }

void BkPacket::AppendType(const char* val) {
  assert(val);
  size_t n = std::strlen(val);
  // Append asserts a count above zero, so an empty text skips it and writes just the terminator.
  if (n > 0) Append(reinterpret_cast<const unsigned char*>(val), static_cast<unsigned int>(n));
  AppendValue<unsigned char>(0);
}
