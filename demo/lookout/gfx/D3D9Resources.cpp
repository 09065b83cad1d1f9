/*
 * Wraps OpenGL objects in reference-counted Direct3D 9 resources: surfaces, textures, vertex
 * buffers and vertex shaders. The base constructor enters each resource in the device's set and
 * the base destructor takes it out again. GL names are freed through ReleaseGpu, which makes the
 * device's context current and then calls the class's own FreeGpu. Surfaces borrow the framebuffer
 * that their texture creates on demand, while vertex buffers are edited in a memory copy that
 * Unlock uploads.
 */
#include "D3D9.h"
#include "GlHeaders.h"

#include <cstring>

IDirect3DResource9::IDirect3DResource9(IDirect3DDevice9* device) : m_device(device) {
  m_device->m_resources.insert(this);
}

IDirect3DResource9::~IDirect3DResource9() {
  if (m_device) m_device->m_resources.erase(this);
}

// The derived destructors call this themselves, because once the base destructor runs, the derived
// part is gone and FreeGpu would no longer reach its override. Without a device there is no
// context to free anything in, so nothing happens.
void IDirect3DResource9::ReleaseGpu() {
  if (!m_device) return;
  m_device->MakeCurrent();
  FreeGpu();
}

IDirect3DSurface9::IDirect3DSurface9(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                                     unsigned framebuffer, unsigned width, unsigned height)
    : IDirect3DResource9(device),
      m_texture(texture),
      m_framebuffer(framebuffer),
      m_width(width),
      m_height(height) {
  // The texture owns the framebuffer and deletes it in its FreeGpu, so this reference keeps the
  // framebuffer alive as long as the surface.
  if (m_texture) m_texture->AddRef();
}

IDirect3DSurface9::~IDirect3DSurface9() {
  ReleaseGpu();
  SafeRelease(m_texture);
}

// Reads the whole surface back into m_locked, whose being non-empty also marks the surface as
// locked. A partial rectangle or a second lock is refused.
HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (rect || !GetDevice() || !m_locked.empty()) return D3DERR_INVALIDCALL;
  GetDevice()->MakeCurrent();
  m_locked.resize(static_cast<size_t>(m_width) * m_height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_BGRA,
               GL_UNSIGNED_BYTE, m_locked.data());
  // Reading moved the read binding to this surface, so the device's current target is put back for
  // later calls.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GetDevice()->CurrentTarget()->Framebuffer());
  if (!IsTextureTarget()) {
    // The window's rows come bottom first.
    for (unsigned top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
      // Rows are exchanged from the outside in: with 5 rows, 0 swaps with 4 and 1 with 3, and row
      // 2 stays. Texture targets skip this because they are drawn upside down, so their top row
      // already comes first.
      std::swap_ranges(m_locked.begin() + top * m_width, m_locked.begin() + (top + 1) * m_width,
                       m_locked.begin() + bottom * m_width);
    }
  }
  locked->Pitch = static_cast<int>(m_width * 4);
  locked->pBits = m_locked.data();
  return D3D_OK;
}

// Drops the pixels without writing them back, so changes made through pBits are lost and the
// pointer is dead afterwards.
HRESULT IDirect3DSurface9::UnlockRect() {
  if (m_locked.empty()) return D3DERR_INVALIDCALL;
  m_locked.clear();
  m_locked.shrink_to_fit();
  return D3D_OK;
}

IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9* device, unsigned width, unsigned height,
                                     const void* bgra)
    : IDirect3DResource9(device), m_name(0), m_width(width), m_height(height) {
  glGenTextures(1, &m_name);
  device->GlState().BindTexture(m_name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  // Only level 0 is ever filled. Without this limit, GL's default mipmapping filter would treat
  // the texture as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

IDirect3DTexture9::~IDirect3DTexture9() { ReleaseGpu(); }

void IDirect3DTexture9::FreeGpu() {
  // GL can hand out a deleted name again, so the device's state tracking must drop it before a new
  // texture receives the same one.
  GetDevice()->GlState().ForgetTexture(m_name);
  glDeleteFramebuffers(1, &m_framebuffer);
  glDeleteTextures(1, &m_name);
  m_framebuffer = 0;
  m_name = 0;
}

HRESULT IDirect3DTexture9::GetSurfaceLevel(unsigned level, IDirect3DSurface9** surface) {
  *surface = nullptr;
  if (level != 0 || !GetDevice()) return D3DERR_INVALIDCALL;
  // The framebuffer is made on the first request and then shared by the later surfaces of this
  // texture.
  if (!m_framebuffer) {
    GetDevice()->MakeCurrent();
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GetDevice()->CurrentTarget()->Framebuffer());
    if (!complete) {
      GfxSetLastError("a %ux%u texture cannot be drawn into", m_width, m_height);
      return D3DERR_NOTAVAILABLE;
    }
  }
  *surface = new IDirect3DSurface9(GetDevice(), this, m_framebuffer, m_width, m_height);
  return D3D_OK;
}

// Allocates GL storage of the same size as m_data but leaves it unfilled; the contents arrive with
// Unlock.
IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(IDirect3DDevice9* device, unsigned length)
    : IDirect3DResource9(device), m_name(0), m_data(length) {
  glGenBuffers(1, &m_name);
  glBindBuffer(GL_ARRAY_BUFFER, m_name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(length), nullptr, GL_STATIC_DRAW);
}

IDirect3DVertexBuffer9::~IDirect3DVertexBuffer9() { ReleaseGpu(); }

void IDirect3DVertexBuffer9::FreeGpu() {
  GetDevice()->ForgetBuffer(m_name);
  glDeleteBuffers(1, &m_name);
  m_name = 0;
}

HRESULT IDirect3DVertexBuffer9::Lock(unsigned offset, unsigned size, void** data, DWORD) {
  if (m_locked || offset > m_data.size()) return D3DERR_INVALIDCALL;
  // The offset was checked first, so the subtraction cannot wrap. In a 100-byte buffer, offset 60
  // with size 0 locks 40 bytes, and asking for 41 there fails.
  if (size == 0) size = static_cast<unsigned>(m_data.size()) - offset;  // to the end
  if (size > m_data.size() - offset) return D3DERR_INVALIDCALL;
  m_locked = true;
  *data = m_data.data() + offset;
  return D3D_OK;
}

HRESULT IDirect3DVertexBuffer9::Unlock() {
  if (!m_locked || !GetDevice()) return D3DERR_INVALIDCALL;
  m_locked = false;
  GetDevice()->MakeCurrent();
  glBindBuffer(GL_ARRAY_BUFFER, m_name);
  // Uploads the whole copy, whichever range was locked.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_data.size()), m_data.data());
  return D3D_OK;
}

// Takes over an already created program, which FreeGpu later deletes.
IDirect3DVertexShader9::IDirect3DVertexShader9(IDirect3DDevice9* device, unsigned program)
    : IDirect3DResource9(device), m_program(program) {}

IDirect3DVertexShader9::~IDirect3DVertexShader9() { ReleaseGpu(); }

void IDirect3DVertexShader9::FreeGpu() {
  GetDevice()->GlState().ForgetProgram(m_program.name);
  glDeleteProgram(m_program.name);
  m_program.name = 0;
}
