#pragma once

#include <atomic>
#include <memory>

// The ids of a crowd's players, each added by the member that learns it; read and written by
// every load thread.
class CrowdRegistry {
public:
  // Ids the server hands out are far below this.
  static constexpr int kIdLimit = 1 << 20;

  explicit CrowdRegistry(unsigned members);

  // False for an id out of range or already added.
  bool Add(int id);
  bool Contains(int id) const;
  unsigned Members() const { return m_members; }
  // Every member has added its id.
  bool Complete() const { return m_added == m_members; }

private:
  const unsigned m_members;
  std::unique_ptr<std::atomic<bool>[]> m_ids;
  std::atomic<unsigned> m_added;
};
