#pragma once

// Three-component single-precision vector: positions, directions (pitch, yaw, roll in radians)
// and movement targets. Exactly three adjacent floats, so it can be handed to code that expects
// float[3]. Matrices are plain float arrays stored row after row; a 4x4 matrix follows the
// row-vector convention (translation in elements 12, 13, 14).
class BkVector3 {
public:
  BkVector3() : x(0.0f), y(0.0f), z(0.0f) {}
  BkVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // A null pointer gives (0, 0, 0).
  explicit BkVector3(const float* v);

  void Set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  BkVector3& operator+=(const BkVector3& v);
  BkVector3& operator-=(const BkVector3& v);
  BkVector3& operator*=(float s);
  // Multiplies by the float reciprocal of s; division by 0 is not trapped.
  BkVector3& operator/=(float s);

  BkVector3 operator+() const { return *this; }
  BkVector3 operator-() const;
  BkVector3 operator+(const BkVector3& v) const;
  BkVector3 operator-(const BkVector3& v) const;
  BkVector3 operator*(float s) const;
  BkVector3 operator/(float s) const;

  // Exact comparison, no tolerance.
  bool operator==(const BkVector3& v) const;
  bool operator!=(const BkVector3& v) const { return !(*this == v); }

  BkVector3 CrossProduct(const BkVector3& v) const;
  float Dot(const BkVector3& v) const;
  float LengthSquared() const;
  float Length() const;
  // Scales to unit length when the squared length is above 1e-6; otherwise leaves the vector as is.
  BkVector3& Normalize();

  // The operations below write this vector component by component, x first. The sources of Cross
  // and the transforms must be other objects than this vector; Lerp may alias a or b.
  BkVector3& Cross(const BkVector3& a, const BkVector3& b);
  // a + (b - a) * t, t not clamped.
  BkVector3& Lerp(const BkVector3& a, const BkVector3& b, float t);
  // v as a point times the 4x4 matrix m (translation applied, no division by w).
  BkVector3& TransformCoord(const BkVector3& v, const float* m);
  // v as a direction times the 4x4 matrix m (no translation).
  BkVector3& TransformNormal(const BkVector3& v, const float* m);
  // v as a row vector times the 3x3 matrix m.
  BkVector3& Transform(const BkVector3& v, const float* m);
  // The 3x3 matrix m times v as a column vector.
  BkVector3& TransformTransposed(const BkVector3& v, const float* m);

  float x;
  float y;
  float z;
};

BkVector3 operator*(float s, const BkVector3& v);
