#pragma once

namespace Brask {

class UpdateManager;

// An object that the update manager calls once per world tick while it is linked. Destroying a
// linked or queued object unlinks it first, so the manager never holds a dangling pointer.
struct Updatable {
  enum Pending { PENDING_NONE, PENDING_ADD, PENDING_REMOVE };

  Updatable() : m_next(nullptr), m_pprev(nullptr), m_manager(nullptr), m_pending(PENDING_NONE) {}
  Updatable(const Updatable&) = delete;
  Updatable& operator=(const Updatable&) = delete;

  virtual void Update() = 0;
  // Told once the manager has unlinked the object; may destroy it.
  virtual void OnRemoved() {}
  // Asks for what Update will read, while the object before it updates.
  virtual void WarmForUpdate() const {}

  bool IsLinked() const { return m_next != nullptr || m_pprev != nullptr; }

  Updatable* m_next;
  // The link that points at this object: the previous object's m_next or the manager's head.
  Updatable** m_pprev;
  // The manager that links or queues this object; null when it does neither.
  UpdateManager* m_manager;
  // The change queued for this object during the running pass; at most one.
  Pending m_pending;

protected:
  ~Updatable();
};

}  // namespace Brask
