/*
 * Writes a whole surface to a PNG file by locking it for reading, reordering its pixels into RGBA
 * bytes and handing those to libpng's simplified API.
 */
#include "D3DX9.h"

#include <png.h>

#include <cstdio>

HRESULT D3DXSaveSurfaceToFileA(const char* file, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const PALETTEENTRY*,
                               const RECT* sourceRect) {
  if (format != D3DXIFF_PNG || sourceRect || !surface) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked;
  if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  const unsigned width = surface->Width(), height = surface->Height();
  std::vector<png_byte> rgba(static_cast<size_t>(width) * height * 4);
  const uint32_t* argb = static_cast<const uint32_t*>(locked.pBits);
  // The shifts work on the word's value, so byte order in memory does not matter: 0x80FF4020
  // becomes the bytes FF, 40, 20, 80.
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgba[i * 4 + 0] = static_cast<png_byte>(argb[i] >> 16);
    rgba[i * 4 + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgba[i * 4 + 2] = static_cast<png_byte>(argb[i]);
    rgba[i * 4 + 3] = static_cast<png_byte>(argb[i] >> 24);
  }
  surface->UnlockRect();

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  // The zero row stride tells libpng that the rows are tightly packed.
  if (!png_image_write_to_file(&image, file, 0, rgba.data(), 0, nullptr)) {
    GfxSetLastError("%s: %s", file, image.message);
    return E_FAIL;
  }
  return D3D_OK;
}
