#pragma once

#include "BkIOReactor.h"
#include "BkPacketSocket.h"
#include "BkVector3.h"

#include <deque>
#include <functional>
#include <vector>

// One server message as a client sees it.
struct Report {
  unsigned short opcode;
  int id;
  BkVector3 position;   // not for left view
  BkVector3 direction;  // not for left view
};

// A game client over loopback on the test's own reactor; keeps every message it receives.
class TestClient : public BkPacketSocket {
public:
  explicit TestClient(BkIOReactor* reactor);

  bool Connect(unsigned short port);
  void Close();

  void SendPlayerRequest();
  void SendMove(unsigned char flags, const BkVector3& position, const BkVector3& direction);
  void SendRaw(unsigned short opcode, const std::vector<unsigned char>& body);

  // Runs the reactor until `done` holds; false after `seconds`.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0);
  // Runs the reactor for `seconds`, collecting what arrives.
  void PumpFor(double seconds);
  // The next message, waiting for it; false when none came in time.
  bool Next(Report* report, double seconds = 5.0);
  // Sends the player request and waits for its answer and the entered-view reports that follow
  // it, up to the first tick's moved report, which stays queued.
  bool Join(Report* created, std::vector<Report>* inView);
  // The next report of `opcode` about entity `id`, skipping and dropping all others.
  bool NextAbout(unsigned short opcode, int id, Report* report, double seconds = 5.0);

  std::deque<Report>& Received() { return m_received; }
  bool Disconnected() const { return m_disconnected; }

  void OnConnect() override {}
  void OnDisconnect(bool) override { m_disconnected = true; }
  void OnError(int, const char*) override {}
  void OnPacket(BkPacket* packet) override;

private:
  BkIOReactor* m_reactor;
  std::deque<Report> m_received;
  bool m_disconnected;
};
