#include "core/primitives/decomposition.h"

namespace qeb {

std::optional<uint32_t> component_at(const PrimDecomposition& decomposition, Vec3 position) {
  const uint32_t rep = prim_voxel_at(decomposition, position).value_or(kNoIndex);
  const uint32_t component = at_or(decomposition.rep_component, rep, kNoIndex);
  if (component >= decomposition.component_super.size()) return std::nullopt;
  return decomposition.component_super[component];
}

std::vector<uint32_t> component_points(const PrimDecomposition& decomposition, uint32_t super) {
  std::vector<uint32_t> reps;
  if (super >= decomposition.supers.size()) return reps;
  for (const uint32_t component : decomposition.components_of(decomposition.supers[super])) {
    const auto own = decomposition.reps_of(decomposition.components[component]);
    reps.insert(reps.end(), own.begin(), own.end());
  }
  return reps;
}

std::vector<uint32_t> point_supers(const PrimDecomposition& decomposition) {
  return look_up_each(decomposition.point_component, decomposition.component_super);
}

}  // namespace qeb
