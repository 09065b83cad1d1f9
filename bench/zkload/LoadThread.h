#pragma once

#include "BkEvent.h"
#include "BkIOReactor.h"

#include <atomic>
#include <cstdint>
#include <thread>

// A load thread: its own reactor, run on its own thread, with a timer every 10 ms that hands the
// moment to the subclass. The loop ends when the subclass says so or another thread asks.
class LoadThread {
public:
  static constexpr unsigned kSlotMicros = 10000;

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
  std::thread m_thread;
};
