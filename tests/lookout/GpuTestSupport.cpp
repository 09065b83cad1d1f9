/*
 * Opens an off-screen context, builds a device with a depth buffer on it, and reads single pixels
 * back for the drawing tests. Without a context SetUp skips the test, yet TearDown still runs, so
 * both interface pointers may be null there. Pixel fetches the back buffer and leaves the reading
 * to SurfacePixel.
 */
#include "GpuTestSupport.h"

#include "GfxContext.h"

#include <cstdlib>

void GpuTest::SetUp() {
  IGfxContext* context =
      CreateEglOffscreenContext(static_cast<int>(m_width), static_cast<int>(m_height));
  if (!context)
    GTEST_SKIP() << "no EGL surfaceless OpenGL 3.3 context on this machine: " << GfxGetLastError();
  m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = m_width;
  params.BackBufferHeight = m_height;
  params.BackBufferFormat = D3DFMT_A8R8G8B8;
  params.Windowed = 1;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, context, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &params, &m_device),
            D3D_OK)
      << GfxGetLastError();
}

void GpuTest::TearDown() {
  SafeRelease(m_device);
  SafeRelease(m_d3d);
}

uint32_t GpuTest::SurfacePixel(IDirect3DSurface9* surface, unsigned x, unsigned y) {
  D3DLOCKED_RECT locked;
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pitch is in bytes and a pixel takes 4, so a pitch of 640 puts pixel (20, 15) at index 15 * 160
  // + 20 = 2420. The value is copied out before unlocking, which ends the right to use pBits.
  const uint32_t value = static_cast<const uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x];
  surface->UnlockRect();
  return value;
}

uint32_t GpuTest::Pixel(unsigned x, unsigned y) {
  IDirect3DSurface9* back = nullptr;
  EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  const uint32_t value = SurfacePixel(back, x, y);
  // Gives back the reference that GetBackBuffer added.
  back->Release();
  return value;
}

::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance) {
  // Compares all four bytes, alpha included, each against the tolerance on its own.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > tolerance) {
      return ::testing::AssertionFailure()
             << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
  }
  return ::testing::AssertionSuccess();
}
