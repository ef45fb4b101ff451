#include "app/analysis/primary_points.h"

#include "app/scene/scene_state.h"
#include "core/store/unpack.h"

namespace qeb {

PrimaryPoints::PrimaryPoints(const SceneState& scene) : store(scene.store), splats(scene.splats) {
  QEB_CHECK(scene.has_points());
}

std::vector<Vec3> PrimaryPoints::positions() const {
  return store ? positions_of(store->points.slice()) : splats->positions;
}

std::vector<Vec3> PrimaryPoints::colours() const {
  if (store) return colours_of(store->points.slice());
  return parallel_map(splats->count, [&](size_t i) { return glm::clamp(splats->colors[i], 0.0f, 1.0f); });
}

}  // namespace qeb
