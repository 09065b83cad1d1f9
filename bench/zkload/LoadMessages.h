#pragma once

#include "BkPacket.h"
#include "BkVector3.h"

// The two requests a load client sends.
BkPacket PlayerRequest();
// Makes `packet` a move request to `position`, facing `direction`; reusing one packet spares
// an allocation per request.
void WriteMoveRequest(BkPacket* packet, const BkVector3& position, const BkVector3& direction);
