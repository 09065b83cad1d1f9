/*
 * Draws small scenes through a Direct3D 9 interface and checks the pixels read back, together with
 * the result codes and error texts of calls that must fail. The fixture opens a new device for
 * each test, so render states, bindings and depth left by one test do not reach the next. A test
 * typically clears with Frame, sets its state, draws a quad, mesh or text, and reads single
 * pixels. With identity transforms, clip x from -1 to 1 spans the 160 columns and clip y from 1 to
 * -1 the 120 rows, so x = -0.5 falls at column 40. Colours are written 0xAARRGGBB.
 */
#include "GpuTestSupport.h"
#include "LibraryCalls.h"
#include "LookoutTestSupport.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace {

// The field order is the byte layout the device reads: position at 0, colour at 12, texture
// coordinates at 16, 24 bytes in all. kFvf, the declaration in VertexBufferAndDeclaration and its
// buffer size of 96 (4 * 24) all depend on it and must change with it.
struct Vertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};

// Describes Vertex to the device; a flexible vertex format implies the order position, diffuse,
// texture coordinates, which is why the struct keeps that order.
const DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A quad in clip space (identity transforms) at depth z, wound clockwise on screen unless reversed.
void Quad(Vertex out[4], float left, float top, float right, float bottom, float z, D3DCOLOR color,
          bool reversed = false) {
  // As a fan these corners give the triangles 0-1-2 and 0-2-3, which share the edge from
  // bottom-left to top-right. The v coordinate is 0 at the top edge, so the first row of a texture
  // lands at the top of the quad.
  const Vertex cw[4] = {{left, bottom, z, color, 0, 1},
                        {left, top, z, color, 0, 0},
                        {right, top, z, color, 1, 0},
                        {right, bottom, z, color, 1, 1}};
  // Walking the same corners backwards (3, 2, 1, 0) flips the winding of both triangles without
  // moving the quad, so only culling can tell the two apart.
  for (int i = 0; i < 4; ++i) out[i] = cw[reversed ? 3 - i : i];
}

class GfxDeviceTest : public GpuTest {
protected:
  // A failed ASSERT here leaves only this helper, not the calling test, which goes on to its pixel
  // checks. The format is set on every call, so the quad does not depend on what an earlier draw
  // selected.
  void DrawQuad(float left, float top, float right, float bottom, float z, D3DCOLOR color,
                bool reversed = false) {
    Vertex v[4];
    Quad(v, left, top, right, bottom, z, color, reversed);
    ASSERT_EQ(m_device->SetFVF(kFvf), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
  }
  // Depth is cleared to 1.0, the far end of the range, so the first quad drawn at any smaller z
  // passes the depth test.
  void Frame(D3DCOLOR clear) {
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0),
              D3D_OK);
  }
};

// Walks the scene states in order: a second BeginScene, a Present inside the scene and a second
// EndScene are each refused. The refused calls must leave the open scene open, since the first
// EndScene after them still succeeds. The pixels are read after Present, so the back buffer has to
// keep its contents across it.
TEST_F(GfxDeviceTest, ClearPresentAndSceneNesting) {
  Frame(0xFFC7EDCC);
  EXPECT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
  EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(0, 0), 0xFFC7EDCC, 0));
  EXPECT_TRUE(ColourNear(Pixel(kWidth - 1, kHeight - 1), 0xFFC7EDCC, 0));
}

// The quads are drawn in a fixed order because each later one is judged against the depth left by
// the earlier ones. The left half is columns 0 to 79: the quad at 0.7 covers columns 0 to 39 and
// loses to the red at 0.5, while the green one covers columns 40 to 79 at an equal 0.5 and wins.
// Column 120 stays black until culling is turned off, which shows that winding alone had removed
// the reversed quad.
TEST_F(GfxDeviceTest, ClockwiseFacesAreDrawnAndDepthIsLessOrEqual) {
  Frame(0xFF000000);
  DrawQuad(-1, 1, 0, -1, 0.5f, 0xFFFF0000);       // left half, clockwise: drawn
  DrawQuad(0, 1, 1, -1, 0.5f, 0xFFFF0000, true);  // right half, counter-clockwise: culled
  DrawQuad(-1, 1, -0.5f, -1, 0.7f, 0xFF0000FF);   // behind the red: hidden
  DrawQuad(-0.5f, 1, 0, -1, 0.5f, 0xFF00FF00);    // same depth: passes
  EXPECT_TRUE(ColourNear(Pixel(10, 60), 0xFFFF0000, 0));
  EXPECT_TRUE(ColourNear(Pixel(60, 60), 0xFF00FF00, 0));
  EXPECT_TRUE(ColourNear(Pixel(120, 60), 0xFF000000, 0));
  ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  DrawQuad(0, 1, 1, -1, 0.5f, 0xFFFF0000, true);
  EXPECT_TRUE(ColourNear(Pixel(120, 60), 0xFFFF0000, 0));
}

