#include "core/lod/pick.h"

namespace qeb {
namespace {

struct ConeSearch {
  Vec3 origin;
  Vec3 direction;
  float slope;
  std::optional<Vec3> picked;
  float picked_distance = kInfinity;

  bool can_hold_a_nearer_point(const LodNode& node) const {
    const Vec3 offset = node.centre - origin;
    const float along = glm::dot(offset, direction);
    if (along + node.radius < 0 || along - node.radius > picked_distance) return false;
    // The cone is widest at the far side of the node's sphere.
    const float reach = node.radius + (along + node.radius) * slope;
    return !(length_squared(offset - along * direction) > reach * reach);
  }

  void consider(Vec3 position) {
    const Vec3 offset = position - origin;
    const float along = glm::dot(offset, direction);
    if (along > 0 && along < picked_distance && slope * along >= glm::length(offset - along * direction)) {
      picked = position;
      picked_distance = along;
    }
  }
};

}  // namespace

std::optional<Vec3> pick_point_on_ray(const PointStore& store, Vec3 origin, Vec3 direction, float slope) {
  ConeSearch search{origin, direction, slope};
  std::vector<int32_t> pending;
  if (!store.nodes.empty()) pending.push_back(0);
  while (!pending.empty()) {
    const LodNode& node = store.nodes[pending.back()];
    pending.pop_back();
    if (!search.can_hold_a_nearer_point(node)) continue;
    for (const PackedPoint& point : store.points.slice().subspan(node.first, node.count)) search.consider(point.pos);
    std::ranges::copy_if(node.children, std::back_inserter(pending), [](int32_t child) { return child >= 0; });
  }
  return search.picked;
}

std::optional<Vec3> pick_point_on_ray(std::span<const Vec3> positions, Vec3 origin, Vec3 direction, float slope) {
  ConeSearch search{origin, direction, slope};
  for (const Vec3 position : positions) search.consider(position);
  return search.picked;
}

}  // namespace qeb
