#include "Region.h"

#include "BkEvent.h"
#include "BkIOReactor.h"
#include "Entity.h"
#include "RangeList.h"
#include "UpdateManager.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <ctime>

namespace Brask {

Region::Region()
    : m_tickRate(0), m_tickInterval(0), m_frameCount(0), m_lastPooledId(0), m_reactor(nullptr) {}

Region::~Region() = default;

bool Region::Initialize(BkIOReactor* reactor, unsigned tickRate, int firstId, int lastId) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  m_tickRate = tickRate;
  m_frameCount = 0;
  // A region initialised again after Finalize starts from a fresh pool, not a second copy of it.
  m_entityIDList.clear();
  m_lastPooledId = 0;
  m_reactor = reactor;
  m_tickInterval = tickRate == 0 ? 0 : static_cast<std::int32_t>(1.0 / tickRate * 1000.0);
  InitIdPool(firstId, lastId);
  if (!m_tickTimer) {
    m_tickTimer = std::make_unique<BkEvent>(m_reactor, m_reactor->NewTimer(nullptr, nullptr));
  }
  m_reactor->SetTimer(m_tickTimer->Get(), &Region::TickCallback, this);
  return m_reactor->AddTimer(m_tickTimer->Get(), 0, static_cast<unsigned>(m_tickInterval));
}

void Region::Finalize() {
  m_tickTimer.reset();
  // Entities that a leaving entity destroys drop out of the table on the way; walk by id.
  while (!m_entities.empty()) {
    auto first = m_entities.begin();
    Entity* entity = first->second;
    m_entities.erase(first);
    Discard(entity);
  }
  DestroyEntityTypes();
}

Entity* Region::CreateEntity(const char* typeName) {
  EntityType* type = FindEntityType(typeName);
  if (!type) return nullptr;
  const int id = AllocId();
  if (id == 0) return nullptr;
  // A failing check prints this expression as written.
  // clang-format off
  assert(m_entities.find(id)==m_entities.end());
  // clang-format on
  Entity* entity = type->Create(id);
  m_entities.emplace(id, entity);
  return entity;
}

void Region::DestroyEntity(int id) {
  auto it = m_entities.find(id);
  if (it == m_entities.end()) return;
  Entity* entity = it->second;
  // Refused whole from a crossing report: the entity keeps its id, its place and its table entry.
  if (entity->IsInWorld() && !MayChangeRangeList()) return;
  m_entities.erase(it);
  Discard(entity);
  FreeId(id);
}

void Region::Discard(Entity* entity) {
  // One created but never put into the world has nothing to leave and is not in the update
  // manager, which would otherwise delete it.
  if (entity->IsInWorld()) {
    entity->LeaveWorld();
  } else {
    delete entity;
  }
}

Entity* Region::FindEntity(int id) const {
  auto it = m_entities.find(id);
  return it == m_entities.end() ? nullptr : it->second;
}

float Region::GetTime() const {
  return m_tickRate == 0
             ? 0.0f
             : static_cast<float>(m_frameCount) * (1.0f / static_cast<float>(m_tickRate));
}

bool Region::InitIdPool(int firstId, int lastId) {
  if (lastId < firstId || firstId <= m_lastPooledId) return false;
  for (int id = firstId; id <= lastId; ++id) m_entityIDList.push_back(id);
  m_lastPooledId = lastId;
  return true;
}

int Region::AllocId() {
  if (m_entityIDList.empty()) return 0;
  const int id = m_entityIDList.front();
  m_entityIDList.pop_front();
  return id;
}

void Region::FreeId(int id) {
  // A failing check prints this expression as written.
  // clang-format off
  assert(std::find( m_entityIDList.begin(), m_entityIDList.end(),id )==m_entityIDList.end());
  // clang-format on
  m_entityIDList.push_front(id);
}

bool Region::OnTick() {
  ++m_frameCount;
  UpdateManager::Instance()->UpdateAll();
  return m_reactor->AddTimer(m_tickTimer->Get(), 0, static_cast<unsigned>(m_tickInterval));
}

void Region::TickCallback(int, short, void* arg) { static_cast<Region*>(arg)->OnTick(); }

}  // namespace Brask
