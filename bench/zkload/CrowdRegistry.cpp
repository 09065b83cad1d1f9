/*
 * Keeps one flag per id; the atomic exchange lets just the first Add of an id raise the count.
 */
#include "CrowdRegistry.h"

CrowdRegistry::CrowdRegistry(unsigned members)
    : m_members(members), m_ids(new std::atomic<bool>[kIdLimit]()), m_added(0) {}

bool CrowdRegistry::Add(int id) {
  if (id <= 0 || id >= kIdLimit || m_ids[id].exchange(true)) return false;
  ++m_added;
  return true;
}

bool CrowdRegistry::Contains(int id) const { return id > 0 && id < kIdLimit && m_ids[id]; }
