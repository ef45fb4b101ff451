#include "core/analyze/splat_merge.h"

namespace qeb {
namespace {

using Captures = std::span<const std::reference_wrapper<const SplatSet>>;

template <class T>
void append(std::vector<T>& list, const std::vector<T>& more) {
  list.insert(list.end(), more.begin(), more.end());
}

bool share_harmonics(Captures sets) {
  const uint64_t degree = sets.front().get().sh_degree;
  const uint64_t per_splat = ((degree + 1) * (degree + 1) - 1) * 3;
  return std::ranges::all_of(
      sets, [&](const SplatSet& set) { return set.sh_degree == degree && set.sh.size() == set.count * per_splat; });
}

SplatMergeOutput concatenate(Captures sets, bool keep_harmonics) {
  SplatMergeOutput output{.scene_count = sets.size()};
  SplatSet& merged = output.merged;
  merged.origin = sets.front().get().origin;
  for (const SplatSet& set : sets) {
    const DVec3 shift = set.origin - merged.origin;
    for (const Vec3 position : set.positions) merged.positions.emplace_back(DVec3(position) + shift);
    append(merged.scales, set.scales);
    append(merged.rotations, set.rotations);
    append(merged.opacities, set.opacities);
    append(merged.colors, set.colors);
    if (keep_harmonics) {
      append(merged.sh, set.sh);
      merged.sh_degree = set.sh_degree;
    }
    output.sh_dropped |= !keep_harmonics && set.sh_degree > 0;
  }
  merged.count = merged.positions.size();
  merged.set_bounds(bounds_of(merged.positions));
  return output;
}

// The scales lie along a splat's own axes, so they turn with its quaternion.
void move_splats(SplatSet& splats, size_t first, const RigidTransform& transform) {
  for (size_t i = first; i < splats.count; ++i) {
    splats.positions[i] = transform.apply(splats.positions[i]);
    const Vec4 was = splats.rotations[i];
    const Quat turned = glm::normalize(transform.rotation * Quat(was.w, was.x, was.y, was.z));
    splats.rotations[i] = {turned.x, turned.y, turned.z, turned.w};
  }
  splats.set_bounds(bounds_of(splats.positions));
}

}  // namespace

std::optional<SplatMergeOutput> merge_splat_sets(std::vector<std::reference_wrapper<const SplatSet>> sets) {
  std::erase_if(sets, [](const SplatSet& set) { return set.count == 0; });
  if (sets.empty()) return std::nullopt;
  return concatenate(sets, share_harmonics(sets));
}

std::optional<SplatMergeOutput> align_and_merge_splats(const SplatSet& first, const SplatSet& second,
                                                       const SplatMergeSettings& settings) {
  if (first.count == 0 || second.count == 0) return merge_splat_sets({first, second});
  SplatMergeOutput output = concatenate(std::array{std::cref(first), std::cref(second)}, false);
  const auto second_centres = std::span(output.merged.positions).subspan(first.count);
  Progress unwatched;
  output.registration = register_points(second_centres, first.positions, {}, settings, unwatched);
  move_splats(output.merged, first.count, output.registration.value());
  return output;
}

}  // namespace qeb
