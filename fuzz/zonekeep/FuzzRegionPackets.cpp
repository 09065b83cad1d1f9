// RegionServer::HandlePacket with arbitrary opcodes and bodies on a live region: 20 NPCs and up
// to four client sessions on socket pairs, ticks and disconnects in between. After every step:
// who sees whom follows the coordinates (strict view squares, as the area-of-interest tests
// compute them), every position is finite, and each client's own picture built from the reports
// it received (created, entered, left, moved) matches what its player sees.
//
// Input, one step after another: a step byte (bits 0-1 the session, bits 2-4 the kind), then
// what the kind reads: 0 player request; 1, 2 move request with a length byte and that body;
// 3 any opcode (two bytes), a length byte and the body; 4 one tick; 5 the session disconnects;
// 6 five ticks; 7 a well-formed move to x, z given as two int16 in sixteenths.
#include "BkApplication.h"
#include "BkFuzzCheck.h"
#include "BkLoggerManager.h"
#include "BkMoveState.h"
#include "BkPacket.h"
#include "Entity.h"
#include "GameEntityTypes.h"
#include "GameMessages.h"
#include "NpcSpawn.h"
#include "Player.h"
#include "Region.h"
#include "RegionServer.h"
#include "Session.h"
#include "UpdateManager.h"
#include "ViewPoint.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const int kSessions = 4;
const int kNpcs = 20;

// The sessions run on a reactor of their own, so that flushing their output never runs the
// world's tick timer, which stays on g_reactor and is never dispatched: ticks are the input's.
BkIOReactor g_sessionReactor;
RegionServer* g_server = nullptr;

bool Sees(const Brask::Entity* viewer, const Brask::Entity* seen) {
  if (viewer == seen) return false;
  const float r = viewer->GetViewRadius();
  const BkVector3& c = viewer->GetPosition();
  const BkVector3& p = seen->GetPosition();
  return c.x - r < p.x && p.x < c.x + r && c.z - r < p.z && p.z < c.z + r;
}

