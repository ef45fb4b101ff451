#include "render/points/point_colours.h"

#include "base/parallel.h"

namespace qeb {
namespace {

constexpr Vec3 kOutOfView{1e18f};

PackedPoint with_colour(PackedPoint point, std::optional<Rgb8> colour) {
  if (!colour) return {kOutOfView, point.color};
  return {point.pos, pack_color(*colour, alpha_of(point.color))};
}

}  // namespace

LargeVector<PackedPoint> coloured_points(Points points, uint32_t first, uint32_t count,
                                         const PointColourFn& colour_of) {
  const Points source = points.subspan(first, count);
  if (!colour_of) return {source.begin(), source.end()};
  LargeVector<PackedPoint> coloured(count);
  parallel_for(count, [&](size_t i) { coloured[i] = with_colour(source[i], colour_of(first + i)); });
  return coloured;
}

}  // namespace qeb
