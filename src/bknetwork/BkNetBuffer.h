#pragma once

#include "BkNetExport.h"

// A growable byte buffer in one heap block. Bytes consumed at the front are skipped by moving the
// start; the block is compacted or grown only when an append needs room, and only ever grows
// (256 x 2^k bytes) until Clear(true).
class BK_NET_API BkNetBuffer {
public:
  explicit BkNetBuffer(unsigned int initial = 0);
  ~BkNetBuffer();
  BkNetBuffer(const BkNetBuffer&) = delete;
  BkNetBuffer& operator=(const BkNetBuffer&) = delete;

  // False when the buffer cannot grow; the data is then unchanged.
  bool Add(const void* data, unsigned int n);
  // Makes room for n (at least 1) more bytes at the end and counts them for the caller to fill;
  // null when the buffer cannot grow.
  unsigned char* Append(unsigned int n);
  // Drops n bytes from the front; returns n, or 0 when that empties the buffer.
  unsigned int Remove(unsigned int n);
  void Clear(bool release);

  // One recv appended after the data: recv's result, or -1 when the buffer cannot grow.
  int Read(unsigned int fd, int limit);
  // One send of all the data; what went out is dropped. send's result.
  int Write(unsigned int fd);

  unsigned int Size() const { return m_length; }
  const unsigned char* Data() const { return m_data; }
  unsigned int Capacity() const { return m_capacity; }

  // How many bytes Read asks for, given the socket's pending count (<= 0 when unknown).
  static int ReadAmount(int pending, int limit, unsigned int capacity);

private:
  bool Expand(unsigned int n);
  void Align();

  unsigned char* m_data;
  unsigned char* m_block;
  unsigned int m_gap;
  unsigned int m_capacity;
  unsigned int m_length;
};
