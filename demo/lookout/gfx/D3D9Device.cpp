/*
 * Implements a Direct3D 9 device on OpenGL, largely as a record of state. Transforms, render
 * states, sampler modes, layout and bound resources are only stored when set; ApplyState turns
 * them into OpenGL state just before a draw. Clear and SetRenderTarget act on OpenGL at once. A
 * bound resource is kept alive by a reference until it is replaced or the device goes. Init must
 * succeed before the device is used, since it makes the context current and builds the fixed
 * program, vertex array and sampler that the draws share.
 */
#include "D3D9.h"
#include "GfxContext.h"
#include "GlHeaders.h"

#include <cstring>

namespace {

// Direct3D clip depth runs from 0 to w and OpenGL's from -w to w, hence 2z - w: z = 0 becomes -w
// and z = w stays w. u_yFlip is -1 for texture targets and 1 for the back buffer.
const char* const kFixedVertexStage = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_wvp;
uniform float u_yFlip;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec4 p = u_wvp * vec4(a_position, 1.0);
    gl_Position = vec4(p.x, p.y * u_yFlip, 2.0 * p.z - p.w, p.w);
    v_color = a_color;
    v_uv = a_uv;
}
)";

// D3DBLEND_ONE and any factor not listed become GL_ONE.
GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
  }
}

GLenum AddressMode(DWORD mode) { return mode == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; }

// Converts a primitive count to a vertex count: two triangles need 6 vertices as a list but 4 as a
// strip or fan. An unlisted type returns false and leaves both outputs unset, so callers must test
// the result first.
bool PrimitiveVertices(D3DPRIMITIVETYPE type, unsigned primitives, GLenum* mode,
                       unsigned* vertices) {
  switch (type) {
    case D3DPT_LINELIST:
      *mode = GL_LINES;
      *vertices = primitives * 2;
      return true;
    case D3DPT_TRIANGLELIST:
      *mode = GL_TRIANGLES;
      *vertices = primitives * 3;
      return true;
    case D3DPT_TRIANGLESTRIP:
      *mode = GL_TRIANGLE_STRIP;
      *vertices = primitives + 2;
      return true;
    case D3DPT_TRIANGLEFAN:
      *mode = GL_TRIANGLE_FAN;
      *vertices = primitives + 2;
      return true;
  }
  return false;
}

// The attribute that a declaration usage feeds.
int UsageLocation(uint8_t usage) {
  // These numbers must match the layout locations in kFixedVertexStage and the attribute slots
  // that SetFVF fills.
  switch (usage) {
    case D3DDECLUSAGE_POSITION: return 0;
    case D3DDECLUSAGE_COLOR: return 1;
    case D3DDECLUSAGE_TEXCOORD: return 2;
  }
  return -1;
}

// Leaves the offset at 0 for the caller to fill in.
bool TypeFormat(uint8_t type, GfxVertexLayout::Attribute* a) {
  switch (type) {
    case D3DDECLTYPE_FLOAT2: *a = {true, 2, GL_FLOAT, false, 0}; return true;
    case D3DDECLTYPE_FLOAT3: *a = {true, 3, GL_FLOAT, false, 0}; return true;
    // A D3DCOLOR lies in little-endian memory as B, G, R, A; GL_BGRA restores the order and
    // normalising maps 255 to 1.0.
    case D3DDECLTYPE_D3DCOLOR: *a = {true, GL_BGRA, GL_UNSIGNED_BYTE, true, 0}; return true;
  }
  return false;
}

// True when the shader or program reports success; otherwise its log becomes the last error.
bool Succeeded(GLuint object, GLenum status, void (*get)(GLuint, GLenum, GLint*),
               void (*log)(GLuint, GLsizei, GLsizei*, GLchar*), const char* what) {
  GLint ok = 0;
  get(object, status, &ok);
  if (ok) return true;
  char text[512] = "";
  log(object, sizeof text, nullptr, text);
  GfxSetLastError("shader %s: %s", what, text);
  return false;
}

// Returns 0 on failure with the shader already deleted, so the caller has nothing to free.
GLuint CompileStage(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  if (!Succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "compile")) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// With a texture the alpha comes from the texel alone, and the vertex alpha counts only when no
// texture is set.
const char* const kGfxPixelStage = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform int u_hasTexture;
out vec4 o_color;
void main() {
    if (u_hasTexture != 0) {
        vec4 t = texture(u_texture, v_uv);
        o_color = vec4(t.rgb * v_color.rgb, t.a);
    } else {
        o_color = v_color;
    }
}
)";

