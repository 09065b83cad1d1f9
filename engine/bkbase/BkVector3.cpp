/*
 * Does component-wise arithmetic, products, interpolation and matrix transforms on three floats.
 * The binary operators return new vectors, while the compound ones, Normalize and the methods
 * after it write into this vector and return it for chaining. The order of the operations decides
 * the exact result bits, so an algebraically equal rewrite may change them.
 */
#include "BkVector3.h"

#include <cmath>

// This file is compiled without floating-point contraction: every product and sum is rounded to
// float on its own, so the client and the server compute the same bits.

namespace {

// The float nearest to 1e-6 (bit pattern 0x358637BD).
constexpr float kNormalizeThreshold = 1e-6f;

}  // namespace

BkVector3::BkVector3(const float* v) : x(0.0f), y(0.0f), z(0.0f) {
  if (v) {
    x = v[0];
    y = v[1];
    z = v[2];
  }
}

BkVector3& BkVector3::operator+=(const BkVector3& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

BkVector3& BkVector3::operator-=(const BkVector3& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

BkVector3& BkVector3::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

BkVector3& BkVector3::operator/=(float s) {
  // One rounded reciprocal serves all three components, so a result may differ in its last bits
  // from dividing each one; operator/ takes the same steps and agrees with this.
  const float r = 1.0f / s;
  return *this *= r;
}

BkVector3 BkVector3::operator-() const { return BkVector3(-x, -y, -z); }

BkVector3 BkVector3::operator+(const BkVector3& v) const {
  return BkVector3(x + v.x, y + v.y, z + v.z);
}

BkVector3 BkVector3::operator-(const BkVector3& v) const {
  return BkVector3(x - v.x, y - v.y, z - v.z);
}

BkVector3 BkVector3::operator*(float s) const { return BkVector3(x * s, y * s, z * s); }

BkVector3 BkVector3::operator/(float s) const {
  const float r = 1.0f / s;
  return *this * r;
}

BkVector3 operator*(float s, const BkVector3& v) { return BkVector3(s * v.x, s * v.y, s * v.z); }

// -0.0f equals 0.0f here, and a vector holding a NaN is unequal even to itself.
bool BkVector3::operator==(const BkVector3& v) const { return x == v.x && y == v.y && z == v.z; }

// Builds a new vector, so v may be this vector, unlike the sources of Cross.
BkVector3 BkVector3::CrossProduct(const BkVector3& v) const {
  return BkVector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

float BkVector3::Dot(const BkVector3& v) const { return x * v.x + y * v.y + z * v.z; }

float BkVector3::LengthSquared() const { return x * x + y * y + z * z; }

float BkVector3::Length() const { return std::sqrt(LengthSquared()); }

BkVector3& BkVector3::Normalize() {
  const float q = LengthSquared();
  // The test is on the squared length, so the limit is a length of about 0.001; a NaN fails it
  // too. For (3, 0, 4), q is 25, r is 0.2 and the result is about (0.6, 0, 0.8).
  if (q > kNormalizeThreshold) {
    const float r = 1.0f / std::sqrt(q);
    *this *= r;
  }
  return *this;
}

BkVector3& BkVector3::Cross(const BkVector3& a, const BkVector3& b) {
  // x is overwritten before the lines below read a.x and b.x, hence the ban on passing this vector
  // as a source.
  x = a.y * b.z - a.z * b.y;
  y = a.z * b.x - a.x * b.z;
  z = a.x * b.y - a.y * b.x;
  return *this;
}

BkVector3& BkVector3::Lerp(const BkVector3& a, const BkVector3& b, float t) {
  // Each component reads only its own counterparts, which is why a or b may be this vector. From 2
  // to 6 with t = 0.25 gives 2 + 4 * 0.25 = 3.
  x = a.x + (b.x - a.x) * t;
  y = a.y + (b.y - a.y) * t;
  z = a.z + (b.z - a.z) * t;
  return *this;
}

BkVector3& BkVector3::TransformCoord(const BkVector3& v, const float* m) {
  // A null matrix leaves this vector as it was; v is not copied into it.
  if (!m) return *this;
  // Elements 3, 7, 11 and 15 are not read, so a projection in m has no effect on w here.
  x = v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12];
  y = v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13];
  z = v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14];
  return *this;
}

BkVector3& BkVector3::TransformNormal(const BkVector3& v, const float* m) {
  if (!m) return *this;
  x = v.x * m[0] + v.y * m[4] + v.z * m[8];
  y = v.x * m[1] + v.y * m[5] + v.z * m[9];
  z = v.x * m[2] + v.y * m[6] + v.z * m[10];
  return *this;
}

BkVector3& BkVector3::Transform(const BkVector3& v, const float* m) {
  if (!m) return *this;
  x = v.x * m[0] + v.y * m[3] + v.z * m[6];
  y = v.x * m[1] + v.y * m[4] + v.z * m[7];
  z = v.x * m[2] + v.y * m[5] + v.z * m[8];
  return *this;
}

BkVector3& BkVector3::TransformTransposed(const BkVector3& v, const float* m) {
  if (!m) return *this;
  // Walks the rows of m where Transform walks its columns; for a pure rotation matrix each undoes
  // the other, up to rounding.
  x = v.x * m[0] + v.y * m[1] + v.z * m[2];
  y = v.x * m[3] + v.y * m[4] + v.z * m[5];
  z = v.x * m[6] + v.y * m[7] + v.z * m[8];
  return *this;
}
