// BkPacket reads of every field type over an arbitrary body, checked against a shadow cursor.
// Input: one byte k, then k operation bytes, then the body. Every value read must equal the body
// bytes at the shadow cursor; a read past the end must throw with the cursor's text and move
// nothing; re-encoding what was read must give back the bytes consumed (booleans as 0 or 1).
#include "BkFuzzCheck.h"
#include "BkPacket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Any opcode but 0: the body is read as fields, never as a game message.
const unsigned short kOpcode = 30012;

class Reader {
public:
  explicit Reader(const std::vector<uint8_t>& body) : m_body(body), m_pos(0) {
    m_packets.emplace_back(kOpcode, 0);
    if (!body.empty()) m_packets.back().Append(body.data(), static_cast<unsigned>(body.size()));
  }

  void Run(uint8_t op) {
    switch (op % 18) {
      case 0: ReadBool(); break;
      case 1: ReadNumber<signed char>(); break;
      case 2: ReadNumber<unsigned char>(); break;
      case 3: ReadNumber<short>(); break;
      case 4: ReadNumber<unsigned short>(); break;
      case 5: ReadNumber<int>(); break;
      case 6: ReadNumber<unsigned int>(); break;
      case 7: ReadNumber<long long>(); break;
      case 8: ReadNumber<unsigned long long>(); break;
      case 9: ReadNumber<float>(); break;
      case 10: ReadNumber<double>(); break;
      case 11: ReadString(Current().ReadType(BkNetDataType<std::string>())); break;
      case 12: ReadString(Current().ReadType(BkNetDataType<const char*>())); break;
      case 13: ReadString(Current().ReadType(BkNetDataType<char*>())); break;
      case 14: ReadToBuffer(op / 18); break;
      case 15: BK_FUZZ_CHECK(Current().TestString() == StringLength()); break;
      case 16: m_packets.emplace_back(Current()); break;  // copy construction reads on
      default: {                                          // so does assignment
        BkPacket copy;
        copy = Current();
        m_packets.push_back(copy);
        break;
      }
    }
    BK_FUZZ_CHECK(Current().Opcode() == kOpcode);
    BK_FUZZ_CHECK(Current().Size() == m_body.size());
  }

  // The cursor must stand at the shadow cursor and the echo must match what was consumed.
  void Finish() {
    const unsigned remaining = static_cast<unsigned>(m_body.size() - m_pos);
    std::vector<uint8_t> sink(remaining + 1);
    BK_FUZZ_CHECK(!Current().ReadToBuffer(sink.data(), remaining + 1));
    BK_FUZZ_CHECK(Current().ReadToBuffer(sink.data(), remaining));
    BK_FUZZ_CHECK(remaining == 0 ||
                  std::memcmp(sink.data(), m_body.data() + m_pos, remaining) == 0);
    BK_FUZZ_CHECK(m_echo.Size() == m_expectedEcho.size());
    BK_FUZZ_CHECK(m_echo.Empty() ||
                  std::memcmp(m_echo.Content(), m_expectedEcho.data(), m_echo.Size()) == 0);

    Current().Clear();
    BK_FUZZ_CHECK(Current().Opcode() == 0 && Current().Size() == 0 && Current().Empty());
    ExpectThrow<int>(0);
  }

private:
  BkPacket& Current() { return m_packets.back(); }

  // Bytes of the zero-terminated string at the shadow cursor, terminator included; 0 without one.
  unsigned StringLength() const {
    for (size_t i = m_pos; i < m_body.size(); ++i) {
      if (m_body[i] == 0) return static_cast<unsigned>(i - m_pos + 1);
    }
    return 0;
  }

  template <typename T>
  void ExpectThrow(size_t pos) {
    char expected[48];
    std::snprintf(expected, sizeof(expected), "read offset:%zu,%zu", pos, sizeof(T));
    try {
      (void)Current().ReadType(BkNetDataType<T>());
    } catch (const BkPacketReadError& error) {
      BK_FUZZ_CHECK(std::strcmp(error.What(), expected) == 0);
      BkPacketReadError copy(error);
      BK_FUZZ_CHECK(std::strcmp(copy.What(), expected) == 0);
      return;
    }
    BK_FUZZ_CHECK(!"a read past the end of the body did not throw");
  }

  template <typename T>
  void ReadNumber() {
    if (m_pos + sizeof(T) > m_body.size()) {
      ExpectThrow<T>(m_pos);
      return;
    }
    T value = Current().ReadType(BkNetDataType<T>());
    BK_FUZZ_CHECK(std::memcmp(&value, m_body.data() + m_pos, sizeof(T)) == 0);
    m_echo.AppendType(value);
    m_expectedEcho.insert(m_expectedEcho.end(), m_body.begin() + m_pos,
                          m_body.begin() + m_pos + sizeof(T));
    m_pos += sizeof(T);
  }

  void ReadBool() {
    if (m_pos + 1 > m_body.size()) {
      ExpectThrow<bool>(m_pos);
      return;
    }
    bool value = Current().ReadType(BkNetDataType<bool>());
    BK_FUZZ_CHECK(value == (m_body[m_pos] != 0));
    m_echo.AppendType(value);
    m_expectedEcho.push_back(value ? 1 : 0);
    ++m_pos;
  }

  void ReadString(const char* text) {
    const unsigned n = StringLength();
    if (n == 0) {
      BK_FUZZ_CHECK(text != nullptr && text[0] == '\0');
    } else {
      BK_FUZZ_CHECK(text == reinterpret_cast<const char*>(Current().Content()) + m_pos);
      BK_FUZZ_CHECK(std::strlen(text) + 1 == n);
      m_expectedEcho.insert(m_expectedEcho.end(), m_body.begin() + m_pos,
                            m_body.begin() + m_pos + n - 1);
      m_pos += n;
    }
    m_echo.AppendType(text);
    m_expectedEcho.push_back(0);
  }

  void ReadToBuffer(unsigned n) {
    std::vector<uint8_t> buffer(n + 1, 0xAB);
    const bool fits = m_pos + n <= m_body.size();
    BK_FUZZ_CHECK(Current().ReadToBuffer(buffer.data(), n) == fits);
    if (!fits) {
      BK_FUZZ_CHECK(buffer[0] == 0xAB);
      return;
    }
    BK_FUZZ_CHECK(n == 0 || std::memcmp(buffer.data(), m_body.data() + m_pos, n) == 0);
    BK_FUZZ_CHECK(buffer[n] == 0xAB);
    if (n > 0) {
      m_echo.Append(buffer.data(), n);
      m_expectedEcho.insert(m_expectedEcho.end(), buffer.begin(), buffer.begin() + n);
    }
    m_pos += n;
  }

  const std::vector<uint8_t>& m_body;
  size_t m_pos;
  std::deque<BkPacket> m_packets;  // the packet read now is the last; copies read on from it
  BkPacket m_echo;
  std::vector<uint8_t> m_expectedEcho;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t opCount = std::min<size_t>(data[0], size - 1);
  const uint8_t* ops = data + 1;
  const std::vector<uint8_t> body(ops + opCount, data + size);

  Reader reader(body);
  for (size_t i = 0; i < opCount; ++i) reader.Run(ops[i]);
  reader.Finish();
  return 0;
}