unsigned GfxLinkProgram(const char* vertexSource, const char* fragmentSource) {
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource);
  if (!vs) return 0;
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked for deletion and goes with its program, which leaves the
  // program as the one object to free.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (!Succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "link")) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

IDirect3D9* Direct3DCreate9(unsigned sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new IDirect3D9();
}

HRESULT IDirect3D9::CreateDevice(unsigned adapter, D3DDEVTYPE, IGfxContext* focusWindow, DWORD,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
  *device = nullptr;
  if (!focusWindow) {
    GfxSetLastError("no window to draw into");
    return D3DERR_INVALIDCALL;
  }
  if (adapter >= GetAdapterCount() || !params || params->BackBufferWidth == 0 ||
      params->BackBufferHeight == 0) {
    GfxSetLastError("invalid device parameters");
    // No device exists yet to own the context, so it is deleted here to keep the promise that
    // CreateDevice takes it over even on failure.
    delete focusWindow;
    return D3DERR_INVALIDCALL;
  }
  IDirect3DDevice9* made =
      new IDirect3DDevice9(focusWindow, params->BackBufferWidth, params->BackBufferHeight);
  if (!made->Init()) {
    // The half-made device already owns the context and deletes it in its destructor; deleting
    // focusWindow here as well would free it twice.
    made->Release();
    return D3DERR_NOTAVAILABLE;
  }
  *device = made;
  return D3D_OK;
}

// The context is not current yet, so work that needs OpenGL waits for Init.
IDirect3DDevice9::IDirect3DDevice9(IGfxContext* context, unsigned width, unsigned height)
    : m_context(context) {
  D3DXMatrixIdentity(&m_world);
  D3DXMatrixIdentity(&m_view);
  D3DXMatrixIdentity(&m_projection);
  m_backBuffer =
      new IDirect3DSurface9(this, nullptr, context->BackBufferFramebuffer(), width, height);
  m_target = m_backBuffer;
  // The back buffer is held twice, as back buffer and as current target, so that SetRenderTarget
  // can release the target without destroying it.
  m_target->AddRef();
}

bool IDirect3DDevice9::Init() {
  if (!m_context->MakeCurrent()) {
    GfxSetLastError("the OpenGL context cannot be made current");
    return false;
  }
  const GLuint fixed = GfxLinkProgram(kFixedVertexStage, kGfxPixelStage);
  if (!fixed) return false;
  m_fixedProgram.reset(new GfxDrawProgram(fixed));
  glGenVertexArrays(1, &m_vertexArray);
  glGenBuffers(1, &m_upBuffer);
  glGenSamplers(1, &m_sampler);
  // OpenGL's default minifying filter expects mipmaps; GL_NEAREST reads the base level alone.
  glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Every draw of the layer culls back faces and passes equal depths.
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  // The surface is already m_target; the call is made for its side effects, binding the
  // framebuffer and setting the viewport.
  SetRenderTarget(0, m_backBuffer);
  return true;
}

// The device first drops its own references, so the loop below meets only resources that someone
// else still holds. Clearing their m_device keeps a later release from reaching into the dead
// device. The context goes last because the GL deletions need it.
IDirect3DDevice9::~IDirect3DDevice9() {
  SafeRelease(m_texture);
  SafeRelease(m_declaration);
  SafeRelease(m_stream);
  SafeRelease(m_shader);
  SafeRelease(m_target);
  SafeRelease(m_backBuffer);
  const bool current = m_context->MakeCurrent();
  // Whatever the owners still hold loses its GL objects now, while the context exists.
  for (IDirect3DResource9* resource : m_resources) {
    if (current) resource->FreeGpu();
    resource->m_device = nullptr;
  }
  if (current) {
    // The program is missing when Init failed early. The other names may still be 0 then, which
    // the glDelete calls ignore.
    if (m_fixedProgram) glDeleteProgram(m_fixedProgram->name);
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteBuffers(1, &m_upBuffer);
    glDeleteSamplers(1, &m_sampler);
  }
  delete m_context;
}

void IDirect3DDevice9::MakeCurrent() { m_context->MakeCurrent(); }

