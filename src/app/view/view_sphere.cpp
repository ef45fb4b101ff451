#include "app/view/view_sphere.h"

#include <algorithm>
#include <span>

namespace qeb {
namespace {

template <class Measure>
float nth_smallest(std::span<Vec3> sample, size_t rank, Measure measure) {
  std::ranges::nth_element(sample, sample.begin() + static_cast<ptrdiff_t>(rank), total_less, measure);
  return measure(sample[rank]);
}

}  // namespace

ViewSphere sphere_around(const Bounds& bounds, float min_radius) {
  const Vec3 centre = is_finite(bounds.centre()) ? bounds.centre() : Vec3(0);
  return {centre, bounds.empty() ? min_radius : std::fmax(bounds.diagonal() / 2, min_radius)};
}

ViewSphere robust_view_sphere(std::vector<Vec3> sample, ViewSphere fallback) {
  std::erase_if(sample, [](Vec3 position) { return !is_finite(position); });
  if (sample.empty()) return fallback;
  Vec3 centre;
  for (int axis = 0; axis < 3; ++axis) {
    centre[axis] = nth_smallest(sample, sample.size() / 2, [axis](Vec3 position) { return position[axis]; });
  }
  const float radius = nth_smallest(sample, sample.size() * 98 / 100,
                                    [centre](Vec3 position) { return glm::distance(position, centre); });
  return {centre, std::max(radius, kMinFramedRadius)};
}

}  // namespace qeb
