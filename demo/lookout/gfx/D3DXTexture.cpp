/*
 * Decodes a BMP file held in memory with SDL, converts it to 32-bit ARGB and creates a texture
 * from tightly packed pixels.
 */
#include "D3DX9.h"
#include "GfxFile.h"

#include <SDL2/SDL.h>

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file,
                                   IDirect3DTexture9** texture) {
  *texture = nullptr;
  std::string bytes;
  if (!GfxReadFile(file, &bytes)) return E_FAIL;
  // The final 1 makes SDL close the memory stream, even when loading fails; bytes must outlive the
  // call, as the stream only points into it.
  SDL_Surface* loaded =
      SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!loaded) {
    GfxSetLastError("%s: %s", file, SDL_GetError());
    return E_FAIL;
  }
  // 0xAARRGGBB words, rows from the top: the texture's first row is v = 0.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    GfxSetLastError("%s: %s", file, SDL_GetError());
    return E_FAIL;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(argb->w) * argb->h);
  // SDL may pad its rows, so each is copied from its pitch offset to a packed one.
  for (int y = 0; y < argb->h; ++y) {
    memcpy(&pixels[static_cast<size_t>(y) * argb->w],
           static_cast<const char*>(argb->pixels) + y * argb->pitch,
           static_cast<size_t>(argb->w) * 4);
  }
  const unsigned width = static_cast<unsigned>(argb->w), height = static_cast<unsigned>(argb->h);
  SDL_FreeSurface(argb);
  device->MakeCurrent();
  *texture = new IDirect3DTexture9(device, width, height, pixels.data());
  return D3D_OK;
}
