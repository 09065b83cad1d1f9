#pragma once

#include "BkEvent.h"
#include "BkIOReactor.h"

#include <atomic>
#include <cstdint>
#include <thread>

// A load thread: its own reactor, run on its own thread, with a timer every 10 ms that hands the
// moment to the subclass. The loop ends when the subclass says so or another thread asks.
//
// The reactor is polled every half millisecond instead of being waited in. On loopback the
// server's send does the receiving side's work too, and waking a thread asleep in epoll was a fifth
// of the server's time with 5000 clients: a cost remote clients never put on it. The pause adds at
// most that half millisecond to what the clients measure.
class LoadThread {
public:
  static constexpr unsigned kSlotMicros = 10000;
  // Between two polls of the reactor.
  static constexpr unsigned kPauseMicros = 500;

  LoadThread();
  virtual ~LoadThread();
  LoadThread(const LoadThread&) = delete;
  LoadThread& operator=(const LoadThread&) = delete;

  bool Initialize();
  void Start();
  void Join();
  // Ends the loop at its next slot; from any thread.
  void RequestStop() { m_stopRequested = true; }

protected:
  // One slot at `now` (monotonic microseconds); false ends the loop.
  virtual bool OnSlot(std::uint64_t now) = 0;
  // On the thread, after the loop, whether it ended by itself or not.
  virtual void OnLoopEnd() {}

  BkIOReactor m_reactor;

private:
  // Run by the reactor's timer every slot.
  void OnTimer();

  BkEvent m_timer;
  std::atomic<bool> m_stopRequested;
  bool m_loopEnded;  // on the thread only
  std::thread m_thread;
};
