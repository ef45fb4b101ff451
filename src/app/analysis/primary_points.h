#pragma once

#include <memory>

#include "core/data/splat_set.h"
#include "core/store/point_store.h"

namespace qeb {

struct SceneState;

// A job's share of the scene's cloud or splats. Exactly one is set.
struct PrimaryPoints {
  // The scene must have points.
  explicit PrimaryPoints(const SceneState& scene);

  std::shared_ptr<const PointStore> store;
  std::shared_ptr<const SplatSet> splats;

  uint64_t count() const { return store ? store->point_count : splats->count; }
  const Extent& extent() const { return store ? store->extent() : splats->extent(); }

  // Copies, in the dataset's order. Colours run from 0 to 1.
  std::vector<Vec3> positions() const;
  std::vector<Vec3> colours() const;
};

}  // namespace qeb
