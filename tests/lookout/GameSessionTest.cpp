/*
 * Feeds hand-made server packets and fake input to a GameSession and checks what comes out: the
 * entity registry, the camera and the requests caught by the recording sender. Reports go in
 * through Deliver and update entities and camera; UpdateInput turns held keys into move requests
 * and a right-button drag into a camera orbit. The registry is reached through free functions and
 * outlives a single test, so the entity counts rely on earlier tests having left it empty. The
 * world matrix, the registry and the HUD text are also tested directly, without a session.
 */
#include "BkMoveState.h"
#include "ClientEntity.h"
#include "Hud.h"
#include "LookoutTestSupport.h"
#include "SessionTestSupport.h"

#include <cmath>

namespace {

const float kHalfPi = 1.5707964f;

D3DXVECTOR3 CameraPosition(const Camera& c) {
  D3DXVECTOR3 v;
  c.GetPosition(&v);
  return v;
}

D3DXVECTOR3 CameraLook(const Camera& c) {
  D3DXVECTOR3 v;
  c.GetLook(&v);
  return v;
}

class GameSessionTest : public ::testing::Test {
protected:
  GameSessionTest() {
    camera.SetPosition(D3DXVECTOR3(0, 100, -100));
    camera.SetLook(D3DXVECTOR3(0, -0.8f, 0.8f));
  }
  // Takes the packet by value so that HandlePacket gets a modifiable one and callers can pass
  // temporaries.
  void Deliver(BkPacket packet) { session.HandlePacket(&packet); }
  // The player arrives at the origin facing +z: the camera stays where it is.
  void ArrivePlayer(int id = 21, const BkVector3& at = BkVector3(0, 0, 0),
                    const BkVector3& dir = BkVector3()) {
    Deliver(Report(Brask::MSG_PLAYER_CREATED, id, at, dir));
    // A failed ASSERT in a helper returns from the helper and not from the test, which would carry
    // on.
    ASSERT_NE(session.GetPlayer(), nullptr);
  }
  // The last request's position and direction.
  void LastRequest(BkVector3* pos, BkVector3* dir) {
    ASSERT_FALSE(sender.sent.empty());
    // Reading needs a modifiable packet, so a copy is used and the recorded one stays as it was
    // sent.
    BkPacket packet = sender.sent.back();
    EXPECT_EQ(packet.Opcode(), Brask::MSG_MOVE);
    EXPECT_EQ(ReadMoveState(&packet, pos, dir), 15);
    // One leading byte and six four-byte floats, three for the position and three for the
    // direction, make 25 bytes.
    EXPECT_EQ(packet.Size(), 1u + 6 * 4);
  }

  // Camera and sender are declared before the session because it is given their addresses; members
  // are destroyed in reverse order, so both outlive it.
  Camera camera;
  RecordingSender sender;
  GameSession session{&camera, &sender};
  FakeInput input;
};

TEST(EntityTest, WorldMatrixScalesTurnsAndMoves) {
  Entity e(7);
  D3DXMATRIX s;
  D3DXMatrixScaling(&s, 0.2f, 0.2f, 0.2f);
  ExpectMatrix(e.GetWorld(), s);
  EXPECT_EQ(e.GetLabel(), nullptr);  // no device: no label

  struct Case {
    BkVector3 direction;
    D3DXVECTOR3 nose;
  };
  // The nose is the local point (0, 0, 50), which the 0.2 scale brings to 10 units. A quarter of
  // yaw points it along +x and a quarter of pitch straight down. Both cases use the same entity,
  // so a new direction has to replace the old one and not add to it.
  const Case cases[] = {{BkVector3(0, kHalfPi, 0), {10, 0, 0}},
                        {BkVector3(kHalfPi, 0, 0), {0, -10, 0}}};
  for (const Case& c : cases) {
    e.SetDirection(c.direction);
    e.SetPosition(BkVector3(1, 2, 3));
    const D3DXVECTOR3 local(0, 0, 50);
    D3DXVECTOR3 world;
    D3DXVec3TransformCoord(&world, &local, &e.GetWorld());
    ExpectVec(world, 1 + c.nose.x, 2 + c.nose.y, 3 + c.nose.z);
  }
}

TEST(EntityTest, RegistryKeepsTheFirstOfAnIdAndFreesNothing) {
  // These entities live on the stack, so the registry must not delete what it holds. The ids are
  // added out of order, and dup shares its id with c to show that the second is refused.
  Entity a(7), b(3), c(5), dup(5);
  AddEntity(&a);
  AddEntity(&b);
  AddEntity(&c);
  AddEntity(&dup);
  EXPECT_EQ(GetEntityCount(), 3u);
  EXPECT_EQ(FindEntity(5), &c);
  EXPECT_EQ(RemoveEntity(4), nullptr);
  EXPECT_EQ(RemoveEntity(3), &b);
  EXPECT_EQ(FindEntity(3), nullptr);
  EXPECT_EQ(RemoveEntity(5), &c);
  EXPECT_EQ(RemoveEntity(7), &a);
  // The registry has to end up empty: it outlives this test, and the entities in it would not.
  EXPECT_EQ(GetEntityCount(), 0u);
}

TEST_F(GameSessionTest, ConnectingRequestsAPlayer) {
  session.OnConnected();
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].Opcode(), Brask::MSG_PLAYER_REQUEST);
  ASSERT_EQ(sender.sent[0].Size(), 1u);
  EXPECT_EQ(sender.sent[0].Content()[0], 1);
}

