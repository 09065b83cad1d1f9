// The textured ground square, centred on the origin in the y = 0 plane.
#pragma once

#include "D3D9.h"

class Ground {
public:
  Ground(IDirect3DDevice9* device, const char* file, float halfWidth, float halfDepth,
         float uRepeat, float vRepeat);
  ~Ground();
  Ground(const Ground&) = delete;
  Ground& operator=(const Ground&) = delete;

  // False when the texture file could not be loaded (GfxGetLastError() says why).
  bool IsLoaded() const { return m_texture != nullptr; }
  void Draw();

private:
  D3DXMATRIX m_world;
  IDirect3DDevice9* m_device;
  IDirect3DTexture9* m_texture;
  float m_halfWidth;
  float m_halfDepth;
  float m_uRepeat;
  float m_vRepeat;
};
