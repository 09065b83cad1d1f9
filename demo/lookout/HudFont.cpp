/*
 * Owns one D3DX font and draws single strings with it, or nothing when the font is missing.
 */
#include "HudFont.h"

HudFont::HudFont(IDirect3DDevice9* device, const char* face, int height, D3DCOLOR color)
    : m_device(device), m_font(nullptr), m_color(color) {
  D3DXCreateFontA(device, height, 0, 400, 1, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face, &m_font);
}

HudFont::~HudFont() { SafeRelease(m_font); }

void HudFont::DrawText(int x, int y, const char* text) {
  if (!m_font) return;
  RECT rect{x, y, 0, 0};
  // DT_CALCRECT draws nothing; it grows the empty rect to the text's size for the real draw below.
  m_font->DrawTextA(nullptr, text, -1, &rect, DT_CALCRECT, 0);
  m_font->DrawTextA(nullptr, text, -1, &rect, DT_LEFT | DT_TOP, m_color);
}
