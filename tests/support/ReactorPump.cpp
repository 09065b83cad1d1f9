/*
 * Drives a reactor from the calling thread, testing the condition before the deadline, so a
 * condition already met succeeds.
 */
#include "ReactorPump.h"

#include "BkIOReactor.h"
#include "Deadline.h"

#include <chrono>
#include <thread>

bool PumpUntil(BkIOReactor& reactor, const std::function<bool()>& done, double seconds) {
  const Deadline deadline(seconds);
  while (!done()) {
    if (deadline.Passed()) return false;
    reactor.Dispatch(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
