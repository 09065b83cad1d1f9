// The D3DX 9 utilities the client uses: shader assembly, .x meshes, bitmap textures, fonts and
// saving a surface as PNG.
#pragma once

#include "D3D9.h"
#include "GfxGlyphCache.h"

#include <string>
#include <vector>

class ID3DXBuffer : public GfxUnknown {
public:
  explicit ID3DXBuffer(const std::string& bytes) : m_bytes(bytes.begin(), bytes.end()) {
    m_bytes.push_back(0);
  }
  void* GetBufferPointer() { return m_bytes.data(); }
  // The size without the terminating zero kept after the bytes.
  DWORD GetBufferSize() const { return static_cast<DWORD>(m_bytes.size() - 1); }

private:
  std::vector<char> m_bytes;
};

struct D3DXMACRO;
class ID3DXInclude;
class ID3DXSprite;  // text is drawn without a sprite: only null is accepted

// The code buffer holds the GLSL that CreateVertexShader takes; errors go to *errors when given.
HRESULT D3DXAssembleShaderFromFileA(const char* file, const D3DXMACRO* defines,
                                    ID3DXInclude* include, DWORD flags, ID3DXBuffer** shader,
                                    ID3DXBuffer** errors);

const DWORD D3DXMESH_MANAGED = 0x220;

// Triangles of one mesh, grouped into subsets by material.
class ID3DXMesh : public IDirect3DResource9 {
public:
  HRESULT DrawSubset(DWORD attribute);
  DWORD GetNumFaces() const { return m_indexCount / 3; }
  // The axis-aligned bounds of the vertices.
  void GetBounds(D3DXVECTOR3* low, D3DXVECTOR3* high) const {
    *low = m_low;
    *high = m_high;
  }

private:
  friend HRESULT D3DXLoadMeshFromXA(const char*, DWORD, IDirect3DDevice9*, ID3DXBuffer**,
                                    ID3DXBuffer**, ID3DXBuffer**, DWORD*, ID3DXMesh**);
  struct Subset {
    DWORD attribute;
    unsigned firstIndex;
    unsigned indexCount;
  };
  ID3DXMesh(IDirect3DDevice9* device, const std::vector<float>& positions,
            const std::vector<unsigned>& indices, const std::vector<Subset>& subsets);
  ~ID3DXMesh() override;
  void FreeGpu() override;

  unsigned m_vertexBuffer = 0;
  unsigned m_indexBuffer = 0;
  unsigned m_indexCount;
  std::vector<Subset> m_subsets;
  D3DXVECTOR3 m_low, m_high;
};

// Loads the meshes of a DirectX .x file, in its left-handed coordinates and clockwise winding.
// Adjacency, materials and effect instances are not produced: those pointers must be null.
HRESULT D3DXLoadMeshFromXA(const char* file, DWORD options, IDirect3DDevice9* device,
                           ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                           ID3DXBuffer** effectInstances, DWORD* materialCount, ID3DXMesh** mesh);

// A texture from a Windows bitmap file.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file,
                                   IDirect3DTexture9** texture);

enum D3DXIMAGE_FILEFORMAT { D3DXIFF_PNG = 3 };
struct PALETTEENTRY;
// Writes the surface's pixels; only PNG and whole surfaces.
HRESULT D3DXSaveSurfaceToFileA(const char* file, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                               const RECT* sourceRect);

const DWORD DEFAULT_CHARSET = 1;
const DWORD OUT_DEFAULT_PRECIS = 0;
const DWORD DEFAULT_QUALITY = 0;
const DWORD DEFAULT_PITCH = 0;
const DWORD FF_DONTCARE = 0;

// Text in one installed font face, which fontconfig picks for the requested face name. Each
// glyph is rendered once, into the font's glyph texture, and text is drawn as rectangles of it.
class ID3DXFont : public IDirect3DResource9 {
public:
  // Draws or, with DT_CALCRECT, only measures one line (count -1: up to the terminating zero).
  // Returns the height of the text.
  int DrawTextA(ID3DXSprite* sprite, const char* text, int count, RECT* rect, DWORD format,
                D3DCOLOR color);
  // The file the face was loaded from.
  const std::string& GetFontFile() const;

private:
  friend HRESULT D3DXCreateFontA(IDirect3DDevice9*, int, unsigned, unsigned, unsigned, BOOL, DWORD,
                                 DWORD, DWORD, DWORD, const char*, ID3DXFont**);
  ID3DXFont(IDirect3DDevice9* device, std::unique_ptr<GfxFace> face, unsigned program);
  ~ID3DXFont() override;
  void FreeGpu() override;
  // Brings the glyph texture up to date with the atlas.
  void UploadGlyphs();

  GfxGlyphCache m_glyphs;
  unsigned m_program;
  GfxUniform m_color;
  unsigned m_texture = 0;
  int m_textureWidth = 0;
  int m_textureHeight = 0;
  unsigned m_buffer = 0;
  unsigned m_vertexArray = 0;
  std::vector<GfxTextQuad> m_quads;
  std::vector<float> m_vertices;
};

// height: the character cell height in pixels; weight 400 normal, 700 bold.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, int height, unsigned width, unsigned weight,
                        unsigned mipLevels, BOOL italic, DWORD charset, DWORD outputPrecision,
                        DWORD quality, DWORD pitchAndFamily, const char* face, ID3DXFont** font);
