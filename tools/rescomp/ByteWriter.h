// Little-endian record builder for the compiled resource data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

class ByteWriter {
 public:
  // Only the low 32 bits are kept, so -1 and 0xFFFFFFFF give the same four bytes. 300 is written
  // as 2C 01 00 00.
  void Int32(int64_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Int16(int64_t value) {
    uint16_t v = static_cast<uint16_t>(value);
    m_bytes.push_back(static_cast<uint8_t>(v));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Byte(int value) { m_bytes.push_back(static_cast<uint8_t>(value)); }
  void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
  // The text's bytes and a NUL.
  void Text(const std::string& text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
  }
  void Bytes(const std::vector<uint8_t>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
  // Overwrites four bytes already written, for values known only later, such as a count. The
  // offset must come from Size() taken just before the placeholder was written.
  void PatchInt32(size_t at, int64_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t Size() const { return m_bytes.size(); }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace rescomp
