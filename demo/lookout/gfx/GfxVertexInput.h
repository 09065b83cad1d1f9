// The device's vertex array: which buffer, layout and stride each attribute reads, specified
// again only when that changes.
#pragma once

#include <cstdint>

// Which vertex attributes a draw reads: location 0 position, 1 diffuse colour, 2 texture
// coordinates.
struct GfxVertexLayout {
  struct Attribute {
    bool used;
    int size;       // components, or the GL_BGRA token for packed colours
    unsigned type;  // GL component type
    bool normalized;
    unsigned offset;
  };
  Attribute attributes[3];
};

class GfxVertexInput {
public:
  // The vertex array must be bound while these run.
  void Apply(const GfxVertexLayout& layout, unsigned buffer, unsigned offset, unsigned stride);
  void SetIndexBuffer(unsigned buffer);
  // Called before the buffer is deleted.
  void ForgetBuffer(unsigned buffer);

private:
  struct Source {
    bool known;
    bool used;
    int size;
    unsigned type;
    bool normalized;
    unsigned buffer;
    unsigned stride;
    uintptr_t offset;
    bool operator==(const Source& other) const;
  };
  Source m_sources[3] = {};
  bool m_indexKnown = false;
  unsigned m_indexBuffer = 0;
};