// The 64 texels across are stretched over 160 columns, so column 20 reads texel 20 / 160 * 64 = 8.
// The zero tolerance on the first two colours leaves no room for blending between neighbouring
// texels.
TEST_F(GfxDeviceTest, TextureTimesDiffuseWithPointSamplingAndTopRowAtVZero) {
  IDirect3DTexture9* grid = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(m_device, ResourcePath("bk.bmp").c_str(), &grid), D3D_OK)
      << GfxGetLastError();
  ASSERT_EQ(grid->Width(), 64u);
  Frame(0xFF000000);
  m_device->SetTexture(0, grid);
  DrawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
  // Grid lines run along the tile's first rows and columns (top-left); texel (8, 8) is plain.
  EXPECT_TRUE(ColourNear(Pixel(0, 0), 0xFF4E5A3A, 0));
  EXPECT_TRUE(ColourNear(Pixel(20, 15), 0xFF8F9A6B, 0));
  // Drawn over the previous quad without clearing; it shows because equal depth passes. Half grey
  // scales each channel by 128 / 255: 0x8F (143) becomes about 72, which is 0x48, and the
  // tolerance of 2 absorbs rounding.
  DrawQuad(-1, 1, 1, -1, 0.5f, 0xFF808080);
  EXPECT_TRUE(ColourNear(Pixel(20, 15), 0xFF484D36, 2));
  m_device->SetTexture(0, nullptr);
  grid->Release();
  DrawQuad(-1, 1, 1, -1, 0.5f, 0xFF102030);  // without a texture the diffuse colour alone
  EXPECT_TRUE(ColourNear(Pixel(80, 60), 0xFF102030, 0));
  // After the release grid still holds the old address, so the null check below proves that a
  // failed load overwrites the output pointer.
  EXPECT_EQ(D3DXCreateTextureFromFileA(m_device, "no/such.bmp", &grid), E_FAIL);
  EXPECT_EQ(grid, nullptr);
  EXPECT_EQ(std::string(GfxGetLastError()), "no/such.bmp: No such file or directory");
}

// Runs a quad through an assembled vertex shader fed by constants, then checks what the assembler
// reports for an instruction it does not support.
TEST_F(GfxDeviceTest, VertexShaderFromAssemblyWithConstants) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXAssembleShaderFromFileA(ResourcePath("MeshObject.vs").c_str(), nullptr, nullptr, 0,
                                        &code, &errors),
            D3D_OK);
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(m_device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &vs),
            D3D_OK)
      << GfxGetLastError();
  code->Release();
  D3DXMATRIX shift, transposed;
  D3DXMatrixTranslation(&shift, 0.5f, 0, 0);  // moves the quad into the right half
  // The D3DX matrix is meant for row vectors and keeps its translation in the last row.
  // Transposed, each of the registers 0 to 3 holds one column, so the shift of 0.5 ends up in the
  // w component of register 0.
  D3DXMatrixTranspose(&transposed, &shift);
  const D3DXCOLOR colour(0xFFD38227u);
  m_device->SetVertexShaderConstantF(0, transposed, 4);
  m_device->SetVertexShaderConstantF(4, colour, 1);
  // Two registers starting at 95 would reach register 96, and the device must refuse the whole
  // range. The colour in register 4 is still expected afterwards.
  EXPECT_EQ(m_device->SetVertexShaderConstantF(95, colour, 2), D3DERR_INVALIDCALL);
  m_device->SetVertexShader(vs);
  Frame(0xFF000000);
  // The quad spans columns 40 to 120 before the shift and 80 to 160 after it. Column 140 is
  // therefore covered only if the matrix was applied, and its colour can only come from the
  // constant, since the vertices are white.
  DrawQuad(-0.5f, 1, 0.5f, -1, 0.5f, 0xFFFFFFFF);
  EXPECT_TRUE(ColourNear(Pixel(20, 60), 0xFF000000, 0));
  EXPECT_TRUE(ColourNear(Pixel(140, 60), 0xFFD38227, 1));
  m_device->SetVertexShader(nullptr);
  vs->Release();

  const std::string bad = TempPath("bad.vs");
  FILE* f = std::fopen(bad.c_str(), "w");
  // The unsupported instruction stands on the third line, and the message counts lines from 1. The
  // code pointer still holds the buffer released above, so its null check proves that the failure
  // resets it.
  std::fputs("vs_1_1\ndcl_position v0\nadd oPos, v0, c0\n", f);
  std::fclose(f);
  EXPECT_EQ(D3DXAssembleShaderFromFileA(bad.c_str(), nullptr, nullptr, 0, &code, &errors),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(code, nullptr);
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(errors->GetBufferPointer())),
            bad + ": line 3: unsupported instruction 'add'");
  errors->Release();
}

