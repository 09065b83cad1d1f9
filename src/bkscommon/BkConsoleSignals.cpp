#include "BkConsoleSignals.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct SignalState {
  std::mutex lock;
  void (*handler)() = nullptr;
  bool waiting = false;
};

// Never destroyed: the waiting thread outlives the static destructors.
SignalState& State() {
  static SignalState* state = new SignalState;
  return *state;
}

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

void WaitForSignals() {
  const sigset_t set = StopSignals();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) {
      continue;
    }
    SignalState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.handler) {
      state.handler();
    }
  }
}

}  // namespace

namespace BkConsoleSignals {

bool Arm(void (*handler)()) {
  const sigset_t set = StopSignals();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) {
    return false;
  }
  SignalState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.waiting) {
    try {
      std::thread(WaitForSignals).detach();
    } catch (const std::system_error&) {
      // Nobody would take them: leave the signals to their default action.
      pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
      return false;
    }
    state.waiting = true;
  }
  state.handler = handler;
  return true;
}

void Disarm() {
  SignalState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.handler = nullptr;
}

}  // namespace BkConsoleSignals
