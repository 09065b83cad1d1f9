// Makes the id label texture of each entity and draws labels as camera-facing quads.
#pragma once

#include "BkSingleton.h"
#include "D3DX9.h"

class Entity;

class LabelRenderer : public BkSingleton<LabelRenderer> {
public:
  LabelRenderer();
  ~LabelRenderer();
  LabelRenderer(const LabelRenderer&) = delete;
  LabelRenderer& operator=(const LabelRenderer&) = delete;

  // Labels of width x height texels drawn heightOffset above their entity. False, with
  // GfxGetLastError(), when the font or the quad cannot be made.
  bool Init(IDirect3DDevice9* device, float width, float height, float heightOffset);
  void BuildQuad(float width, float height);
  // Frees the font, quad and declaration; must run before the device goes.
  void Release();

  // A texture with the entity's id centred on it, or null when there is no device or no texture.
  IDirect3DTexture9* CreateLabelTexture(const Entity* entity);
  // Sets the quad up and writes the inverse of the view rotation into billboard.
  void Begin(D3DXMATRIX* billboard);
  void End();
  float GetHeightOffset() const { return m_heightOffset; }

private:
  float m_heightOffset;
  ID3DXFont* m_font;
  IDirect3DDevice9* m_device;
  IDirect3DVertexBuffer9* m_vertexBuffer;
  IDirect3DVertexDeclaration9* m_declaration;
  D3DCOLOR m_color;
  float m_width;
  float m_height;
};
