#pragma once

#include "BkSingleton.h"
#include "Updatable.h"

#include <functional>
#include <map>
#include <utility>

namespace Brask {

// Calls Update() on every linked object once per pass, newest first. Additions and removals made
// during a pass are queued and applied when it ends: removals first, each kind in arrival order.
// The manager never deletes an object; OnRemoved() decides what happens to it.
class UpdateManager : public BkSingleton<UpdateManager> {
public:
  UpdateManager();
  // Leaves still-linked objects as they are.
  ~UpdateManager();
  UpdateManager(const UpdateManager&) = delete;
  UpdateManager& operator=(const UpdateManager&) = delete;

  void Add(Updatable* u);
  // Unlinks u and tells it OnRemoved(); during a pass both happen when the pass ends.
  void Remove(Updatable* u);
  // One pass. A pass started from inside a pass is refused.
  void UpdateAll();
  // Runs at the start of every pass, before any Update() and so before the pass's reports; an
  // empty hook removes it.
  void SetPassStart(std::function<void()> hook) { m_passStart = std::move(hook); }

  int GetCount() const { return m_count; }
  bool IsUpdating() const { return m_updating; }

private:
  friend struct Updatable;

  void ProcessPending();
  void Queue(bool add, Updatable* u);
  void Unqueue(Updatable* u);
  void Link(Updatable* u);
  void Unlink(Updatable* u);
  // Unlinks u and drops its queued changes without telling it; u is being destroyed.
  void Forget(Updatable* u);

  Updatable* m_head;
  int m_count;
  // true = add, false = remove; std::multimap keeps equal keys in arrival order.
  std::multimap<bool, Updatable*> m_pending;
  bool m_updating;
  // The object the running pass visits next; kept here so that destroying it cannot strand the
  // walk.
  Updatable* m_passNext;
  std::function<void()> m_passStart;
};

}  // namespace Brask
