#pragma once

#include "BkMoveState.h"

class BkVector3;

// The game protocol between a client and the region server, shared by both ends.
namespace Brask {

enum GameOpcode : unsigned short {
  MSG_PLAYER_REQUEST = 30001,  // client: give me a player; the body is not read
  MSG_MOVE = 30012,            // client: movement-state block; server: int32 id + block
  MSG_ENTER_VIEW = 30013,      // server: int32 id + block
  MSG_LEAVE_VIEW = 30014,      // server: int32 id
  MSG_PLAYER_CREATED = 30015,  // server: int32 id of the client's own entity + block
};

// Flags of every block either end writes: position and all three direction components.
const unsigned char kFullMoveState =
    MOVE_STATE_POSITION | MOVE_STATE_DIRECTION_X | MOVE_STATE_DIRECTION_Y | MOVE_STATE_DIRECTION_Z;

// What a reader demands of a block beyond its length: every component a finite number. A
// non-finite key would break the order of the server's range list, and the client's camera
// would never recover from one.
bool IsFiniteMoveState(const BkVector3& position, const BkVector3& direction);

}  // namespace Brask
