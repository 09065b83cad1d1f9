#include "LoadMessages.h"

#include "BkMoveState.h"
#include "GameProtocol.h"

BkPacket PlayerRequest() {
  BkPacket request(Brask::MSG_PLAYER_REQUEST);
  request.AppendType(static_cast<unsigned char>(1));
  return request;
}

void WriteMoveRequest(BkPacket* packet, const BkVector3& position, const BkVector3& direction) {
  packet->Clear();
  packet->SetOpcode(Brask::MSG_MOVE);
  WriteMoveState(packet, Brask::kFullMoveState, &position, &direction);
}
