/*
 * Draws single lines of text as textured rectangles. D3DXCreateFontA opens the face and links the
 * shader program, then hands both to a new font. DrawTextA measures the line, lays it out as quads
 * from the glyph cache, brings the glyph texture up to date and draws two triangles per quad.
 * Layout has to come before the upload, and the upload before the texture coordinates, since these
 * depend on the texture's size. The quad and vertex lists are members, so their memory is reused
 * between calls.
 */
#include "D3DX9.h"
#include "GfxFace.h"
#include "GlHeaders.h"

#include <cstring>

namespace {

// Positions arrive already in clip space, so no matrix is applied. With z = -1 and w = 1 they lie
// on the near plane, in front of the scene. Locations 0 and 2 must match the attributes set up in
// the constructor.
const char* const kTextVertexStage = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
void main() {
    gl_Position = vec4(a_position, -1.0, 1.0);
    v_uv = a_uv;
}
)";

// The glyphs' coverage is their alpha; uncovered texels leave the target and its depth untouched.
const char* const kTextPixelStage = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_glyphs;
uniform vec4 u_color;
out vec4 o_color;
void main() {
    float a = texture(u_glyphs, v_uv).r * u_color.a;
    if (a <= 0.0) discard;
    o_color = vec4(u_color.rgb, a);
}
)";

}  // namespace

// The sign of the height is dropped, so -16 and 16 open the same size. The face is opened before
// any GL work, and *font stays null on every failure.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, int height, unsigned, unsigned weight, unsigned,
                        BOOL italic, DWORD, DWORD, DWORD, DWORD, const char* face,
                        ID3DXFont** font) {
  *font = nullptr;
  std::unique_ptr<GfxFace> opened(
      GfxFace::Open(face, height < 0 ? -height : height, weight, italic != 0));
  if (!opened) return D3DERR_INVALIDCALL;
  device->MakeCurrent();
  const unsigned program = GfxLinkProgram(kTextVertexStage, kTextPixelStage);
  if (!program) return D3DERR_INVALIDCALL;
  *font = new ID3DXFont(device, std::move(opened), program);
  return D3D_OK;
}

ID3DXFont::ID3DXFont(IDirect3DDevice9* device, std::unique_ptr<GfxFace> face, unsigned program)
    : IDirect3DResource9(device),
      m_glyphs(std::move(face)),
      m_program(program),
      m_color(program, "u_color") {
  // The glyph sampler uniform keeps its initial unit 0.
  glGenTextures(1, &m_texture);
  device->GlState().BindTexture(m_texture);
  // Quads are as many pixels wide and high as their source in texels, so nearest sampling copies
  // glyphs exactly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenBuffers(1, &m_buffer);
  glGenVertexArrays(1, &m_vertexArray);
  device->GlState().BindVertexArray(m_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
  glEnableVertexAttribArray(0);
  // A vertex is 16 bytes: two position floats, then two texture floats at byte 8. The vertex array
  // records the buffer bound at this moment, so m_buffer has to be bound first; DrawTextA can
  // later refill it without repeating the setup.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
}

ID3DXFont::~ID3DXFont() { ReleaseGpu(); }

void ID3DXFont::FreeGpu() {
  GfxGlState& gl = GetDevice()->GlState();
  gl.ForgetProgram(m_program);
  gl.ForgetTexture(m_texture);
  gl.ForgetVertexArray(m_vertexArray);
  glDeleteProgram(m_program);
  glDeleteTextures(1, &m_texture);
  glDeleteBuffers(1, &m_buffer);
  glDeleteVertexArrays(1, &m_vertexArray);
  m_program = m_texture = m_buffer = m_vertexArray = 0;
}

const std::string& ID3DXFont::GetFontFile() const { return m_glyphs.Face().File(); }

// Copies only what is new. The stored size starts at 0 by 0, so the first atlas with any size
// takes the full upload, which also gives the texture its storage.
void ID3DXFont::UploadGlyphs() {
  GfxGlyphAtlas& atlas = m_glyphs.Atlas();
  int top = 0, bottom = 0;
  const bool changed = atlas.TakeChangedRows(&top, &bottom);
  const bool resized = atlas.Width() != m_textureWidth || atlas.Height() != m_textureHeight;
  if (!changed && !resized) return;
  GetDevice()->GlState().BindTexture(m_texture);
  // Texels are single bytes, so rows are packed without padding; the usual alignment of 4 would
  // skew widths that are not multiples of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (resized) {
    m_textureWidth = atlas.Width();
    m_textureHeight = atlas.Height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, m_textureWidth, m_textureHeight, 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.Pixels());
  } else {
    // Sends whole rows from top up to but not including bottom. Rows 8 to 24 of a 256-wide atlas
    // are 16 rows, starting 2048 bytes into the pixels.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, m_textureWidth, bottom - top, GL_RED,
                    GL_UNSIGNED_BYTE, atlas.Pixels() + static_cast<size_t>(top) * m_textureWidth);
  }
}

