// The client's side of the game: the own player and every entity in its view as the region
// server reports them, the camera that follows the player, and the input step that turns held
// keys into movement requests and right-button drags into camera orbits.
#pragma once

#include "BkVector3.h"
#include "Camera.h"
#include "ClientInput.h"

class BkPacket;
class Entity;

// Where requests go; the connection drops them once the server has gone.
class IRequestSender {
public:
  virtual ~IRequestSender() = default;
  virtual void SendRequest(const BkPacket& packet) = 0;
};

class GameSession {
public:
  GameSession(Camera* camera, IRequestSender* sender);
  // Deletes every entity, the own player included.
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Sends the request for a player entity.
  void OnConnected();
  // One frame from the server; a body that ends early is discarded before anything changes.
  void HandlePacket(BkPacket* packet);
  // Orbits the camera around the point 20 above the player by the player's change of direction.
  void FollowTarget(const BkVector3& position, const BkVector3& direction);
  // One input step; only while the own player exists.
  void UpdateInput(const IInputState& input);
  // Deletes every entity (the label textures with them); the own player is gone afterwards.
  void DeleteEntities();

  Entity* GetPlayer() const { return m_player; }

private:
  void HandleMoved(BkPacket* packet);
  void HandleEntered(BkPacket* packet);
  void HandleLeft(BkPacket* packet);
  void HandleOwnPlayer(BkPacket* packet);
  // Deletes the own player when the registry no longer holds it.
  void DropUnregisteredPlayer();

  Camera* m_camera;
  IRequestSender* m_sender;
  Entity* m_player;
  BkVector3 m_lastDirection;
  POINT m_lastCursor;
};
