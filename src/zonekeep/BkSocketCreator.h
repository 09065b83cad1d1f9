#pragma once

#include "BkSocketAcceptor.h"

// Makes one object of SocketClass, constructed with (reactor, owner), for every accepted
// connection.
template <typename SocketClass, typename OwnerClass>
class BkSocketCreator : public BkISocketCreator {
public:
  explicit BkSocketCreator(OwnerClass* owner) : m_owner(owner) {}

  BkSocket* CreateSocket(BkIOReactor* reactor) override {
    return new SocketClass(reactor, m_owner);
  }

private:
  OwnerClass* m_owner;
};