// Draws into a texture, then shows that texture on the back buffer. Only the top half is painted,
// so a vertical flip between rendering and sampling would swap the two final colours.
TEST_F(GfxDeviceTest, RenderTargetTextureStartsTransparentAndKeepsItsTopAtVZero) {
  IDirect3DTexture9* label = nullptr;
  ASSERT_EQ(m_device->CreateTexture(100, 48, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &label, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* previous = nullptr;
  ASSERT_EQ(label->GetSurfaceLevel(0, &surface), D3D_OK);
  // Read before anything is drawn: a new render target must already hold zero in all four
  // channels, because the blending further down relies on the untouched half having alpha 0.
  EXPECT_EQ(SurfacePixel(surface, 50, 24), 0u);
  // GetRenderTarget hands out a reference, which is released once the target has been put back.
  // The back buffer has to be the target again before the texture is sampled, or the quad would
  // draw into the texture it reads.
  m_device->GetRenderTarget(0, &previous);
  m_device->SetRenderTarget(0, surface);
  DrawQuad(-1, 1, 1, 0, 0.5f, 0xFFFF0000);  // top half only
  EXPECT_TRUE(ColourNear(SurfacePixel(surface, 50, 5), 0xFFFF0000, 0));
  EXPECT_EQ(SurfacePixel(surface, 50, 40), 0u);
  m_device->SetRenderTarget(0, previous);
  previous->Release();
  surface->Release();

  Frame(0xFF0000FF);
  m_device->SetTexture(0, label);
  // With these factors a texel of alpha 255 replaces the blue and one of alpha 0 leaves it. Row 10
  // reads texture row 10 / 120 * 48 = 4, which is painted; row 110 reads row 44, which is not.
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
  m_device->SetTexture(0, nullptr);
  label->Release();
  EXPECT_TRUE(ColourNear(Pixel(80, 10), 0xFFFF0000, 0));   // the drawn half, on top
  EXPECT_TRUE(ColourNear(Pixel(80, 110), 0xFF0000FF, 0));  // transparent: the clear colour shows
}

// Covers the path where vertices live in a buffer and are described by a declaration, in place of
// DrawQuad's memory pointer and format code.
TEST_F(GfxDeviceTest, VertexBufferAndDeclaration) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(
      m_device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb, nullptr),
      D3D_OK);
  Vertex quad[4];
  Quad(quad, -1, 1, 1, -1, 0.5f, 0xFF336699);
  void* data = nullptr;
  // An offset and size of 0 lock the whole buffer, which is exactly the 96 bytes of four vertices.
  // The later lock of 97 bytes runs one byte past the end and must be refused.
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, quad, sizeof quad);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Lock(0, 97, &data, 0), D3DERR_INVALIDCALL);
  // The offsets 0, 12 and 16 repeat the layout of Vertex by hand, and the stride passed to
  // SetStreamSource supplies the 24 bytes from one vertex to the next.
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  m_device->SetVertexDeclaration(declaration);
  m_device->SetStreamSource(0, vb, 0, sizeof(Vertex));
  Frame(0xFF000000);
  // Only the right half of a triangle fan of one primitive: the first three corners.
  ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(80, 60), 0xFF336699, 0));
  // The fill mode changes only how the same buffer is drawn. The frame is cleared again first, as
  // the solid quad would otherwise still fill the centre. The edge shared by the two triangles
  // passes close to the centre, so moving the probe pixel may hit a line.
  m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  Frame(0xFF000000);
  ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(80, 60), 0xFF000000, 0));  // the inside stays empty
  declaration->Release();
  vb->Release();
}