TEST_F(GameSessionTest, OwnPlayerArrivesAndTheCameraKeepsItsDistance) {
  ArrivePlayer(21, BkVector3(0, 25, 0), BkVector3(0, kHalfPi, 0));
  EXPECT_EQ(session.GetPlayer()->GetId(), 21);
  EXPECT_EQ(FindEntity(21), session.GetPlayer());
  EXPECT_EQ(GetEntityCount(), 1u);
  // A quarter turn around the point 20 above the player, at the start pose's distance to it.
  const D3DXVECTOR3 target(0, 45, 0);
  // The start pose is written out because the arrival has already moved the camera. The offset is
  // (0, 55, -100), a distance of about 114.1.
  const D3DXVECTOR3 offset = D3DXVECTOR3(0, 100, -100) - target;
  const float distance = D3DXVec3Length(&offset);
  const D3DXVECTOR3 now = CameraPosition(camera) - target;
  EXPECT_NEAR(D3DXVec3Length(&now), distance, 1e-3f);
  // The player's quarter turn of yaw is applied to the camera too: its look swings from +z to +x
  // and keeps its downward tilt.
  ExpectVec(CameraLook(camera), 0.7071068f, -0.7071068f, 0);
}

TEST_F(GameSessionTest, OwnMoveCarriesTheCameraAndOthersLeaveItAlone) {
  ArrivePlayer();
  Deliver(Report(Brask::MSG_ENTER_VIEW, 3, BkVector3(50, 0, 50), BkVector3()));
  // Read after both arrivals, so that the differences below come from the move report alone.
  const D3DXVECTOR3 before = CameraPosition(camera), look = CameraLook(camera);
  Deliver(Report(Brask::MSG_MOVE, 21, BkVector3(5, 0, 0), BkVector3()));
  ExpectVec(CameraPosition(camera), before.x + 5, before.y, before.z, 1e-3f);
  ExpectVec(CameraLook(camera), look.x, look.y, look.z);
  EXPECT_EQ(session.GetPlayer()->GetPosition(), BkVector3(5, 0, 0));

  const D3DXVECTOR3 still = CameraPosition(camera);
  Deliver(Report(Brask::MSG_MOVE, 3, BkVector3(60, 1, 60), BkVector3(0, 1, 0)));
  EXPECT_EQ(FindEntity(3)->GetPosition(), BkVector3(60, 1, 60));
  EXPECT_EQ(FindEntity(3)->GetDirection(), BkVector3(0, 1, 0));
  ExpectVec(CameraPosition(camera), still.x, still.y, still.z);

  // The own player turning by a quarter orbits the camera by as much.
  Deliver(Report(Brask::MSG_MOVE, 21, BkVector3(5, 0, 0), BkVector3(0, kHalfPi, 0)));
  ExpectVec(CameraLook(camera), 0.7071068f, -0.7071068f, 0);
}

TEST_F(GameSessionTest, MoveOfAnUnknownIdChangesNothing) {
  ArrivePlayer();
  const D3DXVECTOR3 before = CameraPosition(camera);
  // The yaw of 2 is there to expose a stored direction: had the session kept it, the next report's
  // yaw of 0 would swing the camera by -2 radians.
  Deliver(Report(Brask::MSG_MOVE, 99, BkVector3(5, 5, 5), BkVector3(0, 2, 0)));
  EXPECT_EQ(FindEntity(99), nullptr);
  ExpectVec(CameraPosition(camera), before.x, before.y, before.z);
  // The reference direction was not taken from the unknown report: no turn follows.
  Deliver(Report(Brask::MSG_MOVE, 21, BkVector3(), BkVector3()));
  ExpectVec(CameraPosition(camera), before.x, before.y, before.z, 1e-3f);
}

