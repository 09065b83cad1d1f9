/*
 * Plays the client side of the game protocol on a reactor driven by the pumping methods. The send
 * methods build a packet and hand it to the socket base; OnPacket checks and decodes each incoming
 * message and appends it to one queue. Next, NextAbout and Join pump until that queue holds
 * something and take from its front, so a report taken by one is gone for the others.
 */
#include "TestClient.h"

#include "BkMoveState.h"
#include "BkNetUtils.h"
#include "BkSocketConnector.h"
#include "Deadline.h"
#include "GameMessages.h"
#include "ReactorPump.h"

#include <gtest/gtest.h>

TestClient::TestClient(BkIOReactor* reactor)
    : BkPacketSocket(reactor, 4096, 16384), m_reactor(reactor), m_disconnected(false) {}

bool TestClient::Connect(unsigned short port) {
  sockaddr_in address;
  BkNetUtils::TcpAddress("127.0.0.1", port, &address);
  BkSocketConnector connector(m_reactor);
  return connector.Connect(this, reinterpret_cast<sockaddr*>(&address));
}

void TestClient::Close() { Release(); }

void TestClient::SendPlayerRequest() { SendRaw(Brask::MSG_PLAYER_REQUEST, {1}); }

void TestClient::SendMove(unsigned char flags, const BkVector3& position,
                          const BkVector3& direction) {
  BkPacket packet(Brask::MSG_MOVE);
  WriteMoveState(&packet, flags, &position, &direction);
  SendPacket(&packet);
}

void TestClient::SendRaw(unsigned short opcode, const std::vector<unsigned char>& body) {
  BkPacket packet(opcode);
  // An empty vector may give a null data(), so Append is left out and the packet goes without a
  // body.
  if (!body.empty()) {
    packet.Append(body.data(), static_cast<unsigned>(body.size()));
  }
  SendPacket(&packet);
}

void TestClient::OnPacket(BkPacket* packet) {
  const unsigned short opcode = packet->Opcode();
  // Every server message has one fixed layout: the id alone, or the id and the full block.
  const bool leftView = opcode == Brask::MSG_LEAVE_VIEW;
  EXPECT_TRUE(leftView || opcode == Brask::MSG_MOVE || opcode == Brask::MSG_ENTER_VIEW ||
              opcode == Brask::MSG_PLAYER_CREATED)
      << "opcode " << opcode;
  // The id takes 4 bytes; the full block adds a flags byte and two vectors of three 4-byte floats:
  // 4 + 1 + 24 = 29.
  EXPECT_EQ(packet->Size(), leftView ? 4u : 29u) << "opcode " << opcode;
  // The id has to be read first, because ReadMoveState goes on from where this read stopped.
  Report report{opcode, packet->ReadType(BkNetDataType<int>()), {}, {}};
  if (!leftView) {
    EXPECT_EQ(ReadMoveState(packet, &report.position, &report.direction), Brask::kFullMoveState)
        << "opcode " << opcode;
  }
  m_received.push_back(report);
}

bool TestClient::PumpUntil(const std::function<bool()>& done, double seconds) {
  return ::PumpUntil(*m_reactor, done, seconds);
}

void TestClient::PumpFor(double seconds) {
  // The condition never holds, so the time limit ends the pumping.
  PumpUntil([] { return false; }, seconds);
}

bool TestClient::Next(Report* report, double seconds) {
  if (!PumpUntil([this] { return !m_received.empty(); }, seconds)) {
    return false;
  }
  *report = m_received.front();
  m_received.pop_front();
  return true;
}

bool TestClient::NextAbout(unsigned short opcode, int id, Report* report, double seconds) {
  const Deadline deadline(seconds);
  // One deadline covers the whole search: each Next gets just the time left, not a fresh wait per
  // skipped report.
  while (Next(report, deadline.Left())) {
    if (report->opcode == opcode && report->id == id) {
      return true;
    }
  }
  return false;
}

bool TestClient::Join(Report* created, std::vector<Report>* inView) {
  SendPlayerRequest();
  if (!Next(created) || created->opcode != Brask::MSG_PLAYER_CREATED) {
    return false;
  }
  // Everything up to the first moved report belongs to the entry.
  while (PumpUntil([this] { return !m_received.empty(); })) {
    // Looks at the front without taking it, so the report that ends the entry is still there for
    // the next reader.
    if (m_received.front().opcode != Brask::MSG_ENTER_VIEW) {
      return true;
    }
    inView->push_back(m_received.front());
    m_received.pop_front();
  }
  return false;
}
