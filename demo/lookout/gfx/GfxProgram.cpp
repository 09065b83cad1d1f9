/*
 * Spares uniform uploads by comparing each value with a stored copy of the last one sent.
 * GfxUniform does this for a single uniform and GfxConstantRegisters for an array of registers,
 * while GfxDrawProgram groups those of one program. The copies stay true only while the uniforms
 * are set through these objects.
 */
#include "GfxProgram.h"

#include "GlHeaders.h"

#include <algorithm>
#include <cstring>
#include <string>

GfxUniform::GfxUniform(unsigned program, const char* name)
    : m_location(glGetUniformLocation(program, name)) {}

// Count may be at most 16, the size of m_last. Bytes are compared, so 0.0 and -0.0 count as
// different.
bool GfxUniform::Changed(const float* value, unsigned count) {
  if (m_location < 0 || (m_known && std::memcmp(m_last, value, count * sizeof(float)) == 0))
    return false;
  std::memcpy(m_last, value, count * sizeof(float));
  m_known = true;
  return true;
}

void GfxUniform::SetInt(int value) {
  const float asFloat = static_cast<float>(value);
  if (Changed(&asFloat, 1)) glUniform1i(m_location, value);
}

void GfxUniform::SetFloat(float value) {
  if (Changed(&value, 1)) glUniform1f(m_location, value);
}

void GfxUniform::SetVec4(const float* value) {
  if (Changed(value, 4)) glUniform4fv(m_location, 1, value);
}

void GfxUniform::SetMatrix(const float* value) {
  if (Changed(value, 16)) glUniformMatrix4fv(m_location, 1, GL_FALSE, value);
}

GfxConstantRegisters::GfxConstantRegisters(unsigned program, const char* name, unsigned capacity) {
  // The linker keeps an array only up to the last element the program reads.
  for (unsigned i = 0; i < capacity; ++i) {
    const int location =
        glGetUniformLocation(program, (std::string(name) + "[" + std::to_string(i) + "]").c_str());
    if (location < 0) break;
    m_locations.push_back(location);
  }
  m_uploaded.resize(m_locations.size() * 4);
}

// Needs as many registers as there are locations. Unchanged ones are trimmed from both ends only:
// if c[2] and c[5] changed, c[2] to c[5] are sent, a single call for four registers.
void GfxConstantRegisters::Set(const float (*registers)[4]) {
  const float* values = &registers[0][0];
  size_t first = 0, last = m_locations.size();  // the changed run [first, last)
  if (m_known) {
    while (first < last &&
           std::memcmp(&m_uploaded[first * 4], values + first * 4, 4 * sizeof(float)) == 0) {
      ++first;
    }
    while (last > first && std::memcmp(&m_uploaded[(last - 1) * 4], values + (last - 1) * 4,
                                       4 * sizeof(float)) == 0) {
      --last;
    }
  }
  // Also taken when the program reads no register, where m_locations[first] would not exist.
  if (first == last) return;
  std::copy(values + first * 4, values + last * 4,
            m_uploaded.begin() + static_cast<std::ptrdiff_t>(first * 4));
  m_known = true;
  glUniform4fv(m_locations[first], static_cast<GLsizei>(last - first), values + first * 4);
}

GfxDrawProgram::GfxDrawProgram(unsigned program)
    : name(program),
      yFlip(program, "u_yFlip"),
      hasTexture(program, "u_hasTexture"),
      worldViewProjection(program, "u_wvp"),
      constants(program, "c", kConstantRegisters) {}