// Checks the size and face count of the loaded mesh, renders it with the entity shader from above,
// and ends with the error for a missing file.
TEST_F(GfxDeviceTest, MeshFromXFile) {
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXLoadMeshFromXA(ResourcePath("plane.x").c_str(), D3DXMESH_MANAGED, m_device, nullptr,
                               nullptr, nullptr, nullptr, &mesh),
            D3D_OK)
      << GfxGetLastError();
  D3DXVECTOR3 low, high;
  mesh->GetBounds(&low, &high);
  EXPECT_FLOAT_EQ(high.z, 25.0f);  // the nose points along +z
  EXPECT_FLOAT_EQ(low.z, -25.0f);
  EXPECT_FLOAT_EQ(high.x - low.x, 50.0f);
  EXPECT_EQ(mesh->GetNumFaces(), 28u);

  // Seen from above, in front: the solid mesh covers the middle of the frame.
  ID3DXBuffer* code = nullptr;
  ASSERT_EQ(D3DXAssembleShaderFromFileA(ResourcePath("MeshObject.vs").c_str(), nullptr, nullptr, 0,
                                        &code, nullptr),
            D3D_OK);
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(m_device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &vs),
            D3D_OK);
  code->Release();
  D3DXMATRIX view, projection, wvp, transposed;
  // A pitch of -90 degrees turns world +y towards the viewer and world +z up the screen, so the
  // nose points to the top of the frame.
  D3DXMatrixRotationYawPitchRoll(&view, 0, -1.5707964f, 0);  // the camera looks straight down...
  D3DXMATRIX lift;
  D3DXMatrixTranslation(&lift, 0, 0, 60);  // ...from 60 above
  // With row vectors the left matrix acts first: the world is rotated, then pushed 60 away, giving
  // a view depth of 60 - y. Swapping the factors would shift before rotating and lose the view
  // from above.
  view = view * lift;
  // The angle is 45 degrees, so at depth 60 the view reaches 60 * tan(22.5°), about 24.9, up and
  // down and about 33.1 sideways. The mesh is 50 wide, which leaves the corner pixel to the clear
  // colour.
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 160.0f / 120.0f, 1, 2000);
  wvp = view * projection;
  D3DXMatrixTranspose(&transposed, &wvp);
  m_device->SetVertexShaderConstantF(0, transposed, 4);
  m_device->SetVertexShaderConstantF(4, D3DXCOLOR(0xFFD38227u), 1);
  m_device->SetVertexShader(vs);
  Frame(0xFFC7EDCC);
  ASSERT_EQ(mesh->DrawSubset(0), D3D_OK);
  EXPECT_TRUE(ColourNear(Pixel(80, 60), 0xFFD38227, 1));
  EXPECT_TRUE(ColourNear(Pixel(2, 2), 0xFFC7EDCC, 0));
  m_device->SetVertexShader(nullptr);
  vs->Release();
  mesh->Release();

  EXPECT_EQ(D3DXLoadMeshFromXA("no/such.x", D3DXMESH_MANAGED, m_device, nullptr, nullptr, nullptr,
                               nullptr, &mesh),
            E_FAIL);
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(std::string(GfxGetLastError()), "no/such.x: No such file or directory");
}

// Bounds the measured size rather than fixing it, then draws a glyph and looks for its ink. The
// requested family must resolve to a Liberation font file, and the ranges suit that font at height
// 40.
TEST_F(GfxDeviceTest, FontMeasuresAndDrawsOnlyItsGlyphs) {
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFontA(m_device, 40, 0, 400, 1, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
            D3D_OK)
      << GfxGetLastError();
  EXPECT_NE(font->GetFontFile().find("Liberation"), std::string::npos) << font->GetFontFile();
  // Only left and top matter on input. DT_CALCRECT fills in right and bottom and returns the
  // height, so bottom must equal the top of 2 plus that height.
  RECT r{4, 2, 0, 0};
  const int h = font->DrawTextA(nullptr, "42", -1, &r, DT_CALCRECT, 0xFF000000);
  EXPECT_GE(h, 38);
  EXPECT_LE(h, 48);
  EXPECT_EQ(r.bottom, 2 + h);
  EXPECT_GT(r.right - r.left, 30);
  EXPECT_LT(r.right - r.left, 60);

  Frame(0xFFFFFFFF);
  RECT whole{0, 0, static_cast<long>(kWidth), static_cast<long>(kHeight)};
  font->DrawTextA(nullptr, "8", -1, &whole, DT_CENTER | DT_VCENTER, 0xFF000000);
  // The eight's waist is at the centre; the corners stay untouched.
  int dark = 0;
  // Twenty columns around the centre are scanned instead of one, so the test does not hang on the
  // exact position of the strokes. On black and white the lowest byte, blue, is enough to tell ink
  // from paper.
  for (unsigned x = 70; x < 90; ++x) {
    if ((Pixel(x, 60) & 0xFF) < 0x80) ++dark;
  }
  EXPECT_GT(dark, 0);
  EXPECT_TRUE(ColourNear(Pixel(5, 5), 0xFFFFFFFF, 0));
  // Uncovered texels write no depth: geometry drawn later still shows around the glyphs.
  DrawQuad(-1, 1, 1, -1, 0.5f, 0xFF00FF00);
  EXPECT_TRUE(ColourNear(Pixel(5, 5), 0xFF00FF00, 0));
  font->Release();
}

