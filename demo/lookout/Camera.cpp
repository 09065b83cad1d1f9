/*
 * Holds a viewpoint as three axes and an eye position and turns it into a view matrix or Euler
 * angles. Turns are applied step by step to the stored axes, so rounding errors gather in them
 * until GetViewMatrix or one of the axis setters rebuilds the frame from cross products. Orbiting
 * is composed of the plain moves: jump to the target, turn, then walk backwards along the new look
 * axis.
 */
#include "Camera.h"

#include "BkVector3.h"

#include <cmath>

namespace {

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &a, &b);
  return c;
}

void Transform(D3DXVECTOR3* v, const D3DXMATRIX& m) {
  const D3DXVECTOR3 in = *v;
  D3DXVec3TransformCoord(v, &in, &m);
}

}  // namespace

Camera::Camera() : Camera(FreeFlight) {}

Camera::Camera(int type)
    : m_type(type), m_right(1, 0, 0), m_up(0, 1, 0), m_look(0, 0, 1), m_position(0, 0, 0) {}

// When ground bound, a tilted axis covers less ground: (0, 0.6, 0.8) moved by 10 changes z by 8
// and leaves y alone. A type other than the two tested moves nothing.
void Camera::MoveAlong(const D3DXVECTOR3& axis, float units) {
  if (m_type == FreeFlight) {
    m_position += axis * units;
  } else if (m_type == GroundBound) {
    // The horizontal part is deliberately not renormalised.
    m_position += D3DXVECTOR3(axis.x, 0.0f, axis.z) * units;
  }
}

void Camera::Walk(float units) { MoveAlong(m_look, units); }

void Camera::Strafe(float units) { MoveAlong(m_right, units); }

void Camera::Fly(float units) {
  if (m_type == FreeFlight) {
    m_position += m_up * units;
  } else if (m_type == GroundBound) {
    m_position.y += units;
  }
}

void Camera::Pitch(float angle) {
  D3DXMATRIX m;
  D3DXMatrixRotationAxis(&m, &m_right, angle);
  Transform(&m_up, m);
  Transform(&m_look, m);
}

// The turn is about the world's y axis and leaves m_up untouched. On a pitched camera the axes are
// therefore not perpendicular until GetViewMatrix derives up again from look and right.
void Camera::Yaw(float angle) {
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, angle);
  Transform(&m_right, m);
  Transform(&m_look, m);
}

void Camera::Roll(float angle) {
  if (m_type != FreeFlight) return;
  D3DXMATRIX m;
  D3DXMatrixRotationAxis(&m, &m_look, angle);
  Transform(&m_right, m);
  Transform(&m_up, m);
}

// In free flight the target ends up straight ahead, whatever the camera looked at before: target
// (0, 20, 0), distance 100 and a turned look of (0, 0, 1) put the eye at (0, 20, -100).
void Camera::Orbit(float yaw, float pitch, const D3DXVECTOR3* target) {
  const D3DXVECTOR3 offset = m_position - *target;
  const float distance = D3DXVec3Length(&offset);
  m_position = *target;
  Pitch(pitch);
  Yaw(yaw);
  Walk(-distance);
}

// The pivot is the point 5 units ahead of the eye. In free flight a distance of 5 without any turn
// leaves the eye where it was.
void Camera::OrbitAhead(float yaw, float pitch, float distance) {
  m_position += m_look * 5.0f;
  Pitch(pitch);
  Yaw(yaw);
  Walk(-distance);
}

void Camera::SetPosition(const BkVector3& v) { m_position = D3DXVECTOR3(v.x, v.y, v.z); }

void Camera::SetRight(const D3DXVECTOR3& v) {
  m_right = Normalized(v);
  m_look = Normalized(Cross(m_right, m_up));
  m_up = Normalized(Cross(m_look, m_right));
}

void Camera::SetUp(const D3DXVECTOR3& v) {
  m_up = Normalized(v);
  m_look = Normalized(Cross(m_right, m_up));
  m_right = Normalized(Cross(m_up, m_look));
}

void Camera::SetLook(const D3DXVECTOR3& v) {
  m_look = Normalized(v);
  m_up = Normalized(Cross(m_look, m_right));
  m_right = Normalized(Cross(m_up, m_look));
}

// Look keeps its direction and the other two axes give way to it. Up must be computed before
// right, because right is built from the new up.
void Camera::GetViewMatrix(D3DXMATRIX* out) {
  m_look = Normalized(m_look);
  m_up = Normalized(Cross(m_look, m_right));
  m_right = Normalized(Cross(m_up, m_look));
  *out = D3DXMATRIX(m_right.x, m_up.x, m_look.x, 0.0f, m_right.y, m_up.y, m_look.y, 0.0f, m_right.z,
                    m_up.z, m_look.z, 0.0f, -D3DXVec3Dot(&m_right, &m_position),
                    -D3DXVec3Dot(&m_up, &m_position), -D3DXVec3Dot(&m_look, &m_position), 1.0f);
}

void Camera::GetEulerAngles(D3DXVECTOR3* out) const {
  // Looking down gives a positive pitch: a look.y of -0.5 yields 30 degrees. Rounding can push the
  // value past 1, where asin returns NaN, so the ends are handled separately.
  const float s = -m_look.y;
  float pitch;
  if (s <= -1.0f) {
    pitch = -1.570796f;
  } else if (s >= 1.0f) {
    pitch = 1.570796f;
  } else {
    pitch = std::asin(s);
  }
  float yaw, roll;
  // Looking almost straight down, look.x and look.z are close to zero and yaw can't be told from
  // roll. Roll is then set to 0 and the whole turn is read from the right axis as yaw.
  if (s > 0.9999f) {
    roll = 0.0f;
    yaw = std::atan2(-m_right.z, m_right.x);
  } else {
    yaw = std::atan2(m_look.x, m_look.z);
    roll = std::atan2(m_right.y, m_up.y);
  }
  *out = D3DXVECTOR3(yaw * 57.29578f, pitch * 57.29578f, roll * 57.29578f);
}
