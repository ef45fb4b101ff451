#include "core/grid/union_find.h"
#include "core/primitives/regions.h"

namespace qeb {
namespace {

bool is_elongated(const PrimComponent& component, const PrimDecomposition& scene) {
  constexpr size_t kMinReps = 6;
  constexpr float kMinLinearity = 0.85f;
  const auto members = scene.reps_of(component);
  if (members.size() < kMinReps) return false;
  const PrincipalAxes axes = principal_axes(moments_of(scene.reps, members).covariance());
  const float thickness = std::sqrt(std::max(axes.values[1], 0.0f));
  return axes.linearity() >= kMinLinearity && thickness <= std::max(3 * scene.cell, 0.25f);
}

void group_parallel_planes(const PrimDecomposition& scene, const IndexLists& adjacency, UnionFind& groups) {
  constexpr uint32_t kMinContacts = 3;
  constexpr float kParallelCosine = 0.9702957f;  // 14 degrees.
  for (const RegionEdge& edge : region_adjacency(scene.rep_component, adjacency)) {
    const auto& a = scene.components[edge.a].plane;
    const auto& b = scene.components[edge.b].plane;
    if (edge.contacts >= kMinContacts && a && b && std::abs(glm::dot(a->normal, b->normal)) >= kParallelCosine) {
      groups.union_sets(edge.a, edge.b);
    }
  }
}

// Small clusters and residue that share a coarse cell belong together.
void group_clutter(const PrimDecomposition& scene, UnionFind& groups) {
  const CellPartition coarse = partition_by_key(scene.reps.size(), [&](size_t rep) {
    const PrimComponent& component = scene.components[scene.rep_component[rep]];
    const bool is_clutter = component.size_class == kSmallestSizeClass &&
                            (component.kind == PrimKind::Cluster || component.kind == PrimKind::Residue);
    return is_clutter ? std::optional(cell_key(scene.origin, 3 * scene.cell, scene.reps[rep])) : std::nullopt;
  });
  std::vector<uint32_t> claimants(coarse.cells.size(), kNoIndex);
  for (size_t rep = 0; rep < scene.reps.size(); ++rep) {
    if (coarse.cell_of[rep] == kNoIndex) continue;
    uint32_t& claimant = claimants[coarse.cell_of[rep]];
    if (claimant == kNoIndex) claimant = scene.rep_component[rep];
    groups.union_sets(claimant, scene.rep_component[rep]);
  }
}

}  // namespace

void build_supers(PrimDecomposition& decomposition, const IndexLists& adjacency) {
  for (PrimComponent& component : decomposition.components) {
    const bool may_be_line = component.kind == PrimKind::Cluster || component.kind == PrimKind::SPlane;
    if (!may_be_line || !is_elongated(component, decomposition)) continue;
    component.kind = PrimKind::Linear;
    component.plane.reset();
  }
  UnionFind groups = union_find_new(decomposition.components.size());
  group_parallel_planes(decomposition, adjacency, groups);
  group_clutter(decomposition, groups);
  set_supers(decomposition, number_sets(groups));
}

}  // namespace qeb
