// Frame timing of the client: frame delta, frames per second over 200 ms windows, a pausable
// running total and a scaled game clock.
#pragma once

#include <cstdint>

// Source of the high-resolution counter; tests hand in their own.
class IPerfCounter {
public:
  virtual ~IPerfCounter() = default;
  virtual int64_t Frequency() const = 0;
  virtual int64_t Now() const = 0;
};

// The monotonic clock in nanoseconds.
const IPerfCounter& SystemPerfCounter();

class FrameTimer {
public:
  explicit FrameTimer(const IPerfCounter& counter = SystemPerfCounter());

  void Reset();
  void Tick();
  float GetFps() const { return m_fps; }
  void Pause() { m_paused = true; }
  void Resume() { m_paused = false; }
  int64_t GetDeltaMs() const { return m_delta * 1000 / m_frequency; }
  int64_t GetTotalMs() const { return m_totalCounts * 1000 / m_frequency; }
  int64_t GetFrameCount() const { return m_frameCount; }
  void SetTimeScale(uint16_t scale) { m_timeScale = scale; }
  void SetClock(uint16_t hours, uint16_t minutes, uint16_t seconds);
  void GetClock(uint16_t* hours, uint16_t* minutes, uint16_t* seconds) const;

private:
  void AdvanceClock();

  const IPerfCounter* m_counter;
  int64_t m_totalCounts;
  int64_t m_frequency;
  int64_t m_now;
  int64_t m_last;
  int64_t m_delta;
  int64_t m_frameCount;
  int64_t m_fpsWindow;
  int64_t m_windowFrames;
  int64_t m_windowCounts;
  bool m_paused;
  float m_fps;
  uint16_t m_timeScale;
  uint16_t m_hours;
  uint16_t m_minutes;
  uint16_t m_seconds;
  uint16_t m_milliseconds;
};