TEST_F(GameSessionTest, EnteringTwiceMakesOneAndLeavingDeletes) {
  ArrivePlayer();
  Deliver(Report(Brask::MSG_ENTER_VIEW, 3, BkVector3(1, 2, 3), BkVector3()));
  Entity* first = FindEntity(3);
  ASSERT_NE(first, nullptr);
  Deliver(Report(Brask::MSG_ENTER_VIEW, 3, BkVector3(9, 9, 9), BkVector3()));
  EXPECT_EQ(FindEntity(3), first);
  // The repeated report is ignored as a whole; it does not even move the existing entity to (9, 9,
  // 9).
  EXPECT_EQ(first->GetPosition(), BkVector3(1, 2, 3));
  EXPECT_EQ(GetEntityCount(), 2u);
  Deliver(LeftView(3));  // deleted here; the leak checker of the sanitizer build sees any left over
  EXPECT_EQ(FindEntity(3), nullptr);
  // A second leave for the same id finds nothing and must not delete the entity again.
  Deliver(LeftView(3));
  EXPECT_EQ(GetEntityCount(), 1u);
  // NPCs coming and going leave nothing behind.
  for (int round = 0; round < 50; ++round) {
    Deliver(Report(Brask::MSG_ENTER_VIEW, 100 + round, BkVector3(), BkVector3()));
    Deliver(LeftView(100 + round));
  }
  EXPECT_EQ(GetEntityCount(), 1u);
}

TEST_F(GameSessionTest, OwnPlayerLeavingTheViewStaysUsable) {
  ArrivePlayer();
  Entity* player = session.GetPlayer();
  // Other entities are deleted when they leave the view. The own player is just taken out of the
  // registry, because the session still points to it and input still needs its position.
  Deliver(LeftView(21));
  EXPECT_EQ(FindEntity(21), nullptr);
  EXPECT_EQ(session.GetPlayer(), player);
  input.held = {InputKey::W};
  session.UpdateInput(input);
  EXPECT_EQ(sender.sent.size(), 1u);
  // A new player replaces it; the old one, no longer registered, is freed.
  ArrivePlayer(22);
  EXPECT_EQ(session.GetPlayer()->GetId(), 22);
  EXPECT_EQ(GetEntityCount(), 1u);
}

TEST_F(GameSessionTest, ShortBodiesAndUnknownOpcodesChangeNothing) {
  ArrivePlayer();
  Deliver(Report(Brask::MSG_ENTER_VIEW, 3, BkVector3(1, 2, 3), BkVector3()));
  const D3DXVECTOR3 camBefore = CameraPosition(camera);
  const unsigned short opcodes[] = {Brask::MSG_MOVE, Brask::MSG_ENTER_VIEW,
                                    Brask::MSG_PLAYER_CREATED};
  for (unsigned short opcode : opcodes) {
    // Each opcode gets an id with which a wrongly accepted body would show: entering needs the
    // unused id 4, since a known id is ignored anyway, while a move of 3 would change its position
    // and a player with id 3 would replace 21.
    const int id = opcode == Brask::MSG_ENTER_VIEW ? 4 : 3;
    const BkPacket whole = Report(opcode, id, BkVector3(7, 7, 7), BkVector3(0, 1, 0));
    // Runs through each length from empty to one byte short of the whole body, so cuts fall inside
    // fields as well as between them.
    for (unsigned cut = 0; cut < whole.Size(); ++cut) {
      BkPacket shortened(opcode);
      if (cut > 0) shortened.Append(whole.Content(), cut);  // Append takes at least one byte
      Deliver(shortened);
    }
  }
  BkPacket leftShort(Brask::MSG_LEAVE_VIEW);
  // These are the first two bytes of a little-endian 3. Reading the id from them would delete
  // entity 3, which is checked below.
  leftShort.Append(reinterpret_cast<const unsigned char*>("\x03\x00"), 2);
  Deliver(leftShort);
  // The body is complete and names a known entity, so the opcode is the sole reason to discard it.
  Deliver(Report(30099, 3, BkVector3(8, 8, 8), BkVector3()));
  Deliver(BkPacket(30016));

  EXPECT_EQ(GetEntityCount(), 2u);
  EXPECT_EQ(FindEntity(4), nullptr);
  EXPECT_EQ(FindEntity(3)->GetPosition(), BkVector3(1, 2, 3));
  EXPECT_EQ(session.GetPlayer()->GetId(), 21);
  ExpectVec(CameraPosition(camera), camBefore.x, camBefore.y, camBefore.z);
}

