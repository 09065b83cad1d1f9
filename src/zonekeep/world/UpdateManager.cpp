#include "UpdateManager.h"

#include <cassert>

namespace Brask {

Updatable::~Updatable() {
  if (m_manager) m_manager->Forget(this);
}

UpdateManager::UpdateManager()
    : m_head(nullptr), m_count(0), m_updating(false), m_passNext(nullptr) {}

UpdateManager::~UpdateManager() {
  // Objects destroyed after the manager must not reach back into it.
  for (Updatable* u = m_head; u; u = u->m_next) u->m_manager = nullptr;
  for (auto& entry : m_pending) entry.second->m_manager = nullptr;
}

void UpdateManager::Add(Updatable* u) {
  if (u->IsLinked()) return;
  if (!m_updating) {
    // Made from inside an OnRemoved() while the queue is applied: supersedes a queued change.
    if (u->m_pending != Updatable::PENDING_NONE) Unqueue(u);
    Link(u);
    return;
  }
  if (u->m_pending == Updatable::PENDING_ADD) return;
  if (u->m_pending == Updatable::PENDING_REMOVE) Unqueue(u);
  Queue(true, u);
}

void UpdateManager::Remove(Updatable* u) {
  if (!m_updating) {
    // Made from inside an OnRemoved() while the queue is applied: the queued change gives way,
    // and u is told OnRemoved() as it would be at the end of a pass, also when it was never
    // linked because its addition was still queued.
    const bool queued = u->m_pending != Updatable::PENDING_NONE;
    if (queued) Unqueue(u);
    if (!u->IsLinked() && !queued) return;
    if (u->IsLinked()) Unlink(u);
    u->OnRemoved();
    return;
  }
  if (u->m_pending == Updatable::PENDING_REMOVE) return;
  if (u->m_pending == Updatable::PENDING_ADD) {
    // Added and removed within one pass: it is never linked, but still told OnRemoved().
    Unqueue(u);
  } else if (!u->IsLinked()) {
    return;
  }
  Queue(false, u);
}

void UpdateManager::UpdateAll() {
  assert(!m_updating && "UpdateAll inside a pass");
  if (m_updating) return;
  if (m_passStart) m_passStart();
  m_updating = true;
  for (Updatable* u = m_head; u; u = m_passNext) {
    m_passNext = u->m_next;
    if (m_passNext) m_passNext->WarmForUpdate();
    u->Update();
  }
  m_passNext = nullptr;
  ProcessPending();
}

void UpdateManager::ProcessPending() {
  m_updating = false;
  // One entry at a time: an OnRemoved() may destroy objects that are still queued, which takes
  // their entries out of the map.
  while (!m_pending.empty()) {
    auto first = m_pending.begin();
    const bool add = first->first;
    Updatable* u = first->second;
    m_pending.erase(first);
    u->m_pending = Updatable::PENDING_NONE;
    if (add) {
      Link(u);
    } else {
      if (u->IsLinked()) {
        Unlink(u);
      } else {
        u->m_manager = nullptr;
      }
      u->OnRemoved();
    }
  }
}

void UpdateManager::Queue(bool add, Updatable* u) {
  m_pending.emplace(add, u);
  u->m_pending = add ? Updatable::PENDING_ADD : Updatable::PENDING_REMOVE;
  u->m_manager = this;
}

void UpdateManager::Unqueue(Updatable* u) {
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (it->second == u) {
      m_pending.erase(it);
      break;
    }
  }
  u->m_pending = Updatable::PENDING_NONE;
  if (!u->IsLinked()) u->m_manager = nullptr;
}

void UpdateManager::Link(Updatable* u) {
  u->m_next = m_head;
  if (m_head) m_head->m_pprev = &u->m_next;
  m_head = u;
  u->m_pprev = &m_head;
  u->m_manager = this;
  ++m_count;
}

void UpdateManager::Unlink(Updatable* u) {
  if (u == m_passNext) m_passNext = u->m_next;
  if (u->m_next) u->m_next->m_pprev = u->m_pprev;
  *u->m_pprev = u->m_next;
  --m_count;
  u->m_next = nullptr;
  u->m_pprev = nullptr;
  if (u->m_pending == Updatable::PENDING_NONE) u->m_manager = nullptr;
}

void UpdateManager::Forget(Updatable* u) {
  if (u->IsLinked()) Unlink(u);
  if (u->m_pending != Updatable::PENDING_NONE) Unqueue(u);
  u->m_manager = nullptr;
}

}  // namespace Brask
