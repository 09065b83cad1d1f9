// The Direct3D 9 objects the client draws with, implemented over OpenGL 3.3. One device owns one
// context. The device knows its live resources and frees their GL objects before it deletes the
// context; a resource released after its device only frees its own memory.
#pragma once

#include "D3D9Types.h"
#include "GfxGlState.h"
#include "GfxProgram.h"
#include "GfxUnknown.h"
#include "GfxVertexInput.h"

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

class IDirect3DDevice9;
class IGfxContext;

class IDirect3DResource9 : public GfxUnknown {
public:
  // Null once the device is gone.
  IDirect3DDevice9* GetDevice() const { return m_device; }

protected:
  explicit IDirect3DResource9(IDirect3DDevice9* device);
  ~IDirect3DResource9() override;
  // Every derived destructor calls this; it frees the GL objects while the device lives.
  void ReleaseGpu();

private:
  friend class IDirect3DDevice9;
  virtual void FreeGpu() = 0;
  IDirect3DDevice9* m_device;
};

class IDirect3DTexture9;

// A render target: the back buffer or level 0 of a render-target texture.
class IDirect3DSurface9 : public IDirect3DResource9 {
public:
  // Reads the pixels back, rows from the top, as 0xAARRGGBB values.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect();
  unsigned Width() const { return m_width; }
  unsigned Height() const { return m_height; }
  unsigned Framebuffer() const { return m_framebuffer; }
  // Texture targets are drawn upside down so that their first row is v = 0, as in a loaded bitmap.
  bool IsTextureTarget() const { return m_texture != nullptr; }

private:
  friend class IDirect3DDevice9;
  friend class IDirect3DTexture9;
  IDirect3DSurface9(IDirect3DDevice9* device, IDirect3DTexture9* texture, unsigned framebuffer,
                    unsigned width, unsigned height);
  ~IDirect3DSurface9() override;
  void FreeGpu() override {}

  IDirect3DTexture9* m_texture;  // the texture this level belongs to (referenced), or null
  unsigned m_framebuffer;
  unsigned m_width;
  unsigned m_height;
  std::vector<uint32_t> m_locked;
};

class IDirect3DTexture9 : public IDirect3DResource9 {
public:
  HRESULT GetSurfaceLevel(unsigned level, IDirect3DSurface9** surface);
  unsigned Name() const { return m_name; }
  unsigned Width() const { return m_width; }
  unsigned Height() const { return m_height; }

private:
  friend class IDirect3DDevice9;
  friend HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9*, const char*, IDirect3DTexture9**);
  IDirect3DTexture9(IDirect3DDevice9* device, unsigned width, unsigned height, const void* bgra);
  ~IDirect3DTexture9() override;
  void FreeGpu() override;

  unsigned m_name;
  unsigned m_width;
  unsigned m_height;
  unsigned m_framebuffer = 0;  // made on first use as a render target
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
  HRESULT Lock(unsigned offset, unsigned size, void** data, DWORD flags);
  HRESULT Unlock();
  unsigned Name() const { return m_name; }

private:
  friend class IDirect3DDevice9;
  IDirect3DVertexBuffer9(IDirect3DDevice9* device, unsigned length);
  ~IDirect3DVertexBuffer9() override;
  void FreeGpu() override;

  unsigned m_name;
  std::vector<unsigned char> m_data;
  bool m_locked = false;
};

class IDirect3DVertexDeclaration9 : public IDirect3DResource9 {
private:
  friend class IDirect3DDevice9;
  IDirect3DVertexDeclaration9(IDirect3DDevice9* device, const GfxVertexLayout& layout)
      : IDirect3DResource9(device), m_layout(layout) {}
  ~IDirect3DVertexDeclaration9() override { ReleaseGpu(); }
  void FreeGpu() override {}
  GfxVertexLayout m_layout;
};

// A vertex program made from the GLSL that D3DXAssembleShaderFromFileA translated.
class IDirect3DVertexShader9 : public IDirect3DResource9 {
private:
  friend class IDirect3DDevice9;
  IDirect3DVertexShader9(IDirect3DDevice9* device, unsigned program);
  ~IDirect3DVertexShader9() override;
  void FreeGpu() override;
  GfxDrawProgram m_program;
};

// Only the fixed pixel pipeline exists; SetPixelShader accepts null alone.
class IDirect3DPixelShader9;