// Counts the FreeType loads and texture uploads caused by each step, so the steps depend on their
// order: each one builds on the glyphs its font already knows.
TEST_F(GfxDeviceTest, EachFontLoadsEachGlyphOnce) {
  ID3DXFont* fonts[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(
        D3DXCreateFontA(m_device, 20 + 10 * i, 0, 400, 1, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &fonts[i]),
        D3D_OK);
  }
  struct Step {
    int font;
    const char* text;
    long loads;  // glyphs that font has not drawn or measured before
  };
  const Step steps[] = {
      {0, "AoI 42", 6}, {0, "AoI 42", 0}, {0, "4242 Io", 0}, {0, "Entities", 6}, {1, "AoI", 3}};
  Frame(0xFFFFFFFF);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    const LibraryCalls before = LibraryCalls::Now();
    RECT rect{2, 2, 0, 0};
    // Measuring comes first and supplies the rectangle for drawing. Both calls lie inside one
    // count, so a glyph loaded once for each of them would show as double.
    fonts[step.font]->DrawTextA(nullptr, step.text, -1, &rect, DT_CALCRECT, 0);
    fonts[step.font]->DrawTextA(nullptr, step.text, -1, &rect, 0, 0xFF000000);
    const LibraryCalls calls = LibraryCalls::Now() - before;
    EXPECT_EQ(calls.GlyphLoads(), step.loads);
    if (step.loads == 0) {
      EXPECT_EQ(calls["glTexImage2D"] + calls["glTexSubImage2D"], 0);
    }
  }
  for (ID3DXFont* font : fonts) font->Release();
}

TEST_F(GfxDeviceTest, BackBufferToPng) {
  Frame(0xFFC7EDCC);
  IDirect3DSurface9* back = nullptr;
  m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  const std::string file = TempPath("frame.png");
  ASSERT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_PNG, back, nullptr, nullptr), D3D_OK);
  back->Release();
  // With libpng's simplified API the version must be set before the header is read, and the format
  // before the buffer is sized, because PNG_IMAGE_SIZE uses both the format and the header's
  // dimensions.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  EXPECT_EQ(image.width, kWidth);
  EXPECT_EQ(image.height, kHeight);
  // The clear colour 0xFFC7EDCC comes back as the bytes C7, ED, CC in RGBA order, so swapped red
  // and blue would be noticed.
  EXPECT_EQ(rgba[0], 0xC7);
  EXPECT_EQ(rgba[1], 0xED);
  EXPECT_EQ(rgba[2], 0xCC);
}

// The texture is still bound and still owned by the test when the device goes. The device's count
// must nevertheless drop to 0, so neither the binding nor the texture may hold a reference to the
// device.
TEST_F(GfxDeviceTest, ResourcesOutlivingTheDeviceLoseOnlyTheirMemory) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  m_device->SetTexture(0, texture);
  EXPECT_EQ(m_device->GetLiveResourceCount(), 1u);
  EXPECT_EQ(m_device->Release(), 0u);
  // Keeps TearDown from releasing the destroyed device a second time.
  m_device = nullptr;
  EXPECT_EQ(texture->GetDevice(), nullptr);
  IDirect3DSurface9* surface = nullptr;
  // The texture object stays usable for calls, but it has no surface to hand out once its device
  // is gone. Its own count then falls to 0 with the test's single reference.
  EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace
