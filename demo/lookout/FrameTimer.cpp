/*
 * Turns readings of a counter into a frame delta, a running total, a frame rate and a scaled
 * clock. Tick belongs once in each frame and feeds all of them from one counter difference. A tick
 * made while paused only moves the reference point.
 */
#include "FrameTimer.h"

#include <time.h>

namespace {

class MonotonicCounter : public IPerfCounter {
public:
  int64_t Frequency() const override { return 1000000000; }
  int64_t Now() const override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
};

}  // namespace

const IPerfCounter& SystemPerfCounter() {
  static const MonotonicCounter counter;
  return counter;
}

FrameTimer::FrameTimer(const IPerfCounter& counter) : m_counter(&counter) { Reset(); }

void FrameTimer::Reset() {
  m_frequency = m_counter->Frequency();
  m_now = m_counter->Now();
  m_last = m_now;
  m_totalCounts = 0;
  m_delta = 0;
  m_frameCount = 0;
  // The window is kept in counter units so that it compares directly with summed deltas: 200 ms is
  // 200000000 counts of the nanosecond counter.
  m_fpsWindow = m_frequency * 200 / 1000;
  m_windowFrames = 0;
  m_windowCounts = 0;
  m_fps = 0.0f;
  m_timeScale = 1;
  m_hours = m_minutes = m_seconds = m_milliseconds = 0;
  m_paused = false;
}

void FrameTimer::Tick() {
  m_now = m_counter->Now();
  if (m_paused) {
    m_delta = 0;
    // Moving the reference along keeps the first tick after Resume from reporting the whole pause
    // as one frame.
    m_last = m_now;
    return;
  }
  m_delta = m_now - m_last;
  m_last = m_now;
  ++m_frameCount;
  m_totalCounts += m_delta;

  // The frame that closes a window is counted in neither window.
  if (m_windowCounts >= m_fpsWindow) {
    // With 10 ms frames, 20 of them fill the window and the 21st gets here: 20 * 1000000000 /
    // 200000000 gives 100.
    m_fps =
        static_cast<float>(static_cast<double>(m_windowFrames) * static_cast<double>(m_frequency) /
                           static_cast<double>(m_windowCounts));
    m_windowFrames = 0;
    m_windowCounts = 0;
  } else {
    ++m_windowFrames;
    m_windowCounts += m_delta;
  }
  AdvanceClock();
}

void FrameTimer::AdvanceClock() {
  const int64_t frameMs = m_delta * 1000 / m_frequency;
  m_milliseconds =
      static_cast<uint16_t>(m_milliseconds + static_cast<uint16_t>(frameMs * m_timeScale));
  // A scaled frame can span several seconds, hence a loop: 50 ms at scale 60 adds 3000 and carries
  // three times.
  while (m_milliseconds >= 1000) {
    m_milliseconds -= 1000;
    if (++m_seconds >= 60) {
      m_seconds -= 60;
      if (++m_minutes >= 60) {
        m_minutes -= 60;
        if (++m_hours >= 24) m_hours = 0;
      }
    }
  }
}

// The milliseconds gathered so far are kept, so the first second after setting can be shorter than
// a full one.
void FrameTimer::SetClock(uint16_t hours, uint16_t minutes, uint16_t seconds) {
  m_hours = hours;
  m_minutes = minutes;
  m_seconds = seconds;
}

void FrameTimer::GetClock(uint16_t* hours, uint16_t* minutes, uint16_t* seconds) const {
  *hours = m_hours;
  *minutes = m_minutes;
  *seconds = m_seconds;
}
