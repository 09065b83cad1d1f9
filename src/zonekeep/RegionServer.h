#pragma once

#include "BkApplication.h"
#include "MoveFold.h"

#include <memory>
#include <string>

struct BkISocketCreator;
class BkPacket;
class BkSocketAcceptor;
class Session;

// The region server: starts the script host, the world with its NPCs and the listening socket,
// turns client traffic into changes of the world, and tears it all down after the loop.
class RegionServer : public BkApplication {
public:
  RegionServer(int argc, char** argv);
  ~RegionServer() override;

  bool OnInit() override;
  void OnExit() override;
  void OnEvent(int) override {}

  // Listens on "acceptor.ip" (default "0.0.0.0") and "acceptor.port" (default 60000; a value
  // that is not a port stops start-up).
  bool StartAcceptor();

  void HandlePacket(Session* session, BkPacket* packet);
  void OnSessionClosed(Session* session);

private:
  void HandlePlayerRequest(Session* session);
  void HandleMove(Session* session, BkPacket* packet);

  std::unique_ptr<BkISocketCreator> m_socketCreator;
  std::unique_ptr<BkSocketAcceptor> m_acceptor;
  std::string m_acceptorIp;
  unsigned short m_acceptorPort;
  Brask::MoveFolder m_moveFolder;
};
