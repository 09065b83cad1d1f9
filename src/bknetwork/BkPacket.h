#pragma once

#include "BkNetExport.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Tag that selects the ReadType overload for T.
template <typename T>
struct BkNetDataType {};

// Thrown when a read runs past the end of a packet body.
class BK_NET_API BkPacketReadError {
public:
  explicit BkPacketReadError(const char* text);
  BkPacketReadError(const BkPacketReadError& other);
  BkPacketReadError& operator=(const BkPacketReadError& other);
  ~BkPacketReadError();

  const char* What() const;

private:
  char* m_what;
};

// One message: a 16-bit opcode and a body of little-endian fields with a read cursor.
class BK_NET_API BkPacket {
public:
  BkPacket(unsigned short opcode = 0, unsigned int reserve = 0);

  unsigned short Opcode() const { return m_opcode; }
  void SetOpcode(unsigned short opcode) { m_opcode = opcode; }

  void Clear();
  const unsigned char* Content() const { return m_storage.data(); }
  unsigned int Size() const { return static_cast<unsigned int>(m_storage.size()); }
  bool Empty() const { return m_storage.empty(); }
  void Reserve(unsigned int n);

  // Appends nothing when the body would pass 2^32 - 1 bytes.
  void Append(const unsigned char* data, unsigned int cnt);
  bool ReadToBuffer(unsigned char* dst, unsigned int n);
  // Throws BkPacketReadError when fewer than n bytes remain; the cursor then stays put.
  const unsigned char* Read(unsigned int n);
  // Length of the zero-terminated string at the cursor, terminator included; 0 when unterminated.
  unsigned int TestString();

  bool ReadType(BkNetDataType<bool>);
  signed char ReadType(BkNetDataType<signed char>) { return ReadValue<signed char>(); }
  unsigned char ReadType(BkNetDataType<unsigned char>) { return ReadValue<unsigned char>(); }
  short ReadType(BkNetDataType<short>) { return ReadValue<short>(); }
  unsigned short ReadType(BkNetDataType<unsigned short>) { return ReadValue<unsigned short>(); }
  int ReadType(BkNetDataType<int>) { return ReadValue<int>(); }
  unsigned int ReadType(BkNetDataType<unsigned int>) { return ReadValue<unsigned int>(); }
  long long ReadType(BkNetDataType<long long>) { return ReadValue<long long>(); }
  unsigned long long ReadType(BkNetDataType<unsigned long long>) {
    return ReadValue<unsigned long long>();
  }
  float ReadType(BkNetDataType<float>) { return ReadValue<float>(); }
  double ReadType(BkNetDataType<double>) { return ReadValue<double>(); }
  // The text points into the body: it lives as long as the body is unchanged.
  const char* ReadType(BkNetDataType<std::string>) { return ReadString(); }
  const char* ReadType(BkNetDataType<const char*>) { return ReadString(); }
  const char* ReadType(BkNetDataType<char*>) { return ReadString(); }

  void AppendType(bool value);
  void AppendType(signed char value) { AppendValue(value); }
  void AppendType(unsigned char value) { AppendValue(value); }
  void AppendType(short value) { AppendValue(value); }
  void AppendType(unsigned short value) { AppendValue(value); }
  void AppendType(int value) { AppendValue(value); }
  void AppendType(unsigned int value) { AppendValue(value); }
  void AppendType(long long value) { AppendValue(value); }
  void AppendType(unsigned long long value) { AppendValue(value); }
  void AppendType(float value) { AppendValue(value); }
  void AppendType(double value) { AppendValue(value); }
  void AppendType(const char* value);
  void AppendType(char) = delete;  // a plain char has no field type

private:
  // The wire is little-endian, as are the machines this runs on, so values are copied as they are.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wire format is little-endian");

  template <typename T>
  T ReadValue() {
    T value;
    std::memcpy(&value, Read(sizeof(T)), sizeof(T));
    return value;
  }
  template <typename T>
  void AppendValue(T value) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    // Inline while the body has room: reports are written a field at a time, many per move. The
    // body always ends at the write position, so appending at its end is what Append does. A byte
    // at a time the append stays inline; a range insert is a library call that also moves the
    // (empty) rest of the body.
    if (m_storage.capacity() - m_storage.size() >= sizeof(T) &&
        m_wpos <= std::numeric_limits<unsigned int>::max() - sizeof(T)) {
      for (std::size_t i = 0; i < sizeof(T); ++i) m_storage.push_back(bytes[i]);
      m_wpos += static_cast<unsigned int>(sizeof(T));
      return;
    }
    Append(bytes, sizeof(T));
  }
  const char* ReadString();

  unsigned int m_rpos;
  unsigned int m_wpos;
  std::vector<unsigned char> m_storage;
  unsigned short m_opcode;
};
