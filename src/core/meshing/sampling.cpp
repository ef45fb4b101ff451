#include "core/meshing/sampling.h"

#include <glm/gtc/quaternion.hpp>

#include <numeric>

#include "base/colour.h"
#include "base/parallel.h"
#include "core/data/mesh_geometry.h"
#include "core/grid/quantile.h"
#include "core/segment/normals.h"

namespace qeb {
namespace {

// Fainter splats are haze.
constexpr float kMinSurfaceOpacity = 0.3f;

// How far a disc reaches, in standard deviations.
constexpr float kDiscReach = 1.5f;

// Where each element's samples start when `target` are shared out by weight; the last entry is their number.
std::vector<uint64_t> share_out(std::span<const float> weights, uint64_t target) {
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  std::vector<uint64_t> starts(weights.size() + 1);
  double running = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    running += weights[i];
    starts[i + 1] = saturate_cast<uint64_t>(running / total * target + 0.5);
  }
  return starts;
}

// Calls `visit(element, sample)` for every sample, from many threads.
template <class Visit>
void for_each_sample(std::span<const uint64_t> starts, Visit&& visit) {
  parallel_chunks(starts.back(), kDefaultChunkSize, [&](Chunk chunk) {
    size_t element = std::ranges::upper_bound(starts, chunk.begin) - starts.begin() - 1;
    for (size_t sample = chunk.begin; sample < chunk.end; ++sample) {
      while (starts[element + 1] <= sample) ++element;
      visit(element, sample);
    }
  });
}

float finite_or_zero(float value) { return std::isfinite(value) ? value : 0; }

// Barycentric weights from the R2 sequence, whose every run covers a triangle more evenly than random numbers do.
Vec3 corner_weights(uint64_t sample) {
  constexpr DVec2 kSteps{0.7548776662466927, 0.5698402909980532};
  Vec2 square = glm::fract(0.5 + kSteps * static_cast<double>(sample));
  if (square.x + square.y > 1) square = 1.0f - square;
  return {1 - square.x - square.y, square};
}

// The axes of a splat, longest first.
std::array<int, 3> axes_by_length(Vec3 scales) {
  std::array axes{0, 1, 2};
  std::ranges::sort(axes, std::greater{}, [&](int axis) { return total_order_key(scales[axis]); });
  return axes;
}

float disc_radius(Vec3 scales) {
  const auto axes = axes_by_length(scales);
  return finite_or_zero(std::sqrt(scales[axes[0]] * scales[axes[1]]));
}

bool is_surface(const SplatSet& splats, size_t i) {
  return splats.opacities[i] >= kMinSurfaceOpacity && is_finite(splats.positions[i]);
}

struct Disc {
  Vec3 major;
  Vec3 minor;
  std::optional<Vec3> normal;  // None for a splat too round to have one.
};

Disc disc_of(const SplatSet& splats, size_t i) {
  constexpr float kMaxThickness = 0.5f;
  const Vec3 scales = splats.scales[i];
  const Vec4 rotation = splats.rotations[i];
  if (!is_finite(scales) || !is_finite(rotation)) return {};
  const Mat3 frame = glm::mat3_cast(glm::normalize(Quat(rotation.w, rotation.x, rotation.y, rotation.z)));
  const auto [major, minor, thin] = axes_by_length(scales);
  const bool is_flat = scales[thin] < kMaxThickness * scales[minor];
  return {frame[major] * scales[major], frame[minor] * scales[minor],
          is_flat ? std::optional(frame[thin]) : std::nullopt};
}

// Vogel's sunflower spiral, which starts at the centre.
Vec3 spiral_offset(const Disc& disc, uint64_t seed, uint64_t count) {
  constexpr double kGoldenTurn = 0.3819660112501051;
  const float radius = kDiscReach * std::sqrt(static_cast<float>(seed) / count);
  const float angle = kTau * static_cast<float>(glm::fract(seed * kGoldenTurn));
  return radius * (disc.major * std::cos(angle) + disc.minor * std::sin(angle));
}

// Disc areas, capped so that a few huge background splats do not take every sample.
std::vector<float> capped_disc_areas(const SplatSet& splats) {
  auto areas = parallel_map(splats.count, [&](size_t i) {
    const float radius = kDiscReach * disc_radius(splats.scales[i]);
    return is_finite(splats.positions[i]) ? finite_or_zero(kPi * radius * radius) : 0;
  });
  const float cap = quantile_of_copy(areas, 0.95f);
  for (float& area : areas) area = std::min(area, cap);
  return areas;
}

// Adds to `starts` one more sample for each splat that `wanted` names.
template <class Wanted>
void add_centre_samples(std::vector<uint64_t>& starts, Wanted&& wanted) {
  uint64_t added = 0;
  for (size_t i = 0; i + 1 < starts.size(); ++i) starts[i + 1] += added += wanted(i);
}

OrientedSamples sample_discs(const SplatSet& splats, std::span<const uint64_t> starts) {
  OrientedSamples samples{.positions = std::vector<Vec3>(starts.back()),
                          .colours = std::vector<Rgb8>(starts.back()),
                          .origin = splats.origin};
  const auto discs = parallel_map(splats.count, [&](size_t i) { return disc_of(splats, i); });
  for_each_sample(starts, [&](size_t splat, size_t sample) {
    const Vec3 offset = spiral_offset(discs[splat], sample - starts[splat], starts[splat + 1] - starts[splat]);
    samples.positions[sample] = splats.positions[splat] + offset;
    samples.colours[sample] = truncate_to_rgb8(splats.colors[splat] * 255.0f + 0.5f);
  });
  return samples;
}

// A disc has no front, so it faces the way its surroundings do.
std::vector<Vec3> splat_normals(const SplatSet& splats) {
  constexpr size_t kNormalReps = 200'000;
  std::vector<Vec3> normals = estimate_normals(splats.positions, kNormalReps);
  parallel_for(splats.count, [&](size_t i) {
    if (const auto own = disc_of(splats, i).normal) normals[i] = glm::dot(*own, normals[i]) < 0 ? -*own : *own;
  });
  return normals;
}

}  // namespace

