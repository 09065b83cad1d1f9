/*
 * Runs a reactor on its own thread, where a timer re-armed after each slot drives the subclass
 * until OnSlot returns false or a stop is asked for.
 */
#include "LoadThread.h"

#include "LoadClock.h"

#include <chrono>

LoadThread::LoadThread()
    : m_timer(&m_reactor, m_reactor.NewTimer(nullptr, nullptr)),
      m_stopRequested(false),
      m_loopEnded(false) {}

LoadThread::~LoadThread() { Join(); }

bool LoadThread::Initialize() {
  if (!m_reactor.Initialize()) return false;
  m_timer.SetTimer<&LoadThread::OnTimer>(this);
  return m_reactor.AddTimer(m_timer.Get(), 0, kSlotMicros / 1000);
}

void LoadThread::Start() {
  m_thread = std::thread([this] {
    // A reactor left without events ends the loop as a blocking dispatch would.
    while (!m_loopEnded && m_reactor.Dispatch(true)) {
      std::this_thread::sleep_for(std::chrono::microseconds(kPauseMicros));
    }
    OnLoopEnd();
  });
}

// Skips a thread never started or already joined, so the destructor can call this again.
void LoadThread::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void LoadThread::OnTimer() {
  if (m_stopRequested || !OnSlot(MonotonicMicros())) {
    m_loopEnded = true;
    return;
  }
  m_reactor.AddTimer(m_timer.Get(), 0, kSlotMicros / 1000);
}
