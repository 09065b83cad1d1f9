// The client's viewpoint: an orthonormal frame (right, up, look) and an eye position in the
// left-handed world space, moved along its axes, turned, and orbited around a target.
#pragma once

#include "D3DXMath.h"

class BkVector3;

class Camera {
public:
  enum Type { GroundBound = 0, FreeFlight = 1 };

  Camera();
  explicit Camera(int type);
  ~Camera() {}

  void Walk(float units);
  void Strafe(float units);
  void Fly(float units);

  void Pitch(float angle);
  void Yaw(float angle);
  void Roll(float angle);

  // Turns around the target keeping the distance to it; pitch is applied before yaw.
  void Orbit(float yaw, float pitch, const D3DXVECTOR3* target);
  void Orbit(float yaw, float pitch, D3DXVECTOR3 target) { Orbit(yaw, pitch, &target); }
  void OrbitAhead(float yaw, float pitch, float distance);

  void SetType(int type) { m_type = type; }
  void SetPosition(const D3DXVECTOR3& v) { m_position = v; }
  void SetPosition(const BkVector3& v);
  void SetRight(const D3DXVECTOR3& v);
  void SetUp(const D3DXVECTOR3& v);
  void SetLook(const D3DXVECTOR3& v);

  // Re-orthonormalises the stored axes, then writes the view matrix.
  void GetViewMatrix(D3DXMATRIX* out);
  // Yaw, pitch and roll in degrees.
  void GetEulerAngles(D3DXVECTOR3* out) const;

  void GetPosition(D3DXVECTOR3* out) const { *out = m_position; }
  void GetRight(D3DXVECTOR3* out) const { *out = m_right; }
  void GetUp(D3DXVECTOR3* out) const { *out = m_up; }
  void GetLook(D3DXVECTOR3* out) const { *out = m_look; }
  bool IsFreeFlight() const { return m_type == FreeFlight; }

private:
  // Moves along the axis: fully for free flight, along its horizontal part when ground bound.
  void MoveAlong(const D3DXVECTOR3& axis, float units);

  int m_type;
  D3DXVECTOR3 m_right;
  D3DXVECTOR3 m_up;
  D3DXVECTOR3 m_look;
  D3DXVECTOR3 m_position;
};
