// A device on an EGL surfaceless context for tests that draw and read pixels back. Without such a
// context on the machine the test is skipped, saying why.
#pragma once

#include "D3DX9.h"

#include <gtest/gtest.h>

#include <string>

class GpuTest : public ::testing::Test {
protected:
  static constexpr unsigned kWidth = 160;
  static constexpr unsigned kHeight = 120;

  void SetUp() override;
  void TearDown() override;

  // The back buffer's pixel as 0xAARRGGBB, (0, 0) top-left.
  uint32_t Pixel(unsigned x, unsigned y);
  uint32_t SurfacePixel(IDirect3DSurface9* surface, unsigned x, unsigned y);
  static std::string ResourcePath(const char* name) {
    return std::string(LOOKOUT_RES_DIR) + "/" + name;
  }

  // The back buffer's size; a fixture may choose another one before SetUp.
  unsigned m_width = kWidth;
  unsigned m_height = kHeight;
  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
};

// Channels within a small tolerance of each other.
::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance = 2);