TEST_F(GameSessionTest, NonFiniteReportsAreDiscardedWhole) {
  ArrivePlayer();
  Deliver(Report(Brask::MSG_ENTER_VIEW, 3, BkVector3(1, 2, 3), BkVector3()));
  const D3DXVECTOR3 camBefore = CameraPosition(camera);
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    unsigned short opcode;
    int id;
    BkVector3 position;
    BkVector3 direction;
  };
  // The bad value is in the position in some rows and in the direction in others. Ids 4, 5, 22 and
  // 23 are new, so a session that created the entity before checking the numbers would raise the
  // count or change the player.
  const Case cases[] = {
      {Brask::MSG_MOVE, 21, {nan, 0, 0}, {}},
      {Brask::MSG_MOVE, 21, {0, 0, 0}, {0, inf, 0}},
      {Brask::MSG_MOVE, 21, {0, -inf, 0}, {}},
      {Brask::MSG_MOVE, 3, {1, 2, 3}, {0, 0, nan}},
      {Brask::MSG_ENTER_VIEW, 4, {0, 0, inf}, {}},
      {Brask::MSG_ENTER_VIEW, 5, {}, {nan, 0, 0}},
      {Brask::MSG_PLAYER_CREATED, 22, {nan, nan, nan}, {}},
      {Brask::MSG_PLAYER_CREATED, 23, {}, {0, -inf, 0}},
  };
  for (const Case& c : cases) Deliver(Report(c.opcode, c.id, c.position, c.direction));

  EXPECT_EQ(GetEntityCount(), 2u);
  EXPECT_EQ(session.GetPlayer()->GetId(), 21);
  EXPECT_EQ(session.GetPlayer()->GetPosition(), BkVector3(0, 0, 0));
  EXPECT_EQ(session.GetPlayer()->GetDirection(), BkVector3(0, 0, 0));
  // The move of entity 3 repeated its known position and had a bad direction, so this is where
  // half-applied data would show.
  EXPECT_EQ(FindEntity(3)->GetDirection(), BkVector3(0, 0, 0));
  ExpectVec(CameraPosition(camera), camBefore.x, camBefore.y, camBefore.z);
  // The camera still follows the next sound report.
  Deliver(Report(Brask::MSG_MOVE, 21, BkVector3(5, 0, 0), BkVector3()));
  // Arithmetic on NaN gives NaN, so one bad value stored in the camera would spoil later positions
  // as well; a normal step of 5 shows that none got in.
  ExpectVec(CameraPosition(camera), camBefore.x + 5, camBefore.y, camBefore.z, 1e-3f);
}

