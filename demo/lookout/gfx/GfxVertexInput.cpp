/*
 * Keeps a record of what the vertex array was last told and issues GL calls only for differences.
 * Apply handles the three attributes and SetIndexBuffer the index buffer. ForgetBuffer marks
 * records as unknown, so the next call specifies them again even if GL reuses the deleted buffer's
 * name.
 */
#include "GfxVertexInput.h"

#include "GlHeaders.h"

// Two unused sources are equal whatever their other fields hold.
bool GfxVertexInput::Source::operator==(const Source& other) const {
  if (known != other.known || used != other.used) return false;
  return !used || (size == other.size && type == other.type && normalized == other.normalized &&
                   buffer == other.buffer && stride == other.stride && offset == other.offset);
}

void GfxVertexInput::Apply(const GfxVertexLayout& layout, unsigned buffer, unsigned offset,
                           unsigned stride) {
  // What an attribute that the vertices do not carry reads instead.
  static const float kDefaults[3][4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};
  for (GLuint i = 0; i < 3; ++i) {
    const GfxVertexLayout::Attribute& a = layout.attributes[i];
    const Source wanted =
        a.used ? Source{true, true, a.size, a.type, a.normalized, buffer, stride, offset + a.offset}
               : Source{true, false, 0, 0, false, 0, 0, 0};
    // Records start out unknown while wanted is always known, so the first call specifies every
    // attribute.
    if (m_sources[i] == wanted) continue;
    if (!a.used) {
      glDisableVertexAttribArray(i);
      glVertexAttrib4fv(i, kDefaults[i]);
    } else {
      if (!m_sources[i].known || !m_sources[i].used) glEnableVertexAttribArray(i);
      // The attribute pointer takes its buffer from the GL_ARRAY_BUFFER binding at the time of the
      // call, so the bind has to come first.
      glBindBuffer(GL_ARRAY_BUFFER, buffer);
      glVertexAttribPointer(i, a.size, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                            static_cast<GLsizei>(stride),
                            reinterpret_cast<const void*>(wanted.offset));
    }
    m_sources[i] = wanted;
  }
}

void GfxVertexInput::SetIndexBuffer(unsigned buffer) {
  if (m_indexKnown && m_indexBuffer == buffer) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  m_indexBuffer = buffer;
  m_indexKnown = true;
}

void GfxVertexInput::ForgetBuffer(unsigned buffer) {
  for (Source& source : m_sources) {
    if (source.used && source.buffer == buffer) source.known = false;
  }
  if (m_indexBuffer == buffer) m_indexKnown = false;
}
