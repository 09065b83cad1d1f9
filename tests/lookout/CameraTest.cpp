/*
 * Checks the camera's axes, position and view matrix against values worked out by hand. The tests
 * set a pose, apply turns, moves or orbits, and read the result back through small wrappers around
 * the getters. Many start from one shared pose, above and behind the origin and looking down at 45
 * degrees, where a unit step along the look changes y by -0.7071 and z by 0.7071.
 */
#include "BkVector3.h"
#include "Camera.h"
#include "LookoutTestSupport.h"

#include <cmath>

namespace {

// Takes a pointer to member so that the four wrappers below share one copy of the out-parameter
// handling.
D3DXVECTOR3 Get(const Camera& c, void (Camera::*getter)(D3DXVECTOR3*) const) {
  D3DXVECTOR3 v;
  (c.*getter)(&v);
  return v;
}

D3DXVECTOR3 Position(const Camera& c) { return Get(c, &Camera::GetPosition); }
D3DXVECTOR3 Look(const Camera& c) { return Get(c, &Camera::GetLook); }
D3DXVECTOR3 Up(const Camera& c) { return Get(c, &Camera::GetUp); }
D3DXVECTOR3 Right(const Camera& c) { return Get(c, &Camera::GetRight); }

Camera StartPose(int type = Camera::FreeFlight) {
  Camera c(type);
  c.SetPosition(BkVector3(0, 100, -100));
  c.SetLook(D3DXVECTOR3(0, -0.8f, 0.8f));
  return c;
}

TEST(Camera, DefaultViewIsIdentityAndStartPoseLooksDownAtFortyFive) {
  Camera c;
  EXPECT_TRUE(c.IsFreeFlight());
  D3DXMATRIX view;
  c.GetViewMatrix(&view);
  ExpectMatrix(view, Identity());

  Camera s = StartPose();
  // The look passed in has length 0.8 * sqrt(2) = 1.131, and 0.8 / 1.131 = 0.7071: SetLook
  // normalises it and rebuilds up at a right angle to it.
  ExpectVec(Look(s), 0, -0.7071068f, 0.7071068f);
  ExpectVec(Up(s), 0, 0.7071068f, 0.7071068f);
  ExpectVec(Right(s), 1, 0, 0);

  Camera lifted;
  lifted.SetPosition(D3DXVECTOR3(0, 100, -100));
  lifted.GetViewMatrix(&view);
  // With unturned axes the translation row is the negated eye position, so (0, 100, -100) becomes
  // (0, -100, 100).
  EXPECT_FLOAT_EQ(view.m[3][0], 0);
  EXPECT_FLOAT_EQ(view.m[3][1], -100);
  EXPECT_FLOAT_EQ(view.m[3][2], 100);
  EXPECT_FLOAT_EQ(view.m[3][3], 1);
}

TEST(Camera, ViewMatrixTakesTheEyeToTheOriginLookingAlongZ) {
  Camera c = StartPose();
  D3DXMATRIX view;
  c.GetViewMatrix(&view);
  D3DXVECTOR3 eye(0, 100, -100), ahead(0, 100 - 7.071068f, -100 + 7.071068f), out;
  ExpectVec(*D3DXVec3TransformCoord(&out, &eye, &view), 0, 0, 0);
  ExpectVec(*D3DXVec3TransformCoord(&out, &ahead, &view), 0, 0, 10);
}

TEST(Camera, MovesByType) {
  Camera flying = StartPose();
  flying.Walk(10);
  ExpectVec(Position(flying), 0, 100 - 7.071068f, -100 + 7.071068f);
  flying.Fly(10);
  // Up is (0, 0.7071, 0.7071) here, so flying wins back the height that walking lost and adds a
  // second 7.071 to z.
  ExpectVec(Position(flying), 0, 100, -100 + 2 * 7.071068f);
  flying.Strafe(-3);
  EXPECT_NEAR(Position(flying).x, -3, 1e-4f);

  Camera ground = StartPose(Camera::GroundBound);
  ground.Walk(10);
  ExpectVec(Position(ground), 0, 100, -100 + 7.071068f);  // slower, no height change
  ground.Fly(5);
  ExpectVec(Position(ground), 0, 105, -100 + 7.071068f);
  ground.Roll(1.0f);
  ExpectVec(Up(ground), 0, 0.7071068f, 0.7071068f);

  // Type 7 is neither of the two named types, and moves of such a camera are ignored.
  Camera unknown = StartPose(7);
  unknown.Walk(10);
  unknown.Strafe(10);
  unknown.Fly(10);
  ExpectVec(Position(unknown), 0, 100, -100);
}

TEST(Camera, TurnsFollowTheirAxes) {
  Camera c;
  c.Pitch(0.5f);
  ExpectVec(Look(c), 0, -std::sin(0.5f), std::cos(0.5f));
  const D3DXVECTOR3 upAfterPitch = Up(c);
  c.Yaw(1.5707964f);  // about world y, not the tilted up axis
  ExpectVec(Look(c), std::cos(0.5f), -std::sin(0.5f), 0);
  ExpectVec(Right(c), 0, 0, -1);
  // Yaw turns look and right; GetUp still returns what the pitch left.
  ExpectVec(Up(c), upAfterPitch.x, upAfterPitch.y, upAfterPitch.z);
  Camera r;
  r.Roll(1.5707964f);
  ExpectVec(Right(r), 0, 1, 0);
  ExpectVec(Up(r), -1, 0, 0);
}

TEST(Camera, OrbitKeepsDistanceAndEndsOnTheLookLine) {
  Camera c = StartPose();
  const D3DXVECTOR3 onLine(0, 0, 0);
  c.Orbit(0, 0, &onLine);
  ExpectVec(Position(c), 0, 100, -100);  // already looking at it

  const D3DXVECTOR3 aside(30, 0, 0);
  c.Orbit(0, 0, aside);
  const float d = std::sqrt(30.0f * 30 + 100 * 100 + 100 * 100);
  // The distance to the new target is sqrt(20900) = 144.57. The look stays as it was and the eye
  // is put that far behind the target along it: 144.57 * 0.7071 = 102.2 up and back.
  ExpectVec(Position(c), 30, d * 0.7071068f, -d * 0.7071068f, 1e-3f);

  Camera t = StartPose();
  t.Orbit(1.5707964f, 0, &onLine);  // a quarter turn to the left of the target
  ExpectVec(Position(t), -100, 100, 0, 1e-3f);
  ExpectVec(Look(t), 0.7071068f, -0.7071068f, 0);
}

TEST(Camera, SetAxesRebuildTheFrame) {
  Camera c;
  c.SetRight(D3DXVECTOR3(0, 0, -2));
  ExpectVec(Right(c), 0, 0, -1);
  // Look is rebuilt as right cross up: (0, 0, -1) x (0, 1, 0) = (1, 0, 0).
  ExpectVec(Look(c), 1, 0, 0);
  ExpectVec(Up(c), 0, 1, 0);
  Camera u;
  u.SetUp(D3DXVECTOR3(0, 1, -1));
  ExpectVec(Look(u), 0, 0.7071068f, 0.7071068f);
  ExpectVec(Right(u), 1, 0, 0);
}

TEST(Camera, EulerAngles) {
  Camera down;
  down.SetLook(D3DXVECTOR3(0, -1, 0));  // right stays (1, 0, 0)
  D3DXVECTOR3 e;
  down.GetEulerAngles(&e);
  ExpectVec(e, 0, 1.570796f * 57.29578f, 0);
  // Looking straight down has to stay just short of 90 degrees; 1.570796 * 57.29578 is about
  // 89.99998.
  EXPECT_LT(e.y, 90.0f);

  Camera turned;
  turned.Yaw(0.5f);
  turned.GetEulerAngles(&e);
  ExpectVec(e, 0.5f * 57.29578f, 0, 0, 1e-3f);
}

TEST(Camera, OrbitAheadTurnsAroundThePointFiveAhead) {
  Camera c;
  c.OrbitAhead(1.5707964f, 0, 5);
  // The pivot is (0, 0, 5). After a quarter turn the look is +x, so the eye sits 5 behind the
  // pivot at (-5, 0, 5).
  ExpectVec(Position(c), -5, 0, 5);
}

}  // namespace
