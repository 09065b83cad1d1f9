#pragma once

#include <mutex>

// The file log handler's lock.
class BkCriticalSection {
public:
  BkCriticalSection() = default;
  BkCriticalSection(const BkCriticalSection&) = delete;
  BkCriticalSection& operator=(const BkCriticalSection&) = delete;

  void Lock() { m_section.lock(); }
  void Unlock() { m_section.unlock(); }

private:
  std::mutex m_section;
};

// Holds a critical section from construction until Unlock or scope end, never releasing twice.
class BkScopedLock {
public:
  explicit BkScopedLock(BkCriticalSection* lock) : m_lock(lock) {
    m_lock->Lock();
    m_locked = true;
  }
  ~BkScopedLock() { Unlock(); }
  BkScopedLock(const BkScopedLock&) = delete;
  BkScopedLock& operator=(const BkScopedLock&) = delete;

  void Unlock() {
    if (!m_locked) return;
    m_lock->Unlock();
    m_locked = false;
  }

private:
  bool m_locked = false;
  BkCriticalSection* m_lock;
};