int ID3DXFont::DrawTextA(ID3DXSprite* sprite, const char* text, int count, RECT* rect, DWORD format,
                         D3DCOLOR color) {
  if (sprite || !text || !rect) return 0;
  const std::string line(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  int width = 0, height = 0;
  m_glyphs.Measure(line, &width, &height);
  // Measuring returns before the device is needed, and moves only right and bottom of the
  // rectangle.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  IDirect3DDevice9* device = GetDevice();
  if (!device || width == 0) return height;
  long x = rect->left, y = rect->top;
  // In a rectangle from 10 to 110, text 40 wide starts at 10 + 30 = 40. Text wider than the
  // rectangle gets a negative shift and sticks out on both sides.
  if (format & DT_CENTER) x += ((rect->right - rect->left) - width) / 2;
  if (format & DT_VCENTER) y += ((rect->bottom - rect->top) - height) / 2;
  // Must run before UploadGlyphs, so that glyphs entering the atlas here are in the texture when
  // the quads are drawn.
  m_glyphs.Layout(line, width, height, &m_quads);
  if (m_quads.empty()) return height;

  device->MakeCurrent();
  UploadGlyphs();
  // Pixel rectangles to clip space, upside down on texture targets like every other draw; two
  // triangles each, with texture coordinates in the glyph texture.
  const IDirect3DSurface9* target = device->CurrentTarget();
  const float tw = static_cast<float>(target->Width()), th = static_cast<float>(target->Height());
  const float flip = target->IsTextureTarget() ? -1.0f : 1.0f;
  const float aw = static_cast<float>(m_textureWidth), ah = static_cast<float>(m_textureHeight);
  m_vertices.clear();
  const auto f = [](long v) { return static_cast<float>(v); };
  for (const GfxTextQuad& q : m_quads) {
    // On a target 800 wide, pixel 200 becomes 2 * 200 / 800 - 1 = -0.5. Vertically, pixel 150 of
    // 600 becomes 0.5 in the window and -0.5 on a texture.
    const float x0 = 2.0f * f(x + q.x) / tw - 1.0f, x1 = 2.0f * f(x + q.x + q.width) / tw - 1.0f;
    const float y0 = (1.0f - 2.0f * f(y + q.y) / th) * flip,
                y1 = (1.0f - 2.0f * f(y + q.y + q.height) / th) * flip;
    const float u0 = f(q.source.x) / aw, u1 = f(q.source.x + q.width) / aw;
    const float v0 = f(q.source.y) / ah, v1 = f(q.source.y + q.height) / ah;
    m_vertices.insert(m_vertices.end(), {x0, y0, u0, v0, x1, y0, u1, v0, x1, y1, u1, v1,
                                         x0, y0, u0, v0, x1, y1, u1, v1, x0, y1, u0, v1});
  }
  glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(float)),
               m_vertices.data(), GL_STREAM_DRAW);

  GfxGlState& gl = device->GlState();
  gl.UseProgram(m_program);
  m_color.SetVec4(D3DXCOLOR(color));
  gl.BindSampler(0);
  gl.BindTexture(m_texture);
  gl.SetPolygonMode(GL_FILL);
  // The flip for texture targets reverses the winding of the triangles, so culling would drop the
  // text on one kind of target.
  gl.SetCulling(false, 0);
  gl.SetDepthTest(true);
  gl.SetDepthWrite(true);
  // Alpha uses its own factors so that an opaque target stays opaque: coverage 0.5 over alpha 1
  // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  gl.SetBlend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.BindVertexArray(m_vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_quads.size() * 6));
  return height;
}
