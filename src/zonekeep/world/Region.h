#pragma once

#include "BkSingleton.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

class BkEvent;
class BkIOReactor;

namespace Brask {

class Entity;

// The world of one region: every entity by id, the pool of free ids (the id freed last is handed
// out first) and the world tick, a one-shot reactor timer re-armed after every pass.
class Region : public BkSingleton<Region> {
public:
  Region();
  // Neither deletes entities nor frees the timer: that is Finalize's work.
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // Seeds rand(), fills the id pool with firstId..lastId and arms the first tick one interval
  // from now; returns whether that arming succeeded.
  bool Initialize(BkIOReactor* reactor, unsigned tickRate, int firstId, int lastId);
  // Stops the tick, makes every entity leave the world in id order (ids are not pooled again)
  // and destroys every entity type.
  void Finalize();

  // A new entity of the registered type with the next free id, not yet in the world; null when
  // the type is unknown or no id is free.
  Entity* CreateEntity(const char* typeName);
  // Takes the entity out of the table, then out of the world, and frees its id. Unknown ids do
  // nothing, nor does an entity in the world while a crossing report runs.
  void DestroyEntity(int id);
  Entity* FindEntity(int id) const;

  unsigned GetTickRate() const { return m_tickRate; }
  int GetTickInterval() const { return m_tickInterval; }
  unsigned GetFrameCount() const { return m_frameCount; }
  BkIOReactor* GetReactor() const { return m_reactor; }
  // World time in seconds.
  float GetTime() const;
  const std::map<int, Entity*>& GetEntities() const { return m_entities; }
  std::size_t GetFreeIdCount() const { return m_entityIDList.size(); }

private:
  bool InitIdPool(int firstId, int lastId);
  int AllocId();
  void FreeId(int id);
  // Takes an entity out of the world, or deletes it when it never entered.
  void Discard(Entity* entity);
  bool OnTick();
  static void TickCallback(int fd, short events, void* arg);

  std::uint32_t m_tickRate;
  std::int32_t m_tickInterval;
  std::uint32_t m_frameCount;
  std::map<int, Entity*> m_entities;
  int m_lastPooledId;
  std::deque<int> m_entityIDList;
  BkIOReactor* m_reactor;
  std::unique_ptr<BkEvent> m_tickTimer;
};

}  // namespace Brask
