#pragma once

#include "LoadStats.h"

#include <string>

// The whole run in one: counters over the measured seconds (those after the second by whose end
// every player existed), losses over every second, head counts of the last second.
class LoadSummary {
public:
  explicit LoadSummary(unsigned clients)
      : m_clients(clients), m_seconds(0), m_lostTotal(0), m_windowSecond(0) {}

  void AddSecond(const LoadStats& second, bool measured);
  // The measured seconds follow `second`.
  void OpenWindow(unsigned second) { m_windowSecond = second; }
  // The second after which the measured seconds begin; 0 while they have not.
  unsigned WindowSecond() const { return m_windowSecond; }

  unsigned Clients() const { return m_clients; }
  unsigned Seconds() const { return m_seconds; }
  const LoadStats& Measured() const { return m_measured; }
  const LoadStats& Last() const { return m_last; }
  std::uint64_t LostTotal() const { return m_lostTotal; }
  double PerSecond(std::uint64_t count) const;
  // Every client got its player, the measured seconds came and no client lost its connection.
  bool Healthy() const;

private:
  unsigned m_clients;
  unsigned m_seconds;
  LoadStats m_measured;
  LoadStats m_last;
  std::uint64_t m_lostTotal;
  unsigned m_windowSecond;
};

// One line per second for a person to read.
std::string FormatSecond(unsigned second, unsigned clients, const LoadStats& stats);
// One line of name=value pairs that scripts read.
std::string FormatSummary(const LoadSummary& summary);
