#pragma once

#include "BkNetExport.h"

#include <event2/event.h>
#include <sys/time.h>

// The event loop: one libevent base with two priority queues. Timers re-targeted with SetTimer run
// at priority 0, every other event at priority 1; a pass stops running priority-1 callbacks after
// 10 ms and polls again, so that timers due meanwhile run. Events may be made before Initialize;
// they stay unbound until SetEvent or SetTimer binds them to the base.
class BK_NET_API BkIOReactor {
public:
  typedef event_callback_fn Callback;

  BkIOReactor();
  ~BkIOReactor();
  BkIOReactor(const BkIOReactor&) = delete;
  BkIOReactor& operator=(const BkIOReactor&) = delete;

  bool Initialize();
  // Runs until Stop (true), or without waiting until nothing is ready (nonblock).
  bool Dispatch(bool nonblock);
  // 0 breaks the running loop once the current callback returns; otherwise the loop ends after
  // that many seconds. Safe from another thread.
  void Stop(unsigned int seconds);

  event* NewEvent(int fd, short what, Callback callback, void* arg);
  void SetEvent(event* ev, int fd, short what, Callback callback, void* arg);
  bool AddEvent(event* ev, const timeval* tv);
  bool DelEvent(event* ev);
  // Runs the event's callback as if `what` had happened, without waiting for it. A one-shot
  // descriptor event activated from a SetTimer timer's callback runs at the timers' priority,
  // still in the timer's pass; from anywhere else, and once added again to wait for its
  // descriptor, at priority 1. Called from the loop's thread.
  void ActivateEvent(event* ev, short what);
  void FreeEvent(event* ev);

  event* NewTimer(Callback callback, void* arg);
  void SetTimer(event* ev, Callback callback, void* arg);
  bool AddTimer(event* ev, const timeval* tv);
  bool AddTimer(event* ev, unsigned int sec, unsigned int ms);
  bool DelTimer(event* ev);

  const char* GetKernelName() const;
  bool IsPending(event* ev, short what);
  bool IsTimerPending(event* ev);

  // The time-out AddTimer(ev, sec, ms) arms; false for 0 seconds and 0 milliseconds.
  static bool TimerInterval(unsigned int sec, unsigned int ms, timeval* out);

private:
  struct UrgentTimer;
  static void RunUrgentTimer(int fd, short what, void* arg);
  static void ForgetUrgentTimer(event* ev);

  event_base* m_base;
  int m_urgentDepth;  // SetTimer callbacks running
};
