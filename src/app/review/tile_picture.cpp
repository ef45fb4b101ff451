#include "app/review/tile_picture.h"

#include "app/review/review_grid.h"
#include "core/store/point.h"

namespace qeb {
namespace {

constexpr size_t kTileDots = 600;
constexpr float kViewElevation = 0.55f;

// A wall is seen from this far off its normal, so that it shows as a surface and still has depth.
constexpr float kViewOffset = 0.6f;

// The horizontal direction towards the eye.
Vec3 facing_direction(const PrimDecomposition& decomposition, const PrimSuper& super) {
  const Vec3 up = decomposition.up;
  Vec3 facing = -ground_axes(decomposition).second;
  const auto members = decomposition.components_of(super);
  if (super.kind == PrimKind::VPlane && !members.empty() && decomposition.components[members.front()].plane) {
    const Vec3 normal = decomposition.components[members.front()].plane->normal;
    facing = normalize_or(normal - up * glm::dot(normal, up), facing);
  }
  return facing * std::cos(kViewOffset) + glm::cross(up, facing) * std::sin(kViewOffset);
}

template <class Visit>
void for_each_rep_run(const PrimDecomposition& decomposition, std::span<const uint32_t> ids, Visit visit) {
  for (const uint32_t id : ids) {
    for (const uint32_t member : decomposition.components_of(decomposition.supers[id])) {
      visit(decomposition.reps_of(decomposition.components[member]));
    }
  }
}

}  // namespace

std::vector<Vec3> sample_components(const PrimDecomposition& decomposition, std::span<const uint32_t> ids,
                                    size_t limit) {
  size_t total = 0;
  for_each_rep_run(decomposition, ids, [&](auto reps) { total += reps.size(); });
  const size_t step = std::max<size_t>(div_ceil(total, limit), 1);

  std::vector<Vec3> sample;
  size_t next = 0;
  for_each_rep_run(decomposition, ids, [&](auto reps) {
    for (; next < reps.size(); next += step) sample.push_back(decomposition.reps[reps[next]]);
    next -= reps.size();
  });
  return sample;
}

TilePicture picture_of_component(const PrimDecomposition& decomposition, uint32_t id) {
  const PrimSuper& super = decomposition.supers[id];
  const Vec3 facing = facing_direction(decomposition, super);
  const Vec3 towards_eye = facing * std::cos(kViewElevation) + decomposition.up * std::sin(kViewElevation);
  const Vec3 right = glm::cross(decomposition.up, facing);
  const Vec3 down = glm::cross(right, towards_eye);

  TilePicture picture{.dots = sample_components(decomposition, std::span(&id, 1), kTileDots)};
  if (picture.dots.empty()) return picture;
  for (Vec3& dot : picture.dots) dot = {glm::dot(dot, right), glm::dot(dot, down), glm::dot(dot, towards_eye)};
  const Bounds bounds = bounds_of(picture.dots);
  for (Vec3& dot : picture.dots) dot = (dot - bounds.min) / Vec3(1, 1, std::max(bounds.size().z, 1e-6f));
  std::ranges::sort(picture.dots, total_less, [](Vec3 dot) { return dot.z; });
  picture.size = bounds.size();
  picture.dot_size = std::max(std::sqrt(super.area / static_cast<float>(picture.dots.size())), decomposition.cell);
  return picture;
}

}  // namespace qeb
