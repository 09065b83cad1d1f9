// The font of the text display in the window's top-left corner.
#pragma once

#include "D3DX9.h"

class HudFont {
public:
  HudFont(IDirect3DDevice9* device, const char* face, int height, D3DCOLOR color);
  ~HudFont();
  HudFont(const HudFont&) = delete;
  HudFont& operator=(const HudFont&) = delete;

  // False when no font could be made (GfxGetLastError() says why).
  bool IsLoaded() const { return m_font != nullptr; }
  // Left- and top-aligned at the pixel (x, y) of the client area.
  void DrawText(int x, int y, const char* text);

private:
  IDirect3DDevice9* m_device;
  ID3DXFont* m_font;
  D3DCOLOR m_color;
};