HRESULT IDirect3DDevice9::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color,
                                float z, DWORD stencil) {
  if (count != 0 || rects) return D3DERR_INVALIDCALL;  // whole-target clears only
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    // glClear obeys the write masks, so colour writes are opened first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // For example, 0xFFC7EDCC unpacks to red 0.78, green 0.93, blue 0.80 and alpha 1.
    const D3DXCOLOR c(color);
    glClearColor(c.r, c.g, c.b, c.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    // If the last draw had depth writes off, the clear would leave the old depths in place. Going
    // through m_gl keeps its record of the state true; the next draw sets the mask it needs.
    m_gl.SetDepthWrite(true);
    glClearDepth(z);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    glClearStencil(static_cast<GLint>(stencil));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(mask);
  return D3D_OK;
}

// Scenes are a flag only: they cannot nest, and Present is refused while one is open. The draw
// calls do not check it.
HRESULT IDirect3DDevice9::BeginScene() {
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, void*, const void*) {
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_context->Swap();
  return D3D_OK;
}

// Copies the matrix, so the caller may reuse its own. The three are multiplied only at draw time,
// and only when no vertex shader is set.
HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix) {
  switch (state) {
    case D3DTS_WORLD: m_world = *matrix; return D3D_OK;
    case D3DTS_VIEW: m_view = *matrix; return D3D_OK;
    case D3DTS_PROJECTION: m_projection = *matrix; return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) {
  switch (state) {
    case D3DTS_WORLD: *matrix = m_world; return D3D_OK;
    case D3DTS_VIEW: *matrix = m_view; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = m_projection; return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

// The value is stored as given and takes effect at the next draw; an unknown state is refused and
// changes nothing.
HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  switch (state) {
    case D3DRS_ZENABLE: m_zEnable = value; return D3D_OK;
    case D3DRS_FILLMODE: m_fillMode = value; return D3D_OK;
    case D3DRS_ZWRITEENABLE: m_zWrite = value; return D3D_OK;
    case D3DRS_SRCBLEND: m_srcBlend = value; return D3D_OK;
    case D3DRS_DESTBLEND: m_destBlend = value; return D3D_OK;
    case D3DRS_CULLMODE: m_cullMode = value; return D3D_OK;
    case D3DRS_ALPHABLENDENABLE: m_blendEnable = value; return D3D_OK;
    case D3DRS_LIGHTING: m_lighting = value; return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler != 0) return D3DERR_INVALIDCALL;
  switch (type) {
    case D3DSAMP_ADDRESSU: m_addressU = value; return D3D_OK;
    case D3DSAMP_ADDRESSV: m_addressV = value; return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
  if (stage != 0) return D3DERR_INVALIDCALL;
  // The new texture is referenced before the old one is released, so setting the same texture
  // again cannot destroy it in between. The other setters of bound resources keep this order too.
  if (texture) texture->AddRef();
  SafeRelease(m_texture);
  m_texture = texture;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf) {
  // Positions, optionally a diffuse colour, optionally one pair of texture coordinates, packed in
  // that order.
  if (!(fvf & D3DFVF_XYZ) || (fvf & ~(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1)))
    return D3DERR_INVALIDCALL;
  GfxVertexLayout layout{};
  // For kSceneVertexFvf the offsets come out as 0, 12 and 16; without a diffuse colour the texture
  // coordinates would start at 12.
  unsigned offset = 0;
  layout.attributes[0] = {true, 3, GL_FLOAT, false, offset};
  offset += 12;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.attributes[1] = {true, GL_BGRA, GL_UNSIGNED_BYTE, true, offset};
    offset += 4;
  }
  if (fvf & D3DFVF_TEX1) layout.attributes[2] = {true, 2, GL_FLOAT, false, offset};
  m_layout = layout;
  // The format replaces any declaration. A rejected fvf returned earlier, so it leaves the
  // previous layout in force.
  SafeRelease(m_declaration);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration) {
  GfxVertexLayout layout{};
  // The array must end with D3DDECL_END, whose stream is 0xFF; nothing else stops the loop.
  for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) {
    const int location = UsageLocation(e->Usage);
    GfxVertexLayout::Attribute a;
    if (e->Stream != 0 || e->UsageIndex != 0 || e->Method != D3DDECLMETHOD_DEFAULT ||
        location < 0 || !TypeFormat(e->Type, &a)) {
      GfxSetLastError("unsupported vertex element (usage %u, type %u)", e->Usage, e->Type);
      return D3DERR_INVALIDCALL;
    }
    a.offset = e->Offset;
    // If a usage appears twice, the later element wins.
    layout.attributes[location] = a;
  }
  *declaration = new IDirect3DVertexDeclaration9(this, layout);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  declaration->AddRef();
  SafeRelease(m_declaration);
  m_declaration = declaration;
  // Draws read only m_layout, so whichever of SetFVF and SetVertexDeclaration succeeded last
  // decides the vertex format.
  m_layout = declaration->m_layout;
  return D3D_OK;
}

// Usage, format and pool are ignored; only the length in bytes matters, and it may not be 0.
HRESULT IDirect3DDevice9::CreateVertexBuffer(unsigned length, DWORD, DWORD, D3DPOOL,
                                             IDirect3DVertexBuffer9** buffer, void*) {
  if (length == 0) return D3DERR_INVALIDCALL;
  *buffer = new IDirect3DVertexBuffer9(this, length);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(unsigned stream, IDirect3DVertexBuffer9* buffer,
                                          unsigned offset, unsigned stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  // A null buffer is allowed and clears the stream, after which DrawPrimitive fails until a new
  // one is set.
  if (buffer) buffer->AddRef();
  SafeRelease(m_stream);
  m_stream = buffer;
  m_streamOffset = offset;
  m_streamStride = stride;
  return D3D_OK;
}

// Every draw passes through here with its own layout and buffer. It reads the target and all
// recorded state, so it must run after the last setter and directly before the GL draw call.
void IDirect3DDevice9::ApplyState(const GfxVertexLayout& layout, unsigned buffer, unsigned offset,
                                  unsigned stride) {
  const bool flipped = m_target->IsTextureTarget();
  GfxDrawProgram& program = m_shader ? m_shader->m_program : *m_fixedProgram;
  m_gl.UseProgram(program.name);
  // A custom vertex program gets the flip as well, since texture targets are upside down whichever
  // program draws.
  program.yFlip.SetFloat(flipped ? -1.0f : 1.0f);
  if (m_shader) {
    // A custom program works from the constant registers alone; the world, view and projection
    // matrices do not reach it.
    program.constants.Set(m_constants);
  } else {
    // Direct3D multiplies row vectors from the left, so the world matrix applies first and the
    // projection last.
    const D3DXMATRIX wvp = m_world * m_view * m_projection;
    program.worldViewProjection.SetMatrix(wvp);
  }
  // The pixel stage's sampler uniform keeps its initial unit 0.
  program.hasTexture.SetInt(m_texture ? 1 : 0);
  m_gl.BindTexture(m_texture ? m_texture->Name() : 0);
  m_gl.BindSampler(m_sampler);
  const DWORD address[2] = {m_addressU, m_addressV};
  const GLenum wrap[2] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
  for (int i = 0; i < 2; ++i) {
    // m_samplerAddress starts at 0, which is neither wrap nor clamp, so the first draw sets both
    // axes and later ones only what changed.
    if (m_samplerAddress[i] == address[i]) continue;
    glSamplerParameteri(m_sampler, wrap[i], static_cast<GLint>(AddressMode(address[i])));
    m_samplerAddress[i] = address[i];
  }

  m_gl.SetPolygonMode(m_fillMode == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  // Direct3D culls the faces wound in the given sense on screen; drawing upside down swaps the
  // sense.
  const bool frontClockwise = (m_cullMode == D3DCULL_CCW) != flipped;
  // GL_BACK is what gets culled, so D3DCULL_CCW on the back buffer makes clockwise faces the
  // front. On a texture target the flip reverses the winding seen by OpenGL, and the front becomes
  // GL_CCW.
  m_gl.SetCulling(m_cullMode != D3DCULL_NONE, frontClockwise ? GL_CW : GL_CCW);
  m_gl.SetDepthTest(m_zEnable != 0);
  m_gl.SetDepthWrite(m_zWrite != 0);
  const GLenum source = BlendFactor(m_srcBlend), destination = BlendFactor(m_destBlend);
  // Colour and alpha use the same factors. With source and inverse source alpha, an alpha of 0.25
  // keeps three quarters of what the target held.
  m_gl.SetBlend(m_blendEnable != 0, source, destination, source, destination);

  // Attribute pointers are stored in the bound vertex array, so it has to be bound before
  // m_vertexInput changes them.
  m_gl.BindVertexArray(m_vertexArray);
  m_vertexInput.Apply(layout, buffer, offset, stride);
}

HRESULT IDirect3DDevice9::Draw(D3DPRIMITIVETYPE type, unsigned primitiveCount, unsigned buffer,
                               unsigned offset, unsigned stride, unsigned startVertex) {
  GLenum mode;
  unsigned vertices;
  // A bad type, a layout without positions or a zero stride is refused before any GL state
  // changes.
  if (!PrimitiveVertices(type, primitiveCount, &mode, &vertices) || !m_layout.attributes[0].used ||
      stride == 0) {
    return D3DERR_INVALIDCALL;
  }
  ApplyState(m_layout, buffer, offset, stride);
  // The stream offset counts bytes and startVertex counts vertices: offset 48, stride 24 and
  // startVertex 2 begin reading at byte 96.
  glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, unsigned startVertex,
                                        unsigned primitiveCount) {
  if (!m_stream) return D3DERR_INVALIDCALL;
  return Draw(type, primitiveCount, m_stream->Name(), m_streamOffset, m_streamStride, startVertex);
}

HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, unsigned primitiveCount,
                                          const void* data, unsigned stride) {
  GLenum mode;
  unsigned vertices;
  if (!data || !PrimitiveVertices(type, primitiveCount, &mode, &vertices))
    return D3DERR_INVALIDCALL;
  glBindBuffer(GL_ARRAY_BUFFER, m_upBuffer);
  // Two listed triangles with a stride of 24 upload 6 * 24 = 144 bytes. The count is widened
  // before the multiplication so that it is not done in 32 bits on a 64-bit build. glBufferData
  // replaces the whole store, so draws already queued keep their old data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * stride, data, GL_STREAM_DRAW);
  // Drawing from user memory unbinds the stream, as in Direct3D.
  SafeRelease(m_stream);
  return Draw(type, primitiveCount, m_upBuffer, 0, stride, 0);
}

// Passes a layout of positions only and leaves m_layout and the stream untouched, so the next
// ordinary draw uses the format its caller set.
HRESULT IDirect3DDevice9::DrawIndexedPositions(unsigned vertexBuffer, unsigned stride,
                                               unsigned indexBuffer, unsigned firstIndex,
                                               unsigned indexCount) {
  GfxVertexLayout layout{};
  layout.attributes[0] = {true, 3, GL_FLOAT, false, 0};
  ApplyState(layout, vertexBuffer, 0, stride);
  // The index buffer binding belongs to the vertex array, so it must follow ApplyState, which
  // binds that array.
  m_vertexInput.SetIndexBuffer(indexBuffer);
  // Indices are 32-bit, so firstIndex 6 becomes byte offset 24, which OpenGL takes in the form of
  // a pointer.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * 4));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexShader(const DWORD* function,
                                             IDirect3DVertexShader9** shader) {
  *shader = nullptr;
  if (!function) return D3DERR_INVALIDCALL;
  // The function pointer really carries null-terminated GLSL text, not shader tokens. It is linked
  // with the same pixel stage as the fixed program.
  const GLuint program = GfxLinkProgram(reinterpret_cast<const char*>(function), kGfxPixelStage);
  if (!program) return D3DERR_INVALIDCALL;
  *shader = new IDirect3DVertexShader9(this, program);
  return D3D_OK;
}

// Null returns drawing to the fixed program. The constants are kept apart from the shader and
// survive the change.
HRESULT IDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9* shader) {
  if (shader) shader->AddRef();
  SafeRelease(m_shader);
  m_shader = shader;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9* shader) {
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShaderConstantF(unsigned start, const float* data,
                                                   unsigned count) {
  // Testing count against 96 - start cannot wrap around as start + count could. A start of 90
  // allows at most 6 registers of four floats.
  if (start > 96 || count > 96 - start) return D3DERR_INVALIDCALL;
  std::memcpy(&m_constants[start][0], data, count * 4 * sizeof(float));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateTexture(unsigned width, unsigned height, unsigned levels, DWORD,
                                        D3DFORMAT format, D3DPOOL, IDirect3DTexture9** texture,
                                        void*) {
  *texture = nullptr;
  // A level count of 0 or 1 is accepted, but no other format than D3DFMT_A8R8G8B8.
  if (width == 0 || height == 0 || levels > 1 || format != D3DFMT_A8R8G8B8)
    return D3DERR_INVALIDCALL;
  // New textures start transparent black.
  const std::vector<uint32_t> clear(static_cast<size_t>(width) * height, 0);
  *texture = new IDirect3DTexture9(this, width, height, clear.data());
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (index != 0) return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and must release it.
  m_target->AddRef();
  *surface = m_target;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  if (index != 0 || !surface) return D3DERR_INVALIDCALL;
  surface->AddRef();
  // The new surface was referenced first because it may be the current target, as it is when Init
  // calls this.
  m_target->Release();
  m_target = surface;
  // The framebuffer is bound now and not at the next draw, because Clear works on whatever is
  // bound. The viewport is reset to the whole of the new target.
  glBindFramebuffer(GL_FRAMEBUFFER, surface->Framebuffer());
  glViewport(0, 0, static_cast<GLsizei>(surface->Width()), static_cast<GLsizei>(surface->Height()));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetBackBuffer(unsigned swapChain, unsigned index, D3DBACKBUFFER_TYPE,
                                        IDirect3DSurface9** surface) {
  if (swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
  // The back buffer stays reachable here while a texture is the target; the caller must release
  // this reference too.
  m_backBuffer->AddRef();
  *surface = m_backBuffer;
  return D3D_OK;
}
