/*
 * Matrix, vector and colour arithmetic for row vectors: a point is multiplied from the left,
 * translation sits in the fourth row, and in a product the left matrix acts first. The builders
 * for rotation and projection follow the left-handed convention. Functions with an out parameter
 * also return it, so calls can be nested, and they finish reading their inputs before writing, so
 * out may be one of the inputs.
 */
#include "D3DXMath.h"

#include <cmath>
#include <utility>

namespace {

float Channel(D3DCOLOR argb, int shift) {
  return static_cast<float>((argb >> shift) & 0xFF) / 255.0f;
}

}  // namespace

// The packed order is alpha, red, green, blue from the top byte down: 0x80FF0000 gives r = 1, g =
// b = 0 and a = 128 / 255, about 0.5.
D3DXCOLOR::D3DXCOLOR(D3DCOLOR argb)
    : r(Channel(argb, 16)), g(Channel(argb, 8)), b(Channel(argb, 0)), a(Channel(argb, 24)) {}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& o) const {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, this, &o);
  return r;
}

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                       float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                       float m43, float m44)
    : m{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}} {}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// The sum is built in a local matrix because out may be a or b. Order matters: scaling by 2 times
// a translation by 3 takes x = 1 to 5, while the reverse product takes it to 8.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
    }
  }
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  }
  *out = r;
  return out;
}

// The left half of a starts as the matrix and the right half as the identity. Row operations that
// turn the left half into the identity turn the right half into the inverse. The determinant
// pointer may be null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double a[4][8];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m->m[i][j];
      a[i][j + 4] = (i == j) ? 1.0 : 0.0;
    }
  }
  double det = 1.0;
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 4; ++row) {
      // Dividing by the largest entry available in the column keeps rounding errors small.
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    }
    // The largest candidate is zero, so the matrix has no inverse. The result is null and out
    // keeps its old contents. The test is exact, so a nearly singular matrix still goes through.
    if (a[pivot][col] == 0.0) {
      if (determinant) *determinant = 0.0f;
      return nullptr;
    }
    if (pivot != col) {
      for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
      // Exchanging two rows changes the sign of the determinant.
      det = -det;
    }
    const double p = a[col][col];
    // The determinant is the product of the pivots, taken before each row is scaled: a diagonal of
    // 2, 4, 1, 1 gives 8.
    det *= p;
    for (int j = 0; j < 8; ++j) a[col][j] /= p;
    for (int row = 0; row < 4; ++row) {
      if (row == col) continue;
      // Copied first, because the loop overwrites a[row][col] with zero while later columns still
      // need the factor. The pivot row already has 1 in this column, so the entry itself is the
      // right multiple.
      const double f = a[row][col];
      for (int j = 0; j < 8; ++j) a[row][j] -= f * a[col][j];
    }
  }
  if (determinant) *determinant = static_cast<float>(det);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<float>(a[i][j + 4]);
  }
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return out;
}

// A positive quarter turn takes +z to +x and +x to -z.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  // The formula below holds only for a unit axis, so the caller may pass one of another length.
  D3DXVec3Normalize(&n, axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  // Rotation of row vectors: clockwise about the axis when looking along it towards the origin,
  // which is the left-handed sense (RotationY of the same angle for the axis (0, 1, 0)).
  *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                    t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                    t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0, 0, 0, 0,
                    1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  const D3DXVECTOR3 xAxis(1, 0, 0), zAxis(0, 0, 1);
  D3DXMATRIX rz, rx, ry;
  D3DXMatrixRotationAxis(&rz, &zAxis, roll);
  D3DXMatrixRotationAxis(&rx, &xAxis, pitch);
  D3DXMatrixRotationY(&ry, yaw);
  *out = rz * rx * ry;
  return out;
}

// fovY is the full vertical angle in radians. The fourth column copies z into w, so the later
// division by w shrinks distant things. Depth runs from 0 at zn to 1 at zf: with 1 and 101, q is
// 1.01, z = 1 gives 0, and z = 101 gives (102.01 - 1.01) / 101 = 1. The planes must differ and
// aspect must not be 0.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn,
                                       float zf) {
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  const float q = zf / (zf - zn);
  *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return out;
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
  return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

// Swapping a and b reverses the result; x cross y gives +z.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out =
      D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  // A vector without length has no direction, so it yields a default vector instead of a division
  // by zero.
  const float len = D3DXVec3Length(v);
  *out = (len > 0.0f) ? (*v) * (1.0f / len) : D3DXVECTOR3();
  return out;
}

// Treats v as a point with w = 1, so translation applies, and divides by the resulting w, which
// projections need. If w comes out as 0, the factor is 0 and finite input lands on the origin
// instead of at infinity.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  const float w = x * m->m[0][3] + y * m->m[1][3] + z * m->m[2][3] + m->m[3][3];
  const float inv = (w != 0.0f) ? 1.0f / w : 0.0f;
  *out = D3DXVECTOR3((x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0] + m->m[3][0]) * inv,
                     (x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1] + m->m[3][1]) * inv,
                     (x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2] + m->m[3][2]) * inv);
  return out;
}
