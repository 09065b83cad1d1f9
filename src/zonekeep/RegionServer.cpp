#include "RegionServer.h"

#include "BkLoggerManager.h"
#include "BkNetUtils.h"
#include "BkScript.h"
#include "BkSocketAcceptor.h"
#include "BkSocketCreator.h"
#include "Entity.h"
#include "GameEntityTypes.h"
#include "GameLog.h"
#include "Region.h"
#include "Session.h"
#include "UpdateManager.h"

#include <cstdlib>

namespace Brask {

float RandomFloat(int n) {
  const int whole = std::rand() % n;
  const int hundredths = std::rand() % 100;
  return static_cast<float>(whole + hundredths / 100.0);
}

}  // namespace Brask

namespace {

const int kNpcCount = 20;
const float kNpcViewRadius = 650.0f;

void SpawnNpcs() {
  for (int i = 0; i < kNpcCount; ++i) {
    Brask::Entity* npc = Brask::Region::Instance()->CreateEntity("NPC");
    // Drawn z first, then y, then x.
    const float z = Brask::RandomFloat(1000);
    const float y = Brask::RandomFloat(200);
    const float x = Brask::RandomFloat(1000);
    npc->EnterWorld(BkVector3(x, y, z), BkVector3(), kNpcViewRadius);
  }
}

}  // namespace

RegionServer::RegionServer(int argc, char** argv)
    : BkApplication(argc, argv),
      m_socketCreator(new BkSocketCreator<Session, RegionServer>(this)),
      m_acceptor(nullptr),
      m_acceptorPort(0),
      m_moveFolder(BkLoggerManager::GetLogger("socket")) {
  Brask::UpdateManager::Instance()->SetPassStart([this] { m_moveFolder.OnTickStart(); });
}

RegionServer::~RegionServer() {
  Brask::UpdateManager::Instance()->SetPassStart(nullptr);
  delete m_socketCreator;
}

bool RegionServer::OnInit() {
  const char* directory = m_appInfo.directory;
  if (!BkScript::Initialize(directory, directory, 4, BkScript::DefaultPrint, true)) {
    return false;
  }
  BkScript::DumpStack("");
  Brask::RegisterPlayerType();
  Brask::RegisterNPCType();
  if (!Brask::Region::Instance()->Initialize(GetReactor(), 10, 1, 10000)) {
    return false;
  }
  SpawnNpcs();
  return StartAcceptor();
}

void RegionServer::OnExit() {
  Brask::Region::Instance()->Finalize();
  delete m_acceptor;
  m_acceptor = nullptr;
  BkScript::Release();
}

bool RegionServer::StartAcceptor() {
  delete m_acceptor;
  m_acceptor = nullptr;

  BkDataSection* ip = m_config->GetSection("acceptor.ip");
  m_acceptorIp = ip ? ip->GetValue() : "0.0.0.0";
  BkDataSection* port = m_config->GetSection("acceptor.port");
  m_acceptorPort = port ? port->GetValue<unsigned short>(60000) : 60000;

  sockaddr_in address;
  if (!BkNetUtils::TcpAddress(m_acceptorIp.c_str(), m_acceptorPort, &address)) {
    Brask::LogLine(GetLogger(), BK_LOG_FATAL, "init acceptor address error.");
    return false;
  }
  m_acceptor = new BkSocketAcceptor(GetReactor(), m_socketCreator, 0);
  if (!m_acceptor->Listen(reinterpret_cast<sockaddr*>(&address))) {
    Brask::LogLine(GetLogger(), BK_LOG_FATAL, "acceptor listen error.");
    return false;
  }
  Brask::LogLine(GetLogger(), BK_LOG_INFO, "acceptor is listening at ", m_acceptorIp, ":",
                 m_acceptorPort);
  return true;
}
