#pragma once

#include <cstddef>
#include <map>
#include <vector>

// Two listeners are the same listener when their pointers are equal.
template <typename T>
struct BkListenerCompareByPointer {
  static bool Equal(const T* a, const T* b) { return a == b; }
};

// A list of listeners that may be changed while it is being notified: changes made during a
// walk are queued and applied, removals first, when the outermost walk ends.
template <typename T, typename Compare = BkListenerCompareByPointer<T>>
class BkObservable {
  template <typename A>
  struct NonDeduced {
    using Type = A;
  };

public:
  BkObservable() = default;
  BkObservable(const BkObservable& other) : m_listeners(other.m_listeners) {}
  BkObservable& operator=(const BkObservable& other) {
    m_listeners = other.m_listeners;
    return *this;
  }
  virtual ~BkObservable() = default;

  void AddListener(T* listener) {
    if (m_notifying > 0) {
      m_pending.emplace(true, listener);
    } else {
      m_listeners.push_back(listener);
    }
  }

  void RemoveListener(T* listener) {
    if (m_notifying > 0) {
      m_pending.emplace(false, listener);
    } else {
      RemoveListenerNow(listener);
    }
  }

  void NotifyAll(void (T::*operation)()) {
    ++m_notifying;
    const std::vector<T*>& listeners = m_listeners;
    for (std::size_t i = 0; i < listeners.size(); ++i) (listeners[i]->*operation)();
    ApplyPending();
  }

  template <typename A>
  void NotifyAll(void (T::*operation)(A), typename NonDeduced<A>::Type argument) {
    ++m_notifying;
    const std::vector<T*>& listeners = m_listeners;
    for (std::size_t i = 0; i < listeners.size(); ++i) (listeners[i]->*operation)(argument);
    ApplyPending();
  }

  const std::vector<T*>& GetListeners() const { return m_listeners; }

private:
  void RemoveListenerNow(T* listener) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
      if (!Compare::Equal(m_listeners[i], listener)) m_listeners[kept++] = m_listeners[i];
    }
    m_listeners.resize(kept);
  }

  // A depth count rather than a flag, so a nested walk of the same list defers to the outer one.
  void ApplyPending() {
    if (--m_notifying > 0 || m_pending.empty()) return;
    for (const auto& change : m_pending) {
      if (change.first) {
        m_listeners.push_back(change.second);
      } else {
        RemoveListenerNow(change.second);
      }
    }
    m_pending.clear();
  }

  std::vector<T*> m_listeners;
  std::multimap<bool, T*> m_pending;  // true = add, false = remove; requests keep their order
  int m_notifying = 0;
};
