/*
 * Starts the region server and shuts it down. OnInit brings up scripting, entity types, the
 * region, the NPCs and finally the listening socket, and gives up at the first step that fails.
 * The constructor hooks the move folder into the update manager, so folded moves are applied at
 * the start of a pass. OnExit silences the players before the region is finalized, then drops the
 * acceptor and the script host.
 */
#include "RegionServer.h"

#include "BkLoggerManager.h"
#include "BkNetUtils.h"
#include "BkScript.h"
#include "BkSocketAcceptor.h"
#include "BkSocketCreator.h"
#include "GameEntityTypes.h"
#include "GameLog.h"
#include "ListenPort.h"
#include "NpcSpawn.h"
#include "Player.h"
#include "Region.h"
#include "Session.h"
#include "UpdateManager.h"

namespace {

const int kNpcCount = 20;
const float kNpcViewRadius = 650.0f;
const unsigned short kDefaultPort = 60000;

}  // namespace

RegionServer::RegionServer(int argc, char** argv)
    : BkApplication(argc, argv),
      m_socketCreator(std::make_unique<BkSocketCreator<Session, RegionServer>>(this)),
      m_acceptorPort(0),
      m_moveFolder(BkLoggerManager::GetLogger("socket")) {
  Brask::UpdateManager::Instance()->SetPassStart([this] { m_moveFolder.OnTickStart(); });
}

// The hook captures this, and the update manager is a shared instance, so the hook must be gone
// before m_moveFolder is destroyed.
RegionServer::~RegionServer() { Brask::UpdateManager::Instance()->SetPassStart(nullptr); }

bool RegionServer::OnInit() {
  const char* directory = m_appInfo.directory;
  if (!BkScript::Initialize(directory, directory, 4, BkScript::DefaultPrint, true)) {
    return false;
  }
  BkScript::DumpStack("");
  // The types come before the NPCs, because SpawnNpc asks the region for an entity by the type
  // name "NPC".
  Brask::RegisterPlayerType();
  Brask::RegisterNPCType();
  if (!Brask::Region::Instance()->Initialize(GetReactor(), 10, 1, 10000)) {
    return false;
  }
  for (int i = 0; i < kNpcCount; ++i) {
    if (!Brask::SpawnNpc(kNpcViewRadius)) {
      Brask::LogLine(GetLogger(), BK_LOG_FATAL, "spawn npc error.");
      return false;
    }
  }
  // Listening comes last, so the world is populated before the first client can connect.
  return StartAcceptor();
}

void RegionServer::OnExit() {
  Brask::Region* region = Brask::Region::Instance();
  // The loop has ended, so nothing queued for a client from here on is ever sent: the players
  // leaving below are not told of one another.
  for (const auto& entry : region->GetEntities()) {
    if (auto* player = dynamic_cast<Brask::Player*>(entry.second)) player->DetachSession();
  }
  region->Finalize();
  m_acceptor.reset();
  BkScript::Release();
}

bool RegionServer::StartAcceptor() {
  // Drops an earlier acceptor before a new one is made. After a failed check of the port or
  // address none is left.
  m_acceptor.reset();

  BkDataSection* ip = m_config->GetSection("acceptor.ip");
  m_acceptorIp = ip ? ip->GetValue() : "0.0.0.0";
  // An empty element keeps the default; anything else that is not a port is refused rather than
  // silently replaced.
  BkDataSection* port = m_config->GetSection("acceptor.port");
  // The default goes in first, since the parser is skipped for a missing or empty element. So ""
  // gives 60000, "0" is accepted as port 0, and "70000" stops start-up.
  m_acceptorPort = kDefaultPort;
  if (port && *port->GetValue() && !Brask::ParseListenPort(port->GetValue(), &m_acceptorPort)) {
    Brask::LogLine(GetLogger(), BK_LOG_FATAL, "init acceptor port error(", port->GetValue(), ").");
    return false;
  }

  sockaddr_in address;
  if (!BkNetUtils::TcpAddress(m_acceptorIp.c_str(), m_acceptorPort, &address)) {
    Brask::LogLine(GetLogger(), BK_LOG_FATAL, "init acceptor address error.");
    return false;
  }
  // m_socketCreator is declared before m_acceptor, so on destruction the acceptor goes first,
  // while the creator it was given still exists.
  m_acceptor = std::make_unique<BkSocketAcceptor>(GetReactor(), m_socketCreator.get(), 0);
  if (!m_acceptor->Listen(reinterpret_cast<sockaddr*>(&address))) {
    Brask::LogLine(GetLogger(), BK_LOG_FATAL, "acceptor listen error.");
    return false;
  }
  Brask::LogLine(GetLogger(), BK_LOG_INFO, "acceptor is listening at ", m_acceptorIp, ":",
                 m_acceptorPort);
  return true;
}
