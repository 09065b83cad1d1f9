// Vector and matrix maths in the D3DX convention: row vectors multiplied from the left,
// left-handed world space (x right, y up, z forward), clip-space depth from 0 to 1.
#pragma once

struct D3DXVECTOR3 {
  float x, y, z;
  D3DXVECTOR3() : x(0), y(0), z(0) {}
  D3DXVECTOR3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  D3DXVECTOR3 operator+(const D3DXVECTOR3& o) const {
    return D3DXVECTOR3(x + o.x, y + o.y, z + o.z);
  }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& o) const {
    return D3DXVECTOR3(x - o.x, y - o.y, z - o.z);
  }
  D3DXVECTOR3 operator*(float s) const { return D3DXVECTOR3(x * s, y * s, z * s); }
  D3DXVECTOR3& operator+=(const D3DXVECTOR3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
};

// Packed 0xAARRGGBB colour.
typedef unsigned int D3DCOLOR;

struct D3DXCOLOR {
  float r, g, b, a;
  D3DXCOLOR() : r(0), g(0), b(0), a(0) {}
  explicit D3DXCOLOR(D3DCOLOR argb);
  D3DXCOLOR(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
  // (red, green, blue, alpha), as a vertex-shader constant takes it.
  operator const float*() const { return &r; }
};

struct D3DXMATRIX {
  float m[4][4];
  D3DXMATRIX() = default;
  // Row after row.
  D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
             float m31, float m32, float m33, float m34, float m41, float m42, float m43,
             float m44);
  operator const float*() const { return &m[0][0]; }
  D3DXMATRIX operator*(const D3DXMATRIX& o) const;
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Returns null when the matrix is singular; the determinant goes to *determinant when given.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn,
                                       float zf);

float D3DXVec3Length(const D3DXVECTOR3* v);
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// A zero vector normalises to zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// (x, y, z, 1) times the matrix, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
