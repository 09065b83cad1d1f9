/*
 * Filters state changes against remembered values so that repeated settings cost no OpenGL call.
 * Each setter passes through Change, which compares and stores in one step. The memory holds only
 * while these states are changed through this class alone, and a deleted object's name has to be
 * forgotten, or a new object under the same name would be taken as already bound.
 */
#include "GfxGlState.h"

#include "GlHeaders.h"

namespace {

// True, after storing the value, when it differs from the one held.
bool Change(unsigned* held, unsigned value) {
  if (*held == value) return false;
  *held = value;
  return true;
}

void Switch(GLenum capability, bool enabled) {
  if (enabled) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

void GfxGlState::UseProgram(unsigned program) {
  if (Change(&m_program, program)) glUseProgram(program);
}

void GfxGlState::BindTexture(unsigned texture) {
  if (Change(&m_texture, texture)) glBindTexture(GL_TEXTURE_2D, texture);
}

void GfxGlState::BindSampler(unsigned sampler) {
  if (Change(&m_sampler, sampler)) glBindSampler(0, sampler);
}

void GfxGlState::BindVertexArray(unsigned vertexArray) {
  if (Change(&m_vertexArray, vertexArray)) glBindVertexArray(vertexArray);
}

void GfxGlState::SetPolygonMode(unsigned mode) {
  if (Change(&m_polygonMode, mode)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void GfxGlState::SetCulling(bool enabled, unsigned frontFace) {
  // The bool becomes 0 or 1, never kUnknown, so the first call reaches OpenGL whichever value it
  // brings.
  if (Change(&m_culling, enabled)) Switch(GL_CULL_FACE, enabled);
  // With culling off the winding is neither sent nor stored, so the held value still matches
  // OpenGL's.
  if (enabled && Change(&m_frontFace, frontFace)) glFrontFace(frontFace);
}

void GfxGlState::SetDepthTest(bool enabled) {
  if (Change(&m_depthTest, enabled)) Switch(GL_DEPTH_TEST, enabled);
}

void GfxGlState::SetDepthWrite(bool enabled) {
  if (Change(&m_depthWrite, enabled)) glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void GfxGlState::SetBlend(bool enabled, unsigned source, unsigned destination, unsigned sourceAlpha,
                          unsigned destinationAlpha) {
  if (Change(&m_blend, enabled)) Switch(GL_BLEND, enabled);
  if (!enabled) return;
  const unsigned factors[4] = {source, destination, sourceAlpha, destinationAlpha};
  bool changed = false;
  // |= has no short circuit, so all four factors are stored even after the first differs.
  for (int i = 0; i < 4; ++i) changed |= Change(&m_blendFactors[i], factors[i]);
  if (changed) glBlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
}

void GfxGlState::ForgetProgram(unsigned program) {
  if (m_program == program) m_program = kUnknown;
}

void GfxGlState::ForgetTexture(unsigned texture) {
  if (m_texture == texture) m_texture = kUnknown;
}

void GfxGlState::ForgetVertexArray(unsigned vertexArray) {
  if (m_vertexArray == vertexArray) m_vertexArray = kUnknown;
}
