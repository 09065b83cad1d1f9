#pragma once

#include "AoiModel.h"

#include <vector>

namespace Brask {
class Entity;
}

// The region server's own area of interest: entities with view points on the range list, ticked
// by the update manager.
class RangeListAoi : public AoiModel {
public:
  explicit RangeListAoi(int maxId);
  // Every remaining entity leaves the world.
  ~RangeListAoi() override;

  const char* Name() const override { return "range list"; }
  void Enter(int id, float x, float z, float radius) override;
  void Leave(int id) override;
  void Move(int id, float x, float z) override;
  void Tick() override;
  AoiCounts Counts() const override { return m_counts; }

private:
  std::vector<Brask::Entity*> m_entities;  // by id
  AoiCounts m_counts;
};
