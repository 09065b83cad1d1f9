/*
 * Checks the three-float vector: memory layout, arithmetic, products, normalising and matrix
 * transforms. Comparisons are exact nearly throughout, because the tests pin how each operation
 * rounds and not just its approximate result. Methods that write their result into the vector also
 * return that vector, which is checked by address. Matrices are plain float arrays stored row by
 * row and applied to row vectors, so a translation sits in elements 12 to 14.
 */
#include "BkVector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// This cannot be used where NaN is expected, since NaN equals nothing, itself included; such
// components are checked with isnan.
void ExpectVector(const BkVector3& v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

const float kIdentityMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
const float kNine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// Vectors and arrays of them can be read as plain floats, which padding or a virtual method would
// break. Element 4 of the array is the y of the second vector, 5.
TEST(Vector, IsThreeAdjacentFloats) {
  static_assert(sizeof(BkVector3) == 3 * sizeof(float));
  static_assert(std::is_standard_layout_v<BkVector3>);
  static_assert(!std::is_polymorphic_v<BkVector3>);
  BkVector3 v(1, 2, 3);
  float* p = v;
  const float* cp = static_cast<const BkVector3&>(v);
  EXPECT_EQ(p, &v.x);
  EXPECT_EQ(cp, &v.x);
  EXPECT_EQ(p[2], 3.0f);
  BkVector3 array[2] = {BkVector3(1, 2, 3), BkVector3(4, 5, 6)};
  EXPECT_EQ(reinterpret_cast<float*>(array)[4], 5.0f);
}

TEST(Vector, Constructors) {
  ExpectVector(BkVector3(), 0, 0, 0);
  const float values[3] = {7, 8, 9};
  ExpectVector(BkVector3(values), 7, 8, 9);
  // The cast selects the pointer constructor; a null array gives zeros.
  ExpectVector(BkVector3(static_cast<const float*>(nullptr)), 0, 0, 0);
  BkVector3 v;
  v.Set(-1, 2.5f, 3);
  ExpectVector(v, -1, 2.5f, 3);
}

TEST(Vector, ArithmeticOperators) {
  const BkVector3 a(1, 2, 3), b(4, -5, 6);
  ExpectVector(a + b, 5, -3, 9);
  ExpectVector(a - b, -3, 7, -3);
  ExpectVector(-a, -1, -2, -3);
  ExpectVector(+a, 1, 2, 3);
  ExpectVector(a * 2, 2, 4, 6);
  ExpectVector(2 * a, 2, 4, 6);
  BkVector3 c = a;
  EXPECT_EQ(&(c += b), &c);
  ExpectVector(c, 5, -3, 9);
  EXPECT_EQ(&(c -= b), &c);
  ExpectVector(c, 1, 2, 3);
  EXPECT_EQ(&(c *= 3), &c);
  ExpectVector(c, 3, 6, 9);
  EXPECT_EQ(&(c /= 3), &c);
  const float third = 1.0f / 3.0f;
  // The expected values are products with the rounded third, because /= multiplies by the
  // reciprocal too.
  ExpectVector(c, 3 * third, 6 * third, 9 * third);
}

TEST(Vector, DivisionMultipliesByTheReciprocal) {
  const BkVector3 a(1, 2, 3);
  EXPECT_TRUE(a / 2 == a * 0.5f);
  // 10 / 3 and 10 * (1/3) differ in float; the reciprocal form is the one that holds.
  const float r = 1.0f / 3.0f;
  const BkVector3 ten(10, 10, 10);
  ExpectVector(ten / 3, 10 * r, 10 * r, 10 * r);
  // Guards the test itself: if both forms rounded alike, the check above would prove nothing.
  ASSERT_NE(10.0f * r, 10.0f / 3.0f);
  // The reciprocal of 0 is infinity, so 1 becomes infinity, while 0 times infinity is NaN.
  const BkVector3 inf = BkVector3(1, 0, 0) / 0;
  EXPECT_EQ(inf.x, std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(inf.y));
  EXPECT_TRUE(std::isnan(inf.z));
}

TEST(Vector, ExactComparison) {
  EXPECT_TRUE(BkVector3(1, 2, 3) == BkVector3(1, 2, 3));
  // 3.0000002f is the next float above 3, so equality allows no tolerance at all.
  EXPECT_FALSE(BkVector3(1, 2, 3) == BkVector3(1, 2, 3.0000002f));
  EXPECT_TRUE(BkVector3(1, 2, 3) != BkVector3(1, 2, 3.0000002f));
  EXPECT_FALSE(BkVector3(1, 2, 3) != BkVector3(1, 2, 3));
}

TEST(Vector, CrossDotAndLength) {
  ExpectVector(BkVector3(1, 0, 0).CrossProduct(BkVector3(0, 1, 0)), 0, 0, 1);
  const BkVector3 a(1, 2, 3), b(-4, 5, 0.5f);
  BkVector3 c;
  EXPECT_EQ(&c.Cross(a, b), &c);
  EXPECT_TRUE(c == a.CrossProduct(b));
  ExpectVector(c, 2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4);
  EXPECT_EQ(a.Dot(b), -4 + 10 + 1.5f);
  EXPECT_EQ(BkVector3(3, 0, 4).LengthSquared(), 25.0f);
  EXPECT_EQ(BkVector3(3, 0, 4).Length(), 5.0f);
}

TEST(Vector, ProductsAreRoundedSeparately) {
  // e * e = 1 + 2^-11 + 2^-24 rounds to f = 1 + 2^-11, so e * e - f is exactly 0 when every product
  // is rounded; a fused multiply-add would keep the 2^-24.
  const float e = 1.0f + std::ldexp(1.0f, -12);
  const float f = 1.0f + std::ldexp(1.0f, -11);
  const float m[16] = {e, 0, 0, 0, -f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // Every case below comes down to e * e - f. For Lerp, the way from -f to e - f is exactly e, so
  // the result is -f + e * e. For TransformCoord, x is e * e plus 1 * -f from the second row.
  BkVector3 lerp, coord;
  lerp.Lerp(BkVector3(-f, 0, 0), BkVector3(e - f, 0, 0), e);
  coord.TransformCoord(BkVector3(e, 1, 0), m);
  EXPECT_EQ(BkVector3(e, f, 0).Dot(BkVector3(e, -1, 0)), 0.0f);
  EXPECT_EQ(BkVector3(e, f, 0).CrossProduct(BkVector3(1, e, 0)).z, 0.0f);
  EXPECT_EQ(lerp.x, 0.0f);
  EXPECT_EQ(coord.x, 0.0f);
}

// A vector is scaled only if its squared length is above 1e-6. With 0.0009 that is 8.1e-7 and the
// vector stays; with 0.002 it is 4e-6 and x becomes 1.
TEST(Vector, NormalizeThreshold) {
  uint32_t bits;
  const float threshold = 1e-6f;
  std::memcpy(&bits, &threshold, sizeof bits);
  // The hexadecimal inputs below are placed around exactly this float; a threshold with other bits
  // would shift the edge away from them.
  ASSERT_EQ(bits, 0x358637BDu);
  struct Case {
    BkVector3 in;
    BkVector3 out;
  } cases[] = {
      {BkVector3(), BkVector3()},
      {BkVector3(0.0009f, 0, 0), BkVector3(0.0009f, 0, 0)},
      // squared length exactly the threshold: left as it is
      {BkVector3(0x1.0624dcp-10f, 0x1.6a09e6p-22f, 0),
       BkVector3(0x1.0624dcp-10f, 0x1.6a09e6p-22f, 0)},
      {BkVector3(0.002f, 0, 0), BkVector3(1, 0, 0)},
      {BkVector3(3, 0, 4), BkVector3(0.6f, 0, 0.8f)},
      {BkVector3(0, -2, 0), BkVector3(0, -1, 0)},
  };
  for (const Case& c : cases) {
    BkVector3 v = c.in;
    EXPECT_EQ(&v.Normalize(), &v);
    EXPECT_TRUE(v == c.out) << c.in.x << " " << c.in.y << " " << c.in.z << " -> " << v.x << " "
                            << v.y << " " << v.z;
  }
  BkVector3 above(0x1.0624dcp-10f, 0x1p-21f, 0);  // one step above the threshold
  ASSERT_GT(above.LengthSquared(), threshold);
  above.Normalize();
  EXPECT_NEAR(above.Length(), 1.0f, 1e-6f);
  BkVector3 nan(std::nanf(""), 0, 0);
  nan.Normalize();
  EXPECT_TRUE(std::isnan(nan.x));
  // Scaling by a NaN length would have turned y into NaN as well, so a 0 here shows that the
  // vector was left alone.
  EXPECT_EQ(nan.y, 0.0f);
}

TEST(Vector, LerpIsNotClampedAndMayAlias) {
  const BkVector3 a(1, 2, 3), b(5, 6, 7);
  BkVector3 v;
  EXPECT_EQ(&v.Lerp(a, b, 0), &v);
  ExpectVector(v, 1, 2, 3);
  // A factor of 2 goes past the end point, giving twice the distance.
  v.Lerp(BkVector3(), BkVector3(1, 2, 3), 2);
  ExpectVector(v, 2, 4, 6);
  BkVector3 self(0, 0, 0);
  // The target is also the start point, so no component may be read again after it has been
  // overwritten. A quarter of the way from 0 to 4 is 1.
  self.Lerp(self, BkVector3(4, 8, 12), 0.25f);
  ExpectVector(self, 1, 2, 3);
}

TEST(Vector, FourByFourTransformsUseRowVectors) {
  const BkVector3 p(1, 2, 3);
  BkVector3 v;
  EXPECT_EQ(&v.TransformCoord(p, kIdentityMoved), &v);
  ExpectVector(v, 11, 22, 33);
  float m[16];
  std::memcpy(m, kIdentityMoved, sizeof m);
  // With these elements a full product would give w = 1*5 + 2*5 + 3*5 + 2 = 32. The result stays
  // 11, 22, 33, so TransformCoord does not divide by w.
  m[3] = m[7] = m[11] = 5;
  m[15] = 2;
  v.TransformCoord(p, m);
  ExpectVector(v, 11, 22, 33);
  EXPECT_EQ(&v.TransformNormal(p, kIdentityMoved), &v);
  ExpectVector(v, 1, 2, 3);
  // A non-symmetric matrix: row r of m is what the r-th component of the input contributes.
  const float rows[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 100, 200, 300, 1};
  v.TransformCoord(BkVector3(0, 1, 0), rows);
  // The second row, 4, 5, 6, plus the translation 100, 200, 300.
  ExpectVector(v, 104, 205, 306);
  v.TransformNormal(BkVector3(1, 0, 1), rows);
  // The first and third rows added, 1 + 7, 2 + 8 and 3 + 9; normals take no translation.
  ExpectVector(v, 8, 10, 12);
}

TEST(Vector, ThreeByThreeTransforms) {
  BkVector3 v;
  EXPECT_EQ(&v.Transform(BkVector3(1, 0, 0), kNine), &v);
  ExpectVector(v, 1, 2, 3);
  EXPECT_EQ(&v.TransformTransposed(BkVector3(1, 0, 0), kNine), &v);
  // The same input now picks the first column, 1, 4, 7, where Transform picked the first row.
  ExpectVector(v, 1, 4, 7);
  v.Transform(BkVector3(1, 1, 2), kNine);
  ExpectVector(v, 1 + 4 + 14, 2 + 5 + 16, 3 + 6 + 18);
  v.TransformTransposed(BkVector3(1, 1, 2), kNine);
  ExpectVector(v, 1 + 2 + 6, 4 + 5 + 12, 7 + 8 + 18);
}

TEST(Vector, NullMatrixLeavesTheVector) {
  using Transform = BkVector3& (BkVector3::*)(const BkVector3&, const float*);
  for (Transform t : {&BkVector3::TransformCoord, &BkVector3::TransformNormal,
                      &BkVector3::Transform, &BkVector3::TransformTransposed}) {
    // The target differs from the input and from zero, so the check tells a vector left alone from
    // one that was cleared or given the input.
    BkVector3 v(4, 5, 6);
    EXPECT_EQ(&(v.*t)(BkVector3(1, 2, 3), nullptr), &v);
    ExpectVector(v, 4, 5, 6);
  }
}

}  // namespace
