#include "BkIOReactor.h"

#include <event2/thread.h>

#include <cassert>
#include <cstdlib>

namespace {

constexpr int kTimerPriority = 0;
constexpr int kEventPriority = 1;

// One pass runs the callbacks of ready events for at most this long before it polls again, so
// that a timer that fell due meanwhile (the world's tick) does not wait behind a backlog of input.
constexpr timeval kEventSlice = {0, 10000};

// The events whose rank follows what activated them: a one-shot event on a descriptor, which is
// added again whenever it waits. A persistent event or a timer keeps the rank it was bound with.
bool ChangesRank(const event* ev) {
  return event_get_base(ev) != nullptr && event_get_fd(ev) >= 0 &&
         (event_get_events(ev) & EV_PERSIST) == 0;
}

}  // namespace

// What a timer bound with SetTimer runs, wrapped so that the reactor knows while it runs.
struct BkIOReactor::UrgentTimer {
  BkIOReactor* reactor;
  Callback callback;
  void* arg;
};

void BkIOReactor::RunUrgentTimer(int fd, short what, void* arg) {
  // The callback may free its own timer, and this record with it.
  const UrgentTimer timer = *static_cast<UrgentTimer*>(arg);
  ++timer.reactor->m_urgentDepth;
  timer.callback(fd, what, timer.arg);
  --timer.reactor->m_urgentDepth;
}

void BkIOReactor::ForgetUrgentTimer(event* ev) {
  if (event_get_callback(ev) == &RunUrgentTimer) {
    delete static_cast<UrgentTimer*>(event_get_callback_arg(ev));
  }
}

BkIOReactor::BkIOReactor() : m_base(nullptr), m_urgentDepth(0) {}

BkIOReactor::~BkIOReactor() {
  if (m_base != nullptr) event_base_free(m_base);
}

bool BkIOReactor::Initialize() {
  if (m_base != nullptr) return false;
  // Thread support must be on before the base exists: only then does the base get the lock and the
  // wake-up channel that let Stop work from another thread.
  evthread_use_pthreads();
  // The change list folds the delete and re-add of a one-shot event served in the same pass into
  // no system call at all: sockets re-arm their one-shot write event whenever output waits.
  event_config* config = event_config_new();
  if (config == nullptr) return false;
  event_config_set_flag(config, EVENT_BASE_FLAG_EPOLL_USE_CHANGELIST);
  event_config_set_max_dispatch_interval(config, &kEventSlice, -1, kEventPriority);
  event_base* base = event_base_new_with_config(config);
  event_config_free(config);
  if (base == nullptr) return false;
  if (event_base_priority_init(base, 2) != 0) {
    event_base_free(base);
    return false;
  }
  m_base = base;
  return true;
}

bool BkIOReactor::Dispatch(bool nonblock) {
  if (m_base == nullptr) return false;
  return event_base_loop(m_base, nonblock ? EVLOOP_NONBLOCK : 0) == 0;
}

void BkIOReactor::Stop(unsigned int seconds) {
  if (m_base == nullptr) return;
  if (seconds == 0) {
    event_base_loopbreak(m_base);
  } else {
    timeval tv{static_cast<time_t>(seconds), 0};
    event_base_loopexit(m_base, &tv);
  }
}

// Events are allocated here rather than with event_new so that one which was never bound can be
// freed without libevent complaining about its missing base.
event* BkIOReactor::NewEvent(int fd, short what, Callback callback, void* arg) {
  auto* ev = static_cast<event*>(std::malloc(event_get_struct_event_size()));
  if (ev == nullptr) return nullptr;
  if (event_assign(ev, m_base, fd, what, callback, arg) != 0) {
    std::free(ev);
    return nullptr;
  }
  return ev;
}

void BkIOReactor::SetEvent(event* ev, int fd, short what, Callback callback, void* arg) {
  ForgetUrgentTimer(ev);
  event_assign(ev, m_base, fd, what, callback, arg);
}

bool BkIOReactor::AddEvent(event* ev, const timeval* tv) {
  // Waiting for its descriptor, an event has priority 1 again, whatever its last activation had:
  // a socket that stays writable must not keep its input and everyone else's from running.
  if (ChangesRank(ev)) event_priority_set(ev, kEventPriority);
  return event_add(ev, tv) == 0;
}

bool BkIOReactor::DelEvent(event* ev) { return event_del(ev) == 0; }

void BkIOReactor::ActivateEvent(event* ev, short what) {
  // Output that a timer hands on (the world's tick) goes out in the timer's pass, ahead of the
  // input waiting; output queued in serving input waits for the rest of that input and leaves in
  // one send per socket.
  if (ChangesRank(ev)) event_priority_set(ev, m_urgentDepth > 0 ? kTimerPriority : kEventPriority);
  event_active(ev, what, 0);
}

void BkIOReactor::FreeEvent(event* ev) {
  if (ev == nullptr) return;
  if (event_get_base(ev) != nullptr) event_del(ev);
  ForgetUrgentTimer(ev);
  event_debug_unassign(ev);
  std::free(ev);
}

event* BkIOReactor::NewTimer(Callback callback, void* arg) {
  return NewEvent(-1, 0, callback, arg);
}

void BkIOReactor::SetTimer(event* ev, Callback callback, void* arg) {
  // Without a base there is nothing to bind to, and a priority cannot be set on an unbound event.
  if (m_base == nullptr) return;
  ForgetUrgentTimer(ev);
  event_assign(ev, m_base, -1, 0, &RunUrgentTimer, new UrgentTimer{this, callback, arg});
  event_priority_set(ev, kTimerPriority);
}

bool BkIOReactor::AddTimer(event* ev, const timeval* tv) {
  if (tv == nullptr) return false;
  return event_add(ev, tv) == 0;
}

bool BkIOReactor::TimerInterval(unsigned int sec, unsigned int ms, timeval* out) {
  if (sec == 0 && ms == 0) return false;
  if (ms < 1000) {
    out->tv_sec = sec;
    out->tv_usec = static_cast<suseconds_t>(ms) * 1000;
  } else {
    out->tv_sec = static_cast<time_t>(sec) + ms / 1000;
    out->tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
  }
  return true;
}

bool BkIOReactor::AddTimer(event* ev, unsigned int sec, unsigned int ms) {
  timeval tv;
  if (!TimerInterval(sec, ms, &tv)) return false;
  return event_add(ev, &tv) == 0;
}

bool BkIOReactor::DelTimer(event* ev) { return DelEvent(ev); }

const char* BkIOReactor::GetKernelName() const {
  assert(m_base != nullptr);
  return event_base_get_method(m_base);
}

// libevent takes the base's lock before it looks at the event, so an unbound event would crash it;
// an unbound event is never pending.
bool BkIOReactor::IsPending(event* ev, short what) {
  if (event_get_base(ev) == nullptr) return false;
  return event_pending(ev, what, nullptr) != 0;
}

bool BkIOReactor::IsTimerPending(event* ev) { return IsPending(ev, EV_TIMEOUT); }
