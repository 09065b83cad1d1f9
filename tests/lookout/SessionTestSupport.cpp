#include "SessionTestSupport.h"

#include "BkMoveState.h"

BkPacket Report(unsigned short opcode, int id, const BkVector3& position, const BkVector3& direction) {
    BkPacket packet(opcode);
    packet.AppendType(id);
    WriteMoveState(&packet, MOVE_STATE_POSITION | MOVE_STATE_DIRECTION_X | MOVE_STATE_DIRECTION_Y |
                                MOVE_STATE_DIRECTION_Z,
                   &position, &direction);
    return packet;
}

BkPacket LeftView(int id) {
    BkPacket packet(kEntityLeft);
    packet.AppendType(id);
    return packet;
}
