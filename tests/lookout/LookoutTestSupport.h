#pragma once

#include "D3DXMath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// A file in the temporary folder that no other test process, of this run or of another one on
// the machine, writes at the same time.
inline std::string TempPath(const std::string& name) {
  return testing::TempDir() + "lookout." + std::to_string(getpid()) + "." + name;
}

inline void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z, float tol = 1e-4f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

inline void ExpectMatrix(const D3DXMATRIX& m, const D3DXMATRIX& want, float tol = 1e-4f) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m.m[r][c], want.m[r][c], tol) << "row " << r << " col " << c;
  }
}

inline D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}
