/*
 * Compares the D3DX math functions with values worked out by hand. Matrices follow the row-vector
 * convention: a product applies its left factor first, and a translation sits in row 3. Vectors
 * are sent through Apply, so a fault in TransformCoord would show up in several tests at once.
 */
#include "LookoutTestSupport.h"

#include <cmath>

namespace {

const float kHalfPi = 1.5707964f;

// Treats v as a point with w = 1, so translation counts and the result is divided by w.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

TEST(D3DXMath, YawPitchRollTurnsLocalForward) {
  struct Case {
    float yaw, pitch, roll;
    D3DXVECTOR3 want;
  };
  const Case cases[] = {
      {kHalfPi, 0, 0, {1, 0, 0}},   // yaw a quarter turn: +z to +x
      {0, kHalfPi, 0, {0, -1, 0}},  // pitch a quarter turn: +z tips down
      {0, 0, kHalfPi, {0, 0, 1}},   // roll keeps the nose
  };
  for (const Case& c : cases) {
    D3DXMATRIX r;
    D3DXMatrixRotationYawPitchRoll(&r, c.yaw, c.pitch, c.roll);
    ExpectVec(Apply(r, D3DXVECTOR3(0, 0, 1)), c.want.x, c.want.y, c.want.z);
  }
  // Roll comes first: a rolled then yawed right axis stays in the vertical plane of the nose.
  D3DXMATRIX r;
  // Roll takes +x to +y, which the yaw about y leaves alone. Yaw first would have ended at -z.
  D3DXMatrixRotationYawPitchRoll(&r, kHalfPi, 0, kHalfPi);
  ExpectVec(Apply(r, D3DXVECTOR3(1, 0, 0)), 0, 1, 0);
}

TEST(D3DXMath, RotationAxisMatchesRotationYAndTurnsLeftHanded) {
  D3DXMATRIX axis, y;
  const D3DXVECTOR3 up(0, 2, 0);  // not unit length on purpose
  D3DXMatrixRotationAxis(&axis, &up, 0.3f);
  D3DXMatrixRotationY(&y, 0.3f);
  // Equality needs the axis to be normalised first, since its length is 2.
  ExpectMatrix(axis, y);
  const D3DXVECTOR3 right(1, 0, 0);
  D3DXMatrixRotationAxis(&axis, &right, kHalfPi);
  ExpectVec(Apply(axis, D3DXVECTOR3(0, 1, 0)), 0, 0, 1);
}

TEST(D3DXMath, WorldIsScaledThenRotatedThenMoved) {
  D3DXMATRIX s, r, t;
  D3DXMatrixScaling(&s, 0.2f, 0.2f, 0.2f);
  D3DXMatrixRotationYawPitchRoll(&r, kHalfPi, 0, 0);
  D3DXMatrixTranslation(&t, 10, 20, 30);
  const D3DXMATRIX world = s * r * t;
  // 50 * 0.2 = 10 along +z, turned to +x, then moved: (10 + 10, 20, 30).
  ExpectVec(Apply(world, D3DXVECTOR3(0, 0, 50)), 20, 20, 30);
  EXPECT_FLOAT_EQ(world.m[3][0], 10);
  EXPECT_FLOAT_EQ(world.m[3][2], 30);
}

TEST(D3DXMath, PerspectiveFovLHMapsNearAndFarToZeroAndOne) {
  D3DXMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, 0.7853982f, 1344.0f / 960.0f, 1.0f, 2000.0f);
  // 1 / tan(fov / 2) for 45 degrees; the x scale is that over the aspect, 1344 / 960 = 1.4.
  EXPECT_NEAR(p.m[1][1], 2.4142135f, 1e-5f);
  EXPECT_NEAR(p.m[0][0], 2.4142135f / 1.4f, 1e-5f);
  // This entry copies view-space z into w, which makes the later divide a perspective one.
  EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
  ExpectVec(Apply(p, D3DXVECTOR3(0, 0, 1)), 0, 0, 0);
  ExpectVec(Apply(p, D3DXVECTOR3(0, 0, 2000)), 0, 0, 1);
  // The top edge of the field of view lands on y = 1.
  ExpectVec(Apply(p, D3DXVECTOR3(0, std::tan(0.7853982f / 2) * 10, 10)), 0, 1, 0.9004502f);
}

TEST(D3DXMath, InverseUndoesAndReportsSingular) {
  D3DXMATRIX r, t, inv, back;
  D3DXMatrixRotationYawPitchRoll(&r, 0.4f, -0.7f, 0.2f);
  D3DXMatrixTranslation(&t, 3, -4, 5);
  const D3DXMATRIX m = r * t;
  float det = 0;
  ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
  EXPECT_NEAR(det, 1.0f, 1e-5f);
  D3DXMatrixMultiply(&back, &m, &inv);
  ExpectMatrix(back, Identity());
  // A rotation's inverse is its transpose.
  D3DXMATRIX rt;
  D3DXMatrixTranspose(&rt, &r);
  ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &r), nullptr);
  ExpectMatrix(inv, rt);

  D3DXMATRIX flat;
  // Zero scale on y flattens space, so the determinant is 0 and no inverse exists.
  D3DXMatrixScaling(&flat, 1, 0, 1);
  EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &flat), nullptr);
  EXPECT_EQ(det, 0.0f);
}

TEST(D3DXMath, VectorHelpers) {
  const D3DXVECTOR3 a(1, 0, 0), b(0, 1, 0), zero;
  D3DXVECTOR3 c;
  ExpectVec(*D3DXVec3Cross(&c, &a, &b), 0, 0, 1);
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), 0.0f);
  const D3DXVECTOR3 v(3, 0, 4);
  EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5.0f);
  ExpectVec(*D3DXVec3Normalize(&c, &v), 0.6f, 0, 0.8f);
  // Zero length must yield zero, not NaN from a division by it.
  ExpectVec(*D3DXVec3Normalize(&c, &zero), 0, 0, 0);
  // TransformCoord divides by w.
  D3DXMATRIX half;
  D3DXMatrixScaling(&half, 1, 1, 1);
  half.m[3][3] = 2;
  ExpectVec(Apply(half, D3DXVECTOR3(2, 4, 6)), 1, 2, 3);
}

TEST(D3DXMath, ColourFromPackedArgb) {
  const D3DXCOLOR c(0xFFD38227u);
  // The packed form is ARGB, while the float array runs red, green, blue, alpha.
  const float* f = c;
  EXPECT_FLOAT_EQ(f[0], 0xD3 / 255.0f);
  EXPECT_FLOAT_EQ(f[1], 0x82 / 255.0f);
  EXPECT_FLOAT_EQ(f[2], 0x27 / 255.0f);
  EXPECT_FLOAT_EQ(f[3], 1.0f);
}

}  // namespace
