/*
 * Draws an entity's id into a texture of its own and prepares the device to show such textures on
 * one shared quad that faces the camera. Init has to succeed first, because the label and quad
 * steps use the font, buffer and declaration it makes. The size given to BuildQuad counts twice:
 * as the quad's extent in world units and as the pixel size of later label textures. Begin and End
 * bracket the label draws, and End turns off the blending that Begin turns on.
 */
#include "LabelRenderer.h"

#include "ClientEntity.h"
#include "SceneVertex.h"

#include <cstdio>
#include <cstring>

LabelRenderer::LabelRenderer()
    : m_heightOffset(10),
      m_font(nullptr),
      m_device(nullptr),
      m_vertexBuffer(nullptr),
      m_declaration(nullptr),
      m_color(0xFFD38227u),
      m_width(32),
      m_height(16) {}

LabelRenderer::~LabelRenderer() { Release(); }

bool LabelRenderer::Init(IDirect3DDevice9* device, float width, float height, float heightOffset) {
  // A second Init starts from nothing, so the objects of the first are not leaked.
  Release();
  m_device = device;
  m_heightOffset = heightOffset;
  if (FAILED(D3DXCreateFontA(device, 40, 0, 400, 1, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &m_font)) ||
      FAILED(device->CreateVertexBuffer(4 * sizeof(SceneVertex), D3DUSAGE_WRITEONLY,
                                        kSceneVertexFvf, D3DPOOL_MANAGED, &m_vertexBuffer,
                                        nullptr))) {
    Release();
    return false;
  }
  BuildQuad(width, height);
  // The offsets follow SceneVertex: 12 bytes of position, 4 of colour, then 8 of texture
  // coordinates.
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  if (FAILED(device->CreateVertexDeclaration(elements, &m_declaration))) {
    Release();
    return false;
  }
  return true;
}

void LabelRenderer::Release() {
  SafeRelease(m_font);
  SafeRelease(m_vertexBuffer);
  SafeRelease(m_declaration);
  m_device = nullptr;
}

void LabelRenderer::BuildQuad(float width, float height) {
  if (!m_vertexBuffer) return;
  m_width = width;
  m_height = height;
  // A 32 x 16 label gives half extents of 3.2 and 1.6, so the quad measures 6.4 by 3.2 units.
  const float hw = 0.1f * width, hh = 0.1f * height;  // texels to world units
  const SceneVertex quad[4] = {{-hw, -hh, 0, m_color, 0, 1},
                               {-hw, hh, 0, m_color, 0, 0},
                               {hw, hh, 0, m_color, 1, 0},
                               {hw, -hh, 0, m_color, 1, 1}};
  void* data = nullptr;
  if (SUCCEEDED(m_vertexBuffer->Lock(0, 0, &data, 0))) {
    std::memcpy(data, quad, sizeof quad);
    m_vertexBuffer->Unlock();
  }
}

IDirect3DTexture9* LabelRenderer::CreateLabelTexture(const Entity* entity) {
  if (!m_device) return nullptr;
  char text[8];
  std::snprintf(text, sizeof text, "%d", entity->GetId());
  const unsigned width = static_cast<unsigned>(m_width), height = static_cast<unsigned>(m_height);
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(m_device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &texture, nullptr))) {
    return nullptr;
  }
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* previous = nullptr;
  if (FAILED(texture->GetSurfaceLevel(0, &surface))) {
    texture->Release();
    return nullptr;
  }
  m_device->GetRenderTarget(0, &previous);
  m_device->SetRenderTarget(0, surface);
  // This must run outside an open scene: a nested BeginScene is refused, and the EndScene below
  // would then close the caller's scene early.
  m_device->BeginScene();
  RECT rect{0, 0, static_cast<long>(width), static_cast<long>(height)};
  m_font->DrawTextA(nullptr, text, -1, &rect, DT_CENTER | DT_VCENTER, m_color);
  m_device->EndScene();
  m_device->SetRenderTarget(0, previous);
  // GetRenderTarget added a reference, which is given back once the old target is set again.
  previous->Release();
  // The surface holds a reference to its texture, so keeping it would keep the texture alive after
  // the caller lets go.
  surface->Release();
  return texture;
}

void LabelRenderer::Begin(D3DXMATRIX* billboard) {
  m_device->SetVertexDeclaration(m_declaration);
  m_device->SetVertexShader(nullptr);
  m_device->SetPixelShader(nullptr);
  m_device->SetStreamSource(0, m_vertexBuffer, 0, sizeof(SceneVertex));
  D3DXMATRIX view;
  m_device->GetTransform(D3DTS_VIEW, &view);
  // Without its translation the view is a pure rotation, whose inverse turns the quad towards the
  // camera. The result holds no position.
  view.m[3][0] = view.m[3][1] = view.m[3][2] = 0.0f;
  view.m[3][3] = 1.0f;
  if (!D3DXMatrixInverse(billboard, nullptr, &view)) D3DXMatrixIdentity(billboard);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void LabelRenderer::End() { m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0); }