class IDirect3DDevice9 : public GfxUnknown {
public:
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil);
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Present(const RECT* source, const RECT* dest, void* window, const void* dirty);

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix);
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);

  HRESULT SetFVF(DWORD fvf);
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration);
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
  HRESULT CreateVertexBuffer(unsigned length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, void* sharedHandle);
  HRESULT SetStreamSource(unsigned stream, IDirect3DVertexBuffer9* buffer, unsigned offset,
                          unsigned stride);
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, unsigned startVertex, unsigned primitiveCount);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, unsigned primitiveCount, const void* data,
                          unsigned stride);

  HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader);
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader);
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader);
  HRESULT SetVertexShaderConstantF(unsigned start, const float* data, unsigned count);

  HRESULT CreateTexture(unsigned width, unsigned height, unsigned levels, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                        void* sharedHandle);
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface);
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
  HRESULT GetBackBuffer(unsigned swapChain, unsigned index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface);

  // For the layer's own mesh and font: draws indexed triangles of positions (float3) with the
  // current state, and tells the size and orientation of the current target.
  HRESULT DrawIndexedPositions(unsigned vertexBuffer, unsigned stride, unsigned indexBuffer,
                               unsigned firstIndex, unsigned indexCount);
  IDirect3DSurface9* CurrentTarget() const { return m_target; }
  void MakeCurrent();
  // The context's state as the layer last set it; the layer's own objects set state through it.
  GfxGlState& GlState() { return m_gl; }
  // Called before a vertex or index buffer is deleted.
  void ForgetBuffer(unsigned buffer) { m_vertexInput.ForgetBuffer(buffer); }
  // Resources not yet released, the device's own back buffer not counted.
  size_t GetLiveResourceCount() const { return m_resources.size() - 1; }

private:
  friend class IDirect3D9;
  friend class IDirect3DResource9;
  IDirect3DDevice9(IGfxContext* context, unsigned width, unsigned height);
  ~IDirect3DDevice9() override;
  bool Init();
  // Brings program, uniforms, texture, sampler, raster, depth and blend state and the vertex
  // attributes up to date for a draw; only what changed reaches OpenGL.
  void ApplyState(const GfxVertexLayout& layout, unsigned buffer, unsigned offset, unsigned stride);
  HRESULT Draw(D3DPRIMITIVETYPE type, unsigned primitiveCount, unsigned buffer, unsigned offset,
               unsigned stride, unsigned startVertex);

  IGfxContext* m_context;
  std::set<IDirect3DResource9*> m_resources;
  IDirect3DSurface9* m_backBuffer = nullptr;
  IDirect3DSurface9* m_target = nullptr;
  bool m_inScene = false;

  D3DXMATRIX m_world, m_view, m_projection;
  DWORD m_fillMode = D3DFILL_SOLID;
  DWORD m_cullMode = D3DCULL_CCW;
  DWORD m_zEnable = 1;
  DWORD m_zWrite = 1;
  DWORD m_blendEnable = 0;
  DWORD m_srcBlend = D3DBLEND_ONE;
  DWORD m_destBlend = D3DBLEND_ZERO;
  DWORD m_lighting = 1;  // stored only: the client draws unlit
  DWORD m_addressU = D3DTADDRESS_WRAP;
  DWORD m_addressV = D3DTADDRESS_WRAP;
  IDirect3DTexture9* m_texture = nullptr;

  GfxVertexLayout m_layout{};
  IDirect3DVertexDeclaration9* m_declaration = nullptr;
  IDirect3DVertexBuffer9* m_stream = nullptr;
  unsigned m_streamOffset = 0;
  unsigned m_streamStride = 0;
  IDirect3DVertexShader9* m_shader = nullptr;
  float m_constants[96][4] = {};

  GfxGlState m_gl;
  std::unique_ptr<GfxDrawProgram> m_fixedProgram;
  GfxVertexInput m_vertexInput;
  unsigned m_vertexArray = 0;
  unsigned m_upBuffer = 0;
  unsigned m_sampler = 0;
  DWORD m_samplerAddress[2] = {0, 0};  // U and V as the sampler holds them; 0 until set
};

class IDirect3D9 : public GfxUnknown {
public:
  unsigned GetAdapterCount() const { return 1; }
  // The focus window is the context to draw with; the device takes it over, also when it fails.
  HRESULT CreateDevice(unsigned adapter, D3DDEVTYPE type, IGfxContext* focusWindow, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);

private:
  friend IDirect3D9* Direct3DCreate9(unsigned sdkVersion);
  IDirect3D9() = default;
};

IDirect3D9* Direct3DCreate9(unsigned sdkVersion);

// Compiles and links a vertex program with the layer's fixed pixel stage; 0 with GfxGetLastError().
unsigned GfxLinkProgram(const char* vertexSource, const char* fragmentSource);
// The fixed pixel stage: diffuse colour times the stage-0 texture when one is set.
extern const char* const kGfxPixelStage;