PointCloud sample_mesh_points(const MeshData& mesh, uint64_t target) {
  const auto starts = share_out(triangle_areas(mesh), target);
  PointCloud cloud{.has_colours = mesh.has_colours};
  cloud.origin = mesh.origin;
  cloud.points.resize(starts.back());
  for_each_sample(starts, [&](size_t triangle, size_t sample) {
    const Vec3 weights = corner_weights(sample);
    DVec3 position{};
    Vec3 colour(0.5f);
    for (int corner = 0; corner < 3; ++corner) {
      const uint32_t vertex = mesh.indices[3 * triangle + corner];
      position += DVec3(mesh.positions[vertex]) * double{weights[corner]};
      colour += Vec3(mesh.colors[vertex]) * weights[corner];
    }
    cloud.points[sample] = {Vec3(position), pack_color(truncate_to_rgb8(colour))};
  });
  cloud.set_bounds(bounds_of(cloud.points));
  return cloud;
}

OrientedSamples splats_to_points(const SplatSet& splats, uint64_t target) {
  std::vector<float> weights = capped_disc_areas(splats);
  for (size_t i = 0; i < splats.count; ++i) weights[i] *= std::clamp(finite_or_zero(splats.opacities[i]), 0.0f, 1.0f);
  auto starts = share_out(weights, saturating_sub(target, splats.count));
  add_centre_samples(starts, [&](size_t i) { return is_finite(splats.positions[i]); });

  OrientedSamples samples = sample_discs(splats, starts);
  const std::vector<Vec3> normals = splat_normals(splats);
  samples.normals.resize(samples.positions.size());
  for_each_sample(starts, [&](size_t splat, size_t sample) { samples.normals[sample] = normals[splat]; });
  return samples;
}

std::optional<float> typical_splat_scale(const SplatSet& splats) {
  std::vector<float> radii;
  for (size_t i = 0; i < splats.count; ++i) {
    if (const float radius = disc_radius(splats.scales[i]); radius > 0 && is_surface(splats, i))
      radii.push_back(radius);
  }
  return radii.empty() ? std::nullopt : std::optional(quantile(radii, 0.5f));
}

OrientedSamples sample_opaque_splats(const SplatSet& splats, float spacing) {
  constexpr uint64_t kMaxExtraSamples = 4'000'000;
  std::vector<float> areas = capped_disc_areas(splats);
  for (size_t i = 0; i < splats.count; ++i) areas[i] *= is_surface(splats, i);
  const double wanted = std::accumulate(areas.begin(), areas.end(), 0.0) / spacing / spacing;
  auto starts = share_out(areas, std::min(saturate_cast<uint64_t>(wanted), kMaxExtraSamples));
  add_centre_samples(starts, [&](size_t i) { return is_surface(splats, i); });
  return sample_discs(splats, starts);
}

}  // namespace qeb
