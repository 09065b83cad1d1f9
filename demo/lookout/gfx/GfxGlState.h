// The OpenGL state that the layer's draws depend on, as last set on the device's context, so that
// each setter reaches OpenGL only when the value changes. Everything starts unknown, so the first
// setting always goes through. Objects are forgotten before they are deleted: OpenGL hands the
// names of deleted objects out again.
#pragma once

class GfxGlState {
public:
  void UseProgram(unsigned program);
  // GL_TEXTURE_2D of unit 0, the only unit in use and the context's active one.
  void BindTexture(unsigned texture);
  void BindSampler(unsigned sampler);  // unit 0
  void BindVertexArray(unsigned vertexArray);
  void SetPolygonMode(unsigned mode);
  // Back faces are culled when enabled; frontFace is GL_CW or GL_CCW.
  void SetCulling(bool enabled, unsigned frontFace);
  void SetDepthTest(bool enabled);
  void SetDepthWrite(bool enabled);
  // The factors are used only while blending is enabled.
  void SetBlend(bool enabled, unsigned source, unsigned destination, unsigned sourceAlpha,
                unsigned destinationAlpha);

  void ForgetProgram(unsigned program);
  void ForgetTexture(unsigned texture);
  void ForgetVertexArray(unsigned vertexArray);

private:
  static constexpr unsigned kUnknown = ~0u;

  unsigned m_program = kUnknown;
  unsigned m_texture = kUnknown;
  unsigned m_sampler = kUnknown;
  unsigned m_vertexArray = kUnknown;
  unsigned m_polygonMode = kUnknown;
  unsigned m_culling = kUnknown;
  unsigned m_frontFace = kUnknown;
  unsigned m_depthTest = kUnknown;
  unsigned m_depthWrite = kUnknown;
  unsigned m_blend = kUnknown;
  unsigned m_blendFactors[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
};