bool Finite(const BkVector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One client: the session inside the server, the other end of its socket pair, and the picture
// the client builds from the reports.
struct Client {
  std::unique_ptr<Session> session;
  int peer = -1;
  std::string pending;
  int ownId = 0;
  std::set<int> inView;

  void Connect() {
    int fds[2];
    BK_FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
    BK_FUZZ_CHECK(fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0);
    session.reset(new Session(&g_sessionReactor, g_server));
    BK_FUZZ_CHECK(session->Open(static_cast<unsigned>(fds[0]), 0));
    peer = fds[1];
    pending.clear();
    ownId = 0;
    inView.clear();
  }

  void Disconnect() {
    session->HandleClose(false);  // as the read event does when the client goes away
    session.reset();
    close(peer);
  }

  void Receive() {
    char buffer[65536];
    ssize_t n;
    while ((n = recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0) {
      pending.append(buffer, static_cast<size_t>(n));
    }
    size_t at = 0;
    while (pending.size() - at >= 4) {
      const auto* p = reinterpret_cast<const unsigned char*>(pending.data() + at);
      const unsigned length = p[0] | (p[1] << 8);
      BK_FUZZ_CHECK(length >= 4 && length <= 49152);
      if (pending.size() - at < length) break;
      BkPacket report(static_cast<unsigned short>(p[2] | (p[3] << 8)), 0);
      if (length > 4) report.Append(p + 4, length - 4);
      Apply(report);
      at += length;
    }
    pending.erase(0, at);
  }

  void Apply(BkPacket& report) {
    const int id = report.ReadType(BkNetDataType<int>());
    BK_FUZZ_CHECK(id > 0);
    if (report.Opcode() != Brask::MSG_LEAVE_VIEW) {
      BkVector3 position, direction;
      BK_FUZZ_CHECK(ReadMoveState(&report, &position, &direction) == Brask::kFullMoveState);
      BK_FUZZ_CHECK(Finite(position) && Finite(direction));
    }
    BK_FUZZ_CHECK(report.Size() == (report.Opcode() == Brask::MSG_LEAVE_VIEW ? 4u : 29u));
    switch (report.Opcode()) {
      case Brask::MSG_PLAYER_CREATED:
        BK_FUZZ_CHECK(ownId == 0);
        ownId = id;
        break;
      case Brask::MSG_ENTER_VIEW:
        BK_FUZZ_CHECK(ownId != 0 && id != ownId && inView.insert(id).second);
        break;
      case Brask::MSG_LEAVE_VIEW: BK_FUZZ_CHECK(inView.erase(id) == 1); break;
      case Brask::MSG_MOVE: BK_FUZZ_CHECK(id == ownId || inView.count(id) == 1); break;
      default: BK_FUZZ_CHECK(!"the server sent an opcode of no report");
    }
  }
};

Client g_clients[kSessions];

void DestroyInDescendingOrder(std::vector<int> ids) {
  std::sort(ids.rbegin(), ids.rend());
  for (int id : ids) Brask::Region::Instance()->DestroyEntity(id);
}

// Back to the same world for every input, ids included: everything goes, and the front of the id
// pool is put back in order (a freed id is the next one handed out, so destroying the lowest
// ids last leaves them first). An input never holds more than kNpcs + kSessions ids at once, so
// taking 64 covers every id it touched.
void ResetWorld() {
  Brask::Region* region = Brask::Region::Instance();
  std::vector<int> ids;
  for (const auto& entity : region->GetEntities()) ids.push_back(entity.first);
  DestroyInDescendingOrder(ids);
  ids.clear();
  for (int i = 0; i < 64; ++i) ids.push_back(region->CreateEntity("NPC")->GetId());
  DestroyInDescendingOrder(ids);

  // The server's own spawn, from a fixed seed.
  std::srand(1);
  for (int i = 0; i < kNpcs; ++i) {
    Brask::Entity* npc = Brask::SpawnNpc(650.0f);
    BK_FUZZ_CHECK(npc != nullptr && npc->GetId() == i + 1);
  }
}

typedef std::vector<int> Ids;

std::string Text(const Ids& ids) {
  std::string out;
  for (int id : ids) out += " " + std::to_string(id);
  return out;
}

// The world as it stands, for the report of a broken view relation.
void Describe(int seen, const Ids& observers, const Ids& expected) {
  std::fprintf(stderr, "entity %d: observers%s; by the coordinates%s\n", seen,
               Text(observers).c_str(), Text(expected).c_str());
  for (const auto& e : Brask::Region::Instance()->GetEntities()) {
    const BkVector3& p = e.second->GetPosition();
    std::fprintf(stderr, "  %d at (%.9g, %.9g) radius %.9g\n", e.first, p.x, p.z,
                 e.second->GetViewRadius());
  }
}

// The ids of the entities `viewer` sees by the coordinates, or that see `seen`, in id order.
void SeenBy(const Brask::Entity* viewer, Ids* ids) {
  ids->clear();
  for (const auto& other : Brask::Region::Instance()->GetEntities()) {
    if (Sees(viewer, other.second)) ids->push_back(other.first);
  }
}

void Seeing(const Brask::Entity* seen, Ids* ids) {
  ids->clear();
  for (const auto& viewer : Brask::Region::Instance()->GetEntities()) {
    if (Sees(viewer.second, seen)) ids->push_back(viewer.first);
  }
}

void Check() {
  // Reused between checks: the check itself should cost the run little.
  static Ids observers, expected, known;
  for (int i = 0; i < 4; ++i) g_sessionReactor.Dispatch(true);
  for (const auto& seen : Brask::Region::Instance()->GetEntities()) {
    BK_FUZZ_CHECK(Finite(seen.second->GetPosition()) && Finite(seen.second->GetDirection()));
    observers.clear();
    for (Brask::ViewPoint* viewer : seen.second->GetViewPoint()->GetObservers()) {
      observers.push_back(viewer->GetEntity()->GetId());
    }
    std::sort(observers.begin(), observers.end());
    BK_FUZZ_CHECK(std::adjacent_find(observers.begin(), observers.end()) == observers.end());
    Seeing(seen.second, &expected);
    if (observers != expected) Describe(seen.first, observers, expected);
    BK_FUZZ_CHECK(observers == expected);
  }
  for (Client& client : g_clients) {
    client.Receive();
    BK_FUZZ_CHECK(client.ownId == client.session->EntityID());
    if (client.ownId == 0) continue;
    Brask::Entity* player = Brask::Region::Instance()->FindEntity(client.ownId);
    BK_FUZZ_CHECK(player != nullptr);
    SeenBy(player, &expected);
    known.assign(client.inView.begin(), client.inView.end());
    BK_FUZZ_CHECK(known == expected);
  }
}

void Tick(int count) {
  for (int i = 0; i < count; ++i) Brask::UpdateManager::Instance()->UpdateAll();
}

// Reads the next byte of the input; 0 past its end.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::vector<unsigned char> Bytes(size_t n) {
    n = std::min(n, size - at);
    std::vector<unsigned char> out(data + at, data + at + n);
    at += n;
    return out;
  }
};

