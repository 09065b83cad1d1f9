/*
 * Folds the seconds of a run into one summary and formats seconds and summary as text. Each second
 * goes through AddSecond once and in order, since the last one added supplies the final head
 * counts. Echo times are held in microseconds and printed in milliseconds.
 */
#include "LoadReport.h"

#include <cstdio>

namespace {

double Millis(std::uint64_t micros) { return static_cast<double>(micros) / 1000.0; }

}  // namespace

// Losses and the latest head counts are taken from every second, ahead of the `measured` test,
// because Healthy judges the whole run and not just its window.
void LoadSummary::AddSecond(const LoadStats& second, bool measured) {
  m_lostTotal += second.lost;
  m_last = second;
  if (!measured) return;
  m_measured.Add(second);
  ++m_seconds;
}

// 5000 moves over 10 measured seconds give 500; with no measured second the rate is 0 instead of a
// division by zero.
double LoadSummary::PerSecond(std::uint64_t count) const {
  return m_seconds == 0 ? 0.0 : static_cast<double>(count) / m_seconds;
}

// A window that never opened leaves m_windowSecond at 0, so such a run fails even with every
// player present at the end.
bool LoadSummary::Healthy() const {
  return m_lostTotal == 0 && m_last.players == m_clients && m_windowSecond != 0;
}

std::string FormatSecond(unsigned second, unsigned clients, const LoadStats& s) {
  char line[512];
  std::snprintf(
      line, sizeof line,
      "%4us clients %u/%u players %u ready %u | moves %llu | recv %s %llu %s %llu %s %llu %s %llu "
      "%s %llu | in %.1f KB out %.1f KB | echo p50 %.1f p99 %.1f max %.1f ms | lost %llu",
      second, s.connected, clients, s.players, s.ready, static_cast<unsigned long long>(s.moves),
      FrameKindName(FRAME_MOVED), static_cast<unsigned long long>(s.frames[FRAME_MOVED]),
      FrameKindName(FRAME_ENTERED), static_cast<unsigned long long>(s.frames[FRAME_ENTERED]),
      FrameKindName(FRAME_LEFT), static_cast<unsigned long long>(s.frames[FRAME_LEFT]),
      FrameKindName(FRAME_CREATED), static_cast<unsigned long long>(s.frames[FRAME_CREATED]),
      FrameKindName(FRAME_OTHER), static_cast<unsigned long long>(s.frames[FRAME_OTHER]),
      static_cast<double>(s.bytesIn) / 1024.0, static_cast<double>(s.bytesOut) / 1024.0,
      Millis(s.echo.Percentile(50)), Millis(s.echo.Percentile(99)), Millis(s.echo.Max()),
      static_cast<unsigned long long>(s.lost));
  return line;
}

// Rates and echo times come from the measured seconds, but head counts come from the last second:
// added up over ten seconds, 100 players would read 1000.
std::string FormatSummary(const LoadSummary& sum) {
  const LoadStats& m = sum.Measured();
  char line[512];
  std::snprintf(line, sizeof line,
                "summary clients=%u connected=%u players=%u ready=%u window_after_s=%u seconds=%u "
                "moves_per_s=%.0f "
                "frames_out_per_s=%.0f bytes_in_per_s=%.0f bytes_out_per_s=%.0f echo_p50_ms=%.1f "
                "echo_p99_ms=%.1f echo_max_ms=%.1f echoes=%llu disconnects=%llu",
                sum.Clients(), sum.Last().connected, sum.Last().players, sum.Last().ready,
                sum.WindowSecond(), sum.Seconds(), sum.PerSecond(m.moves),
                sum.PerSecond(m.FramesIn()), sum.PerSecond(m.bytesIn), sum.PerSecond(m.bytesOut),
                Millis(m.echo.Percentile(50)), Millis(m.echo.Percentile(99)), Millis(m.echo.Max()),
                static_cast<unsigned long long>(m.echo.Count()),
                static_cast<unsigned long long>(sum.LostTotal()));
  return line;
}
