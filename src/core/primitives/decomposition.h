#pragma once

// A cloud split into typed pieces, on three levels: voxel representatives, components of representatives, and
// groups of components ("supers"). A super is what users see, count and pick as a component.

#include <array>
#include <string_view>

#include "core/grid/rep_grid.h"

namespace qeb {

enum class PrimKind : uint8_t { HPlane, VPlane, SPlane, Cylinder, Linear, Cluster, Residue };

inline constexpr std::array<std::string_view, 7> kPrimKindNames{"HPlane", "VPlane",  "SPlane", "Cylinder",
                                                                "Linear", "Cluster", "Residue"};

inline std::string_view prim_kind_name(PrimKind kind) { return at(kPrimKindNames, std::to_underlying(kind)); }

struct CylinderFit {
  Vec3 axis;   // Of unit length.
  Vec3 point;  // On the axis.
  float radius;

  bool operator==(const CylinderFit&) const = default;
};

struct PrimPlane {
  Vec3 normal;
  float offset;  // normal · p for every p of the plane.

  bool operator==(const PrimPlane&) const = default;
};

// How the cylinder tests of a run ended: the rejections by reason, and the rest.
struct CylinderTally {
  uint32_t radius = 0;
  uint32_t coverage = 0;
  uint32_t gap = 0;
  uint32_t entropy = 0;
  uint32_t residual = 0;
  uint32_t inliers = 0;
  uint32_t other = 0;
  uint32_t accepted = 0;

  bool operator==(const CylinderTally&) const = default;
};

// The size classes begin at 1 % and 0.1 % of the scene's area.
inline constexpr uint8_t kSmallestSizeClass = 2;

// Box and centroid are those of its representatives.
struct PrimComponent {
  std::optional<CylinderFit> cylinder;
  Vec3 bbox_min{};
  Vec3 bbox_max{};
  uint64_t points = 0;
  uint32_t rep_start = 0;  // Its range of `component_reps`.
  uint32_t rep_end = 0;
  std::optional<PrimPlane> plane;
  Vec3 centroid{};
  float area = 0;  // Representatives × cell².
  float fit_rms = 0;
  uint8_t size_class = kSmallestSizeClass;
  PrimKind kind = PrimKind::Cluster;

  bool operator==(const PrimComponent&) const = default;
};

struct PrimSuper {
  uint32_t comp_start = 0;  // Its range of `super_components`.
  uint32_t comp_end = 0;
  uint64_t points = 0;
  Vec3 bbox_min{};
  Vec3 bbox_max{};
  Vec3 centroid{};  // Weighted by the components' points.
  float area = 0;
  float max_plane_angle = 0;          // Degrees between its first plane and the one that differs most.
  PrimKind kind = PrimKind::Cluster;  // The kind with the most points.

  bool operator==(const PrimSuper&) const = default;
};

// Never changed once built. In the lists, kNoIndex stands for none.
struct PrimDecomposition : RepGrid {
  std::vector<PrimSuper> supers;
  std::vector<uint32_t> super_components;  // Components, grouped by super.
  std::vector<uint32_t> component_super;
  std::vector<PrimComponent> components;
  std::vector<uint32_t> rep_points;  // The number of points in each representative's cell.
  std::vector<uint32_t> rep_component;
  std::vector<uint32_t> component_reps;  // Representatives, grouped by component.
  std::vector<uint32_t> point_component;
  std::vector<uint32_t> component_label;  // The label that a component was built from.
  float min_radius = 0;                   // Of a cylinder.
  float max_radius = 0;
  uint64_t component_cap = 0;  // The most components that keep an identity of their own.
  CylinderTally cylinder_tally;
  Vec3 up{0, 0, 1};
  float coarsening = 1;  // `cell` over the voxel that was asked for.

  std::span<const uint32_t> reps_of(const PrimComponent& component) const {
    return {component_reps.begin() + component.rep_start, component_reps.begin() + component.rep_end};
  }
  std::span<const uint32_t> components_of(const PrimSuper& super) const {
    return {super_components.begin() + super.comp_start, super_components.begin() + super.comp_end};
  }
};

// The representative of the cell that holds a position.
inline std::optional<uint32_t> prim_voxel_at(const PrimDecomposition& decomposition, Vec3 position) {
  return rep_index_at(decomposition, position);
}

// The super at a position.
std::optional<uint32_t> component_at(const PrimDecomposition& decomposition, Vec3 position);

// The representatives of a super, component by component; none for an index beyond the supers.
std::vector<uint32_t> component_points(const PrimDecomposition& decomposition, uint32_t super);

// The super of a point of the cloud, or kNoIndex.
inline uint32_t super_of_point(const PrimDecomposition& decomposition, size_t point) {
  return at_or(decomposition.component_super, at_or(decomposition.point_component, point, kNoIndex), kNoIndex);
}

// The super of every point of the cloud, or kNoIndex.
std::vector<uint32_t> point_supers(const PrimDecomposition& decomposition);

}  // namespace qeb
