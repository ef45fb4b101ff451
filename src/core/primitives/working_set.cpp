#include "core/primitives/working_set.h"

#include "core/primitives/shape_fit.h"
#include "core/segment/up_frame.h"

namespace qeb {
namespace {

constexpr float kTiny = 1e-12f;
constexpr size_t kComponentsPerTask = 8;

// `describe(axes)` of every representative's neighbourhood, or a default `Shape`.
template <class Shape, class Describe>
std::vector<Shape> local_shapes(Positions reps, float radius, Describe describe) {
  const VoxelGrid grid = voxel_point_lists(reps, radius);
  return grid.map_points(Shape{}, [&](GridPoint rep) {
    const auto axes = rep_local_frame(grid, rep, radius);
    return axes ? describe(*axes) : Shape{};
  });
}

void measure(PrimComponent& component, const PrimDecomposition& scene) {
  const auto members = scene.reps_of(component);
  Bounds box;
  DVec3 sum{};
  for (const uint32_t rep : members) {
    box.add(scene.reps[rep]);
    sum += scene.reps[rep];
    component.points += scene.rep_points[rep];
  }
  component.bbox_min = box.min;
  component.bbox_max = box.max;
  component.centroid = sum / static_cast<double>(members.size());
  component.area = scene.cell * scene.cell * members.size();
  const float share = static_cast<float>(members.size()) / scene.reps.size();
  component.size_class = share >= 0.01f ? 0 : share >= 0.001f ? 1 : kSmallestSizeClass;
}

// The kind with the most points; in a tie the one whose name comes first.
PrimKind dominant_kind(const std::array<uint64_t, kPrimKindNames.size()>& points_by_kind) {
  size_t best = 0;
  for (size_t kind = 1; kind < points_by_kind.size(); ++kind) {
    if (std::pair(points_by_kind[kind], kPrimKindNames[best]) > std::pair(points_by_kind[best], kPrimKindNames[kind]))
      best = kind;
  }
  return static_cast<PrimKind>(best);
}

void sum_up(PrimSuper& super, const PrimDecomposition& scene) {
  Bounds box;
  DVec3 weighted_centroids{};
  std::array<uint64_t, kPrimKindNames.size()> points_by_kind{};
  std::optional<Vec3> first_normal;
  for (const uint32_t index : scene.components_of(super)) {
    const PrimComponent& member = scene.components[index];
    box.add(Bounds{member.bbox_min, member.bbox_max});
    super.points += member.points;
    super.area += member.area;
    weighted_centroids += DVec3(member.centroid) * static_cast<double>(member.points);
    points_by_kind[std::to_underlying(member.kind)] += member.points;
    if (member.plane && first_normal) {
      const float cosine = std::min(std::abs(glm::dot(*first_normal, member.plane->normal)), 1.0f);
      super.max_plane_angle = std::max(super.max_plane_angle, to_degrees(std::acos(cosine)));
    } else if (member.plane) {
      first_normal = member.plane->normal;
    }
  }
  super.bbox_min = box.min;
  super.bbox_max = box.max;
  super.centroid = weighted_centroids / std::max<double>(super.points, 1);
  super.kind = dominant_kind(points_by_kind);
}

}  // namespace

float PrimWorkingSet::spacing() const {
  return std::max(cell * std::sqrt(static_cast<float>(reps.size()) / point_rep.size()), 1e-4f);
}

uint64_t PrimWorkingSet::component_cap() const {
  constexpr uint64_t kRepsPerComponent = 400;
  constexpr uint64_t kMaxComponents = 24'000;
  return std::min(std::max(div_ceil(reps.size(), kRepsPerComponent), settings.nmax), kMaxComponents);
}

std::optional<PrimWorkingSet> build_prim_working_set(Positions points, Vec3 up, const PrimSettings& settings,
                                                     const Progress& progress) {
  PrimWorkingSet work{build_rep_grid(points, settings.voxel, settings.max_reps)};
  if (work.reps.empty() || progress.cancelled()) return std::nullopt;
  work.adjacency = rep_adjacency(work);
  work.point_rep = reps_of_points(work, points);
  work.rep_points = count_labels(work.point_rep, work.reps.size());
  work.settings = settings;
  work.up = normalize_or(up, kZUp);
  return work;
}

RepGeometry compute_rep_geometry(const PrimWorkingSet& work) {
  const auto surface = [](const PrincipalAxes& axes) {
    const float sum = axes.values[0] + axes.values[1] + axes.values[2];
    return RepGeometry::Fine{axes.normal(), sum > kTiny ? axes.values[0] / sum : 0};
  };
  const auto line = [](const PrincipalAxes& axes) {
    return RepGeometry::Coarse{axes.direction(), axes.values[2] > kTiny ? axes.linearity() : 0};
  };
  return {local_shapes<RepGeometry::Fine>(work.reps, std::max(2.5f * work.cell, 0.05f), surface),
          local_shapes<RepGeometry::Coarse>(work.reps, std::max(5 * work.cell, 0.1f), line)};
}

PrimComponent plane_or_cluster(const PrimWorkingSet& work, std::span<const uint32_t> members) {
  constexpr size_t kMinPlaneReps = 8;
  constexpr float kMaxRmsPerExtent = 0.15f;
  const auto fit = plane_fit(moments_of(work.reps, members));
  if (!fit) return {};
  const bool flat = fit->rms <= std::max(2 * work.settings.voxel, 0.06f) &&
                    fit->rms <= kMaxRmsPerExtent * std::max(fit->extent, 1e-6f);
  if (!flat || members.size() < kMinPlaneReps) return {.fit_rms = fit->rms};

  const float levelness = std::abs(glm::dot(fit->normal, work.up));
  const PrimKind kind = levelness >= 0.85f   ? PrimKind::HPlane
                        : levelness <= 0.25f ? PrimKind::VPlane
                                             : PrimKind::SPlane;
  return {.plane = PrimPlane{fit->normal, fit->offset}, .fit_rms = fit->rms, .kind = kind};
}

PrimDecomposition measure_components(PrimWorkingSet& work, TypedComponents typed) {
  PrimDecomposition scene;
  scene.min_radius = work.min_radius();
  scene.max_radius = work.settings.r_max;
  scene.component_cap = work.component_cap();
  scene.up = work.up;
  scene.coarsening = work.cell / std::max(work.settings.voxel, 1e-6f);
  static_cast<RepGrid&>(scene) = std::move(static_cast<RepGrid&>(work));
  scene.rep_points = std::move(work.rep_points);

  scene.components = std::move(typed.components);
  scene.rep_component = std::move(typed.rep_component);
  scene.component_label.assign(scene.components.size(), kNoIndex);
  IndexLists members = group_indices(scene.rep_component, scene.components.size());
  scene.component_reps = std::move(members.items);
  const auto measure_one = [&](size_t i) {
    scene.components[i].rep_start = members.offsets[i];
    scene.components[i].rep_end = members.offsets[i + 1];
    measure(scene.components[i], scene);
  };
  parallel_for(scene.components.size(), measure_one, kComponentsPerTask);
  return scene;
}

void set_supers(PrimDecomposition& decomposition, SetNumbers groups) {
  IndexLists members = groups.members();
  decomposition.component_super = std::move(groups.set_of);
  decomposition.super_components = std::move(members.items);
  for (size_t i = 0; i < groups.count; ++i) {
    sum_up(decomposition.supers.emplace_back(PrimSuper{members.offsets[i], members.offsets[i + 1]}), decomposition);
  }
}

}  // namespace qeb