void Handle(Client& client, unsigned short opcode, const std::vector<unsigned char>& body) {
  BkPacket packet(opcode, 0);
  if (!body.empty()) packet.Append(body.data(), static_cast<unsigned>(body.size()));
  g_server->HandlePacket(client.session.get(), &packet);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Logging off and nowhere; the configuration is the server's own kind of file.
  static std::string config = "/tmp/bk-fuzz-zone-" + std::to_string(getpid()) + ".xml";
  FILE* file = std::fopen(config.c_str(), "w");
  BK_FUZZ_CHECK(file != nullptr);
  std::fputs("<config><logger><default level=\"off\"/></logger></config>\n", file);
  BK_FUZZ_CHECK(std::fclose(file) == 0);
  static std::string option = "--config=" + config;
  char* args[] = {(*argv)[0], &option[0], nullptr};
  g_server = new RegionServer(2, args);
  std::remove(config.c_str());
  (void)argc;

  BK_FUZZ_CHECK(g_reactor.Initialize());
  BK_FUZZ_CHECK(g_sessionReactor.Initialize());
  Brask::RegisterPlayerType();
  Brask::RegisterNPCType();
  BK_FUZZ_CHECK(Brask::Region::Instance()->Initialize(&g_reactor, 10, 1, 10000));
  // Made once here rather than by the first session, which would look like a leak of that input.
  BkLoggerManager::GetLogger("socket");
  // The last input's world and the server go as the program's do at its end.
  std::atexit([] {
    Brask::Region::Instance()->Finalize();
    delete g_server;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetWorld();
  for (Client& client : g_clients) client.Connect();
  Check();

  Input in{data, size};
  while (in.More()) {
    const uint8_t step = in.Byte();
    Client& client = g_clients[step & 3];
    switch ((step >> 2) & 7) {
      case 0: Handle(client, Brask::MSG_PLAYER_REQUEST, {}); break;
      case 1:
      case 2: Handle(client, Brask::MSG_MOVE, in.Bytes(in.Byte() % 48)); break;
      case 3: {
        const unsigned short opcode = static_cast<unsigned short>(in.Byte() | (in.Byte() << 8));
        Handle(client, opcode, in.Bytes(in.Byte()));
        break;
      }
      case 4: Tick(1); break;
      case 5:
        client.Disconnect();
        client.Connect();
        break;
      case 6: Tick(5); break;
      default: {
        const int16_t x = static_cast<int16_t>(in.Byte() | (in.Byte() << 8));
        const int16_t z = static_cast<int16_t>(in.Byte() | (in.Byte() << 8));
        BkPacket move(Brask::MSG_MOVE, 0);
        const BkVector3 position(x / 16.0f, 25.0f, z / 16.0f);
        const BkVector3 direction(0.0f, x / 4096.0f, 0.0f);
        WriteMoveState(&move, Brask::kFullMoveState, &position, &direction);
        g_server->HandlePacket(client.session.get(), &move);
        break;
      }
    }
    Check();
  }

  for (Client& client : g_clients) client.Disconnect();
  // Every player has gone with its connection; the NPCs stay.
  BK_FUZZ_CHECK(Brask::Region::Instance()->GetEntities().size() == static_cast<size_t>(kNpcs));
  return 0;
}
