/*
 * Carries socket bytes through one heap block: Read, Add and Append put bytes at the end, Write
 * and Remove take them from the front. The block holds m_gap consumed bytes, then m_length live
 * ones, so m_data is m_block + m_gap. Growth and compaction both go through Expand and may move
 * the data, so a pointer from Data or Append holds only until the next append.
 */
#include "BkNetBuffer.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultRead = 8192;
// Capacities stop at 2^31: doubling never wraps the 32-bit capacity, and one read or write, which
// the system caps below 2^31 bytes, always fits the int it returns.
constexpr uint64_t kMaxCapacity = 1ull << 31;

}  // namespace

BkNetBuffer::BkNetBuffer(unsigned int initial)
    : m_data(nullptr), m_block(nullptr), m_gap(0), m_capacity(0), m_length(0) {
  if (initial > 0) Expand(initial);
}

BkNetBuffer::~BkNetBuffer() { Clear(true); }

bool BkNetBuffer::Add(const void* data, unsigned int n) {
  // Nothing to add always fits, also in a buffer that has no block yet.
  if (n == 0) return true;
  unsigned char* at = Append(n);
  if (at == nullptr) return false;
  std::memcpy(at, data, n);
  return true;
}

unsigned char* BkNetBuffer::Append(unsigned int n) {
  if (!Expand(n)) return nullptr;
  unsigned char* at = m_data + m_length;
  m_length += n;
  return at;
}

unsigned int BkNetBuffer::Remove(unsigned int n) {
  // Taking everything or more resets the start to the block's front, so the gap is regained
  // without moving a byte.
  if (n < m_length) {
    m_data += n;
    m_gap += n;
    m_length -= n;
    return n;
  }
  m_length = 0;
  m_gap = 0;
  m_data = m_block;
  return 0;
}

void BkNetBuffer::Clear(bool release) {
  m_gap = 0;
  m_length = 0;
  if (release && m_block != nullptr) {
    std::free(m_block);
    m_block = nullptr;
    m_capacity = 0;
  }
  m_data = m_block;
}

int BkNetBuffer::ReadAmount(int pending, int limit, unsigned int capacity) {
  int n = kDefaultRead;
  if (pending > 0) {
    // With 100000 bytes pending, capacity 4096 and limit -1, the result is 4 x 4096 = 16384; a
    // limit of 10000 gives 10000. An empty buffer has capacity 0, hence the floor of kDefaultRead.
    n = pending;
    if (n > kDefaultRead && n > limit) {
      int64_t cap4 = static_cast<int64_t>(capacity) * 4;
      n = static_cast<int>(std::min<int64_t>(n, cap4));
      n = std::max(n, kDefaultRead);
    }
  }
  if (limit < 0 || limit > n) limit = n;
  return limit;
}

int BkNetBuffer::Read(unsigned int fd, int limit) {
  int pending = 0;
  if (ioctl(static_cast<int>(fd), FIONREAD, &pending) != 0) pending = 0;
  int n = ReadAmount(pending, limit, m_capacity);
  if (!Expand(static_cast<unsigned int>(n))) return -1;
  ssize_t r = recv(static_cast<int>(fd), m_data + m_length, static_cast<size_t>(n), 0);
  if (r <= 0) return static_cast<int>(r);
  // Only received bytes count; after a close (0) or an error (-1) the room stays spare.
  m_length += static_cast<unsigned int>(r);
  return static_cast<int>(r);
}

int BkNetBuffer::Write(unsigned int fd) {
  ssize_t r = send(static_cast<int>(fd), m_data, m_length, MSG_NOSIGNAL);
  if (r > 0) Remove(static_cast<unsigned int>(r));
  return static_cast<int>(r);
}

bool BkNetBuffer::Expand(unsigned int n) {
  uint64_t need = static_cast<uint64_t>(m_gap) + m_length + n;
  if (m_capacity >= need) return true;
  // Gap and data fit the block, so a gap of n or more makes room by sliding alone. With capacity
  // 256, gap 100 and length 150, 50 more bytes compact; 120 more need 370 and grow to 512.
  if (m_gap >= n) {
    Align();
    return true;
  }
  uint64_t len = std::max(m_capacity, 256u);
  while (len < need) len *= 2;
  if (len > kMaxCapacity) {
    errno = ENOMEM;  // callers report the system error code, as for a failed allocation
    return false;
  }
  // Compacting first lets m_data restart at the new block; if realloc fails, the old block still
  // holds the data.
  if (m_data != m_block) Align();
  auto* block = static_cast<unsigned char*>(std::realloc(m_block, static_cast<size_t>(len)));
  if (block == nullptr) return false;
  m_block = m_data = block;
  m_capacity = static_cast<unsigned int>(len);
  return true;
}

void BkNetBuffer::Align() {
  if (m_length > 0) std::memmove(m_block, m_data, m_length);
  m_data = m_block;
  m_gap = 0;
}
