#pragma once

#include "BkIOReactor.h"
#include "BkNetExport.h"

#include <type_traits>

// One reactor event, owned: freed, and so taken out of the loop, when its holder goes. It binds
// to a member function of its holder, which then needs no callback function of its own.
class BK_NET_API BkEvent {
public:
  // Takes over `ev`, made by the reactor's NewEvent or NewTimer.
  BkEvent(BkIOReactor* reactor, event* ev) : m_reactor(reactor), m_event(ev) {}
  ~BkEvent();
  BkEvent(const BkEvent&) = delete;
  BkEvent& operator=(const BkEvent&) = delete;

  event* Get() const { return m_event; }

  // Binds the event as the reactor's SetEvent does; when it fires, (owner->*Method)(what) runs, or
  // (owner->*Method)() for a method that takes nothing.
  template <auto Method, class Owner>
  void SetEvent(int fd, short what, Owner* owner) {
    m_reactor->SetEvent(m_event, fd, what, &Call<Method, Owner>, owner);
  }
  // Binds the timer at the urgent priority, as the reactor's SetTimer does.
  template <auto Method, class Owner>
  void SetTimer(Owner* owner) {
    m_reactor->SetTimer(m_event, &Call<Method, Owner>, owner);
  }

private:
  template <auto Method, class Owner>
  static void Call(int, short what, void* owner) {
    if constexpr (std::is_invocable_v<decltype(Method), Owner*, short>) {
      (static_cast<Owner*>(owner)->*Method)(what);
    } else {
      (static_cast<Owner*>(owner)->*Method)();
    }
  }

  BkIOReactor* m_reactor;
  event* m_event;
};
