#pragma once

#include "BkEvent.h"
#include "BkNetExport.h"

class BkIOReactor;

// Lets any thread wake the loop: Notify writes a byte into a local socket pair whose read end the
// reactor watches, and the loop thread then calls OnNotify once for all bytes waiting.
class BK_NET_API BkIONotifier {
public:
  explicit BkIONotifier(BkIOReactor* reactor);
  virtual ~BkIONotifier();
  BkIONotifier(const BkIONotifier&) = delete;
  BkIONotifier& operator=(const BkIONotifier&) = delete;

  bool Initialize();
  void Release();
  // Safe from any thread while the notifier is initialised.
  bool Notify();
  virtual void OnNotify() = 0;

private:
  int m_fds[2];  // read end, write end
  BkIOReactor* m_reactor;
  BkEvent m_event;
};