TEST_F(GameSessionTest, InputStepsMoveTurnAndSendFromTheLastReport) {
  struct Case {
    const char* name;
    std::set<InputKey> held;
    float yaw;
    BkVector3 wantPos;
    float wantYaw;
  };
  // The yaw change of one input step, 5 degrees in radians.
  const float turn = 0.08726647f;
  // Opposite keys do not cancel out: W wins over S, J over K and A over D. Holding S also reverses
  // the steering, so A adds to the yaw when backing up and subtracts from it otherwise. The yaw is
  // wrapped at pi: 3.1 + 0.0873 = 3.1873 becomes 3.1873 - 6.2832 = -3.0959.
  const Case cases[] = {
      {"W", {InputKey::W}, 0, {0, 0, 5}, 0},
      {"W at a quarter turn", {InputKey::W}, kHalfPi, {5, 0, 0}, kHalfPi},
      {"W and S", {InputKey::W, InputKey::S}, 0, {0, 0, 5}, 0},
      {"J", {InputKey::J}, 0, {0, 2.5f, 0}, 0},
      {"J and K", {InputKey::J, InputKey::K}, 0, {0, 2.5f, 0}, 0},
      {"K", {InputKey::K}, 0, {0, -2.5f, 0}, 0},
      {"A and D", {InputKey::A, InputKey::D}, 0, {0, 0, 0}, -turn},
      {"S and A", {InputKey::S, InputKey::A}, 0, {0, 0, -5}, turn},
      {"S and D", {InputKey::S, InputKey::D}, 0, {0, 0, -5}, -turn},
      {"D past pi", {InputKey::D}, 3.1f, {0, 0, 0}, 3.1f + turn - 2 * 3.1415927f},
      {"A past minus pi", {InputKey::A}, -3.1f, {0, 0, 0}, -3.1f - turn + 2 * 3.1415927f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new arrival report gives each row its own starting yaw at the origin, which is what the
    // input steps from.
    ArrivePlayer(21, BkVector3(), BkVector3(0, c.yaw, 0));
    input.held = c.held;
    sender.sent.clear();
    session.UpdateInput(input);
    session.UpdateInput(input);  // held keys do not add up between two reports
    ASSERT_EQ(sender.sent.size(), 2u);
    BkVector3 pos, dir, pos2, dir2;
    LastRequest(&pos, &dir);
    BkPacket first = sender.sent[0];
    ReadMoveState(&first, &pos2, &dir2);
    // Both requests start from the last reported state, so W asks for z = 5 twice and not for 5
    // and then 10.
    EXPECT_EQ(pos, pos2);
    EXPECT_NEAR(pos.x, c.wantPos.x, 1e-4f);
    EXPECT_NEAR(pos.y, c.wantPos.y, 1e-4f);
    EXPECT_NEAR(pos.z, c.wantPos.z, 1e-4f);
    EXPECT_NEAR(dir.y, c.wantYaw, 1e-5f);
    EXPECT_EQ(dir.x, 0.0f);
    EXPECT_EQ(dir.z, 0.0f);
  }
  input.held.clear();
  sender.sent.clear();
  session.UpdateInput(input);
  // With no key held, no request goes out.
  EXPECT_TRUE(sender.sent.empty());
}

TEST_F(GameSessionTest, RightButtonDragOrbitsAroundThePlayer) {
  ArrivePlayer();
  const D3DXVECTOR3 before = CameraPosition(camera);
  input.held = {InputKey::RightButton};
  input.cursor = {0, 0};
  session.UpdateInput(input);  // standing still: nothing
  ExpectVec(CameraPosition(camera), before.x, before.y, before.z);
  // The cursor moves 100 to the right and the yaw checked below is 1 radian, so one unit of cursor
  // travel is 0.01 radian.
  input.cursor = {100, 0};
  session.UpdateInput(input);
  const D3DXVECTOR3 target(0, 20, 0);
  // One radian of yaw: the look turns from +z towards +x by one radian, distance kept.
  const D3DXVECTOR3 look = CameraLook(camera);
  EXPECT_NEAR(std::atan2(look.x, look.z), 1.0f, 1e-4f);
  // The orbit is around the point 20 above the player, so distances are measured from there and
  // not from the player's position.
  const D3DXVECTOR3 was = before - target, now = CameraPosition(camera) - target;
  EXPECT_NEAR(D3DXVec3Length(&now), D3DXVec3Length(&was), 1e-3f);
  // A drag moves the camera on the client alone; the server is not told.
  EXPECT_TRUE(sender.sent.empty());
  // Moving the cursor without the button only records it.
  input.held.clear();
  input.cursor = {300, 40};
  const D3DXVECTOR3 after = CameraPosition(camera);
  session.UpdateInput(input);
  input.held = {InputKey::RightButton};
  // The button goes down with the cursor where it was last recorded, so the travel is zero. Had
  // the move to (300, 40) not been recorded, its 200 sideways would turn the camera by 2 radians
  // here.
  session.UpdateInput(input);
  ExpectVec(CameraPosition(camera), after.x, after.y, after.z);
}

TEST(HudTest, Lines) {
  // Without a player the frame rate is the single line; position, direction and entity count are
  // left out.
  EXPECT_EQ(HudLines(61.5f, nullptr, 0), std::vector<std::string>{"FPS: 61.50"});
  Entity player(21);
  player.SetPosition(BkVector3(1.5f, 25, -3.126f));
  player.SetDirection(BkVector3(0.5f, kHalfPi, 0));
  // Values are rounded to two decimals, so -3.126 becomes -3.13. The yaw is shown in degrees, a
  // half pi as 90.00, while the first component appears as the 0.50 it was given.
  const std::vector<std::string> want = {"FPS: 0.00", "Position: 1.50, 25.00, -3.13",
                                         "Direction: 0.50, 90.00, 0.00", "AoI Entities: 3"};
  EXPECT_EQ(HudLines(0, &player, 3), want);
}

}  // namespace
