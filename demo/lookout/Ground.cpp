/*
 * Draws one textured rectangle at y = 0, building its four corners anew in each Draw call. The
 * device is only borrowed, while the texture is released with the object.
 */
#include "Ground.h"

#include "D3DX9.h"
#include "SceneVertex.h"

Ground::Ground(IDirect3DDevice9* device, const char* file, float halfWidth, float halfDepth,
               float uRepeat, float vRepeat)
    : m_device(device),
      m_texture(nullptr),
      m_halfWidth(halfWidth),
      m_halfDepth(halfDepth),
      m_uRepeat(uRepeat),
      m_vRepeat(vRepeat) {
  D3DXMatrixIdentity(&m_world);
  D3DXCreateTextureFromFileA(device, file, &m_texture);
}

Ground::~Ground() { SafeRelease(m_texture); }

void Ground::Draw() {
  const float hw = m_halfWidth, hd = m_halfDepth;
  const D3DCOLOR white = 0xFFFFFFFF;
  // The corners run clockwise seen from above. The texture's v is 0 at the far edge (+z) and grows
  // towards -z, and repeat counts above 1 tile the image when the sampler wraps.
  const SceneVertex quad[4] = {{-hw, 0, -hd, white, 0, m_vRepeat},
                               {-hw, 0, hd, white, 0, 0},
                               {hw, 0, hd, white, m_uRepeat, 0},
                               {hw, 0, -hd, white, m_uRepeat, m_vRepeat}};
  m_device->SetTransform(D3DTS_WORLD, &m_world);
  m_device->SetTexture(0, m_texture);
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SceneVertex));
}
