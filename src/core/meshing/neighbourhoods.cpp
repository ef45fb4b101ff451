#include "core/meshing/neighbourhoods.h"

#include "base/radix_sort.h"
#include "core/grid/principal_axes.h"
#include "core/grid/quantile.h"
#include "core/grid/union_find.h"

namespace qeb {
namespace {

Vec3 fit_normal(std::span<const Vec3> points, Vec3 centre, const Neighbourhood& neighbourhood) {
  if (!(neighbourhood.radius > 0)) return {0, 0, 1};
  Moments moments;
  moments.add(DVec3{});
  for (const uint32_t other : neighbourhood.nearest) moments.add((points[other] - centre) / neighbourhood.radius);
  return principal_axes(moments.covariance()).normal();
}

// How the normal at the far end of `step` agrees with `from`, between -1 and 1. Mirroring it across the step carries
// signs around creases and between the two sides of a thin part (Xie et al., 2003).
float agreement(Vec3 from, Vec3 to, Vec3 step) {
  const Vec3 direction = normalize_or(step, Vec3{});
  return glm::dot(from, glm::reflect(to, direction));
}

struct Link {
  uint32_t from;
  uint32_t to;
  uint16_t doubt;
  bool opposed;
};

constexpr uint16_t kMaxDoubt = 2047;

std::vector<Link> links_by_doubt(std::span<const Vec3> points, std::span<const Vec3> normals,
                                 std::span<const Neighbourhood> neighbourhoods) {
  constexpr size_t kLinksPerPoint = 10;
  auto links = parallel_map(points.size() * kLinksPerPoint, [&](size_t i) {
    const auto from = static_cast<uint32_t>(i / kLinksPerPoint);
    const uint32_t to = neighbourhoods[from].nearest[i % kLinksPerPoint];
    const Vec3 step = points[to] - points[from];
    const float mirrored = agreement(normals[from], normals[to], step);
    // Where mirroring changes the verdict, the step may as well be noise across a single sheet.
    const float certainty = mirrored * glm::dot(normals[from], normals[to]);
    const auto doubt = saturate_cast<uint16_t>(std::sqrt((1 - certainty) / 2) * kMaxDoubt);
    return Link{from, to, std::min(doubt, kMaxDoubt), mirrored < 0};
  });
  radix_sort(links, kMaxDoubt, [](const Link& link) { return link.doubt; });
  return links;
}

// Kruskal's spanning forest over the surest links (Hoppe et al., 1992). Element 2i is point i as fitted and 2i + 1 the
// same point flipped, so each surface ends as two sets, its two sides.
UnionFind join_sides(size_t point_count, std::span<const Link> links) {
  UnionFind sides = union_find_new(2 * point_count);
  for (const Link& link : links) {
    if (sides.find_root(2 * link.from) / 2 == sides.find_root(2 * link.to) / 2) continue;
    sides.union_sets(2 * link.from, 2 * link.to + link.opposed);
    sides.union_sets(2 * link.from + 1, 2 * link.to + !link.opposed);
  }
  return sides;
}

// The outer side is the one that faces away from a viewpoint below the scene. For a closed surface that holds wherever
// the viewpoint is, and an open one comes to face upward.
void turn_to_outer_sides(std::span<const Vec3> points, std::span<Vec3> normals, UnionFind sides,
                         std::span<const Neighbourhood> neighbourhoods) {
  const Bounds bounds = bounds_of(points);
  const Vec3 below(Vec2(bounds.centre()), bounds.min.z);
  std::vector<double> outwardness(2 * points.size());
  for (uint32_t i = 0; i < points.size(); ++i) {
    const double area = std::pow(neighbourhoods[i].spacing(), 2);
    const double height = glm::dot(normals[i], points[i] - below) + normals[i].z * neighbourhoods[i].radius;
    outwardness[sides.find_root(2 * i)] += area * height;
    outwardness[sides.find_root(2 * i + 1)] -= area * height;
  }
  for (uint32_t i = 0; i < points.size(); ++i) {
    const uint32_t side = sides.find_root(2 * i);
    if (outwardness[side] == 0 ? side % 2 == 1 : outwardness[side] < 0) normals[i] = -normals[i];
  }
}

}  // namespace

std::vector<Neighbourhood> find_neighbourhoods(std::span<const Vec3> points) {
  const BucketGrid grid(points);
  std::vector<Neighbourhood> neighbourhoods(points.size());
  grid.for_each_neighbourhood(Neighbourhood::kSize, [&](uint32_t point, std::span<const Neighbour> nearest) {
    if (nearest.size() < Neighbourhood::kSize) return;
    for (size_t k = 0; k < nearest.size(); ++k) neighbourhoods[point].nearest[k] = grid.point_index(nearest[k].slot);
    neighbourhoods[point].radius = std::sqrt(nearest.back().distance_squared);
  });
  return neighbourhoods;
}

float typical_spacing(std::span<const Neighbourhood> neighbourhoods) {
  std::vector<float> spacings;
  for (const Neighbourhood& neighbourhood : neighbourhoods) {
    if (neighbourhood.radius > 0) spacings.push_back(neighbourhood.spacing());
  }
  return quantile(spacings, 0.5f);
}

std::vector<Vec3> fit_oriented_normals(std::span<const Vec3> points, std::span<const Neighbourhood> neighbourhoods) {
  auto normals =
      parallel_map(points.size(), [&](size_t i) { return fit_normal(points, points[i], neighbourhoods[i]); });
  UnionFind sides = join_sides(points.size(), links_by_doubt(points, normals, neighbourhoods));
  turn_to_outer_sides(points, normals, std::move(sides), neighbourhoods);
  return normals;
}

bool normals_are_coherent(std::span<const Vec3> normals, std::span<const Neighbourhood> neighbourhoods) {
  constexpr double kMaxOpposedShare = 0.01;
  size_t opposed = 0;
  for (size_t i = 0; i < normals.size(); ++i) {
    for (const uint32_t other : neighbourhoods[i].nearest) opposed += !(glm::dot(normals[i], normals[other]) > -0.5f);
  }
  return opposed <= kMaxOpposedShare * normals.size() * Neighbourhood::kSize;
}

}  // namespace qeb
