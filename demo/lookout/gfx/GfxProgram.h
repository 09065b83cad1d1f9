// Uniforms of a linked program: each location is looked up once, when the program is made, and a
// value is uploaded only when it differs from the last one uploaded. The program must be in use
// when a value is set.
#pragma once

#include <vector>

class GfxUniform {
public:
  // A name the program does not use takes no uploads.
  GfxUniform(unsigned program, const char* name);

  void SetInt(int value);
  void SetFloat(float value);
  void SetVec4(const float* value);
  void SetMatrix(const float* value);  // 16 floats, column by column

private:
  // True, after storing the value, when it differs from the last one.
  bool Changed(const float* value, unsigned count);

  int m_location;
  bool m_known = false;
  float m_last[16];
};

// The vertex shader's constant registers c[0], c[1], ...: of those the program reads, only the
// run from the first to the last changed register is uploaded.
class GfxConstantRegisters {
public:
  GfxConstantRegisters(unsigned program, const char* name, unsigned capacity);
  void Set(const float (*registers)[4]);

private:
  std::vector<int> m_locations;  // of the registers the program reads
  std::vector<float> m_uploaded;
  bool m_known = false;
};

// A program of the device's draws: the vertex stage (fixed or translated) with the fixed pixel
// stage.
struct GfxDrawProgram {
  static constexpr unsigned kConstantRegisters = 96;

  explicit GfxDrawProgram(unsigned program);

  unsigned name;
  GfxUniform yFlip;
  GfxUniform hasTexture;
  GfxUniform worldViewProjection;  // the fixed vertex stage
  GfxConstantRegisters constants;  // a translated vertex shader
};
