#include "core/grid/raster.h"

#include <algorithm>

namespace qeb {
namespace {

// The interior point furthest from the chord between the ends, and its distance.
std::pair<size_t, float> furthest_from_chord(std::span<const Vec2> points) {
  constexpr float kClosedLoopLength = 1e-9f;
  const Vec2 chord = points.back() - points.front();
  const float length = glm::length(chord);
  std::pair<size_t, float> furthest{0, 0};
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    const Vec2 offset = points[i] - points.front();
    const float distance =
        length < kClosedLoopLength ? glm::length(offset) : std::abs(offset.x * chord.y - offset.y * chord.x) / length;
    if (distance > furthest.second) furthest = {i, distance};
  }
  return furthest;
}

}  // namespace

RasterComponents label_raster_components(size_t width, size_t height, std::span<const uint8_t> occupancy) {
  QEB_CHECK(occupancy.size() == width * height);
  RasterComponents components{.labels = std::vector<int32_t>(occupancy.size(), -1)};
  std::vector<size_t> stack;
  const auto claim = [&](size_t index) {
    if (!occupancy[index] || components.labels[index] >= 0) return;
    components.labels[index] = static_cast<int32_t>(components.count);
    stack.push_back(index);
  };

  for (size_t seed = 0; seed < occupancy.size(); ++seed) {
    claim(seed);
    if (stack.empty()) continue;
    while (!stack.empty()) {
      const size_t index = stack.back();
      stack.pop_back();
      if (index % width > 0) claim(index - 1);
      if (index % width + 1 < width) claim(index + 1);
      if (index >= width) claim(index - width);
      if (index + width < occupancy.size()) claim(index + width);
    }
    ++components.count;
  }
  return components;
}

std::vector<float> distance_transform(size_t width, size_t height, float cell, std::span<const uint8_t> occupancy) {
  QEB_CHECK(occupancy.size() == width * height);
  constexpr float kUnreached = std::numeric_limits<float>::max();
  const float diagonal = 1.4142135f * cell;

  std::vector<float> distances(occupancy.size());
  std::ranges::transform(occupancy, distances.begin(), [](uint8_t occupied) { return occupied ? 0 : kUnreached; });
  const auto relax = [&](size_t index, size_t neighbour, float step) {
    if (distances[neighbour] < kUnreached) distances[index] = std::min(distances[index], distances[neighbour] + step);
  };

  // The backward pass is the forward pass over the raster turned by half a turn.
  for (int pass = 0; pass < 2; ++pass, std::ranges::reverse(distances)) {
    for (size_t y = 0, index = 0; y < height; ++y) {
      for (size_t x = 0; x < width; ++x, ++index) {
        if (x > 0) relax(index, index - 1, cell);
        if (y == 0) continue;
        relax(index, index - width, cell);
        if (x > 0) relax(index, index - width - 1, diagonal);
        if (x + 1 < width) relax(index, index - width + 1, diagonal);
      }
    }
  }
  return distances;
}

std::vector<Vec2> simplify_polyline(std::span<const Vec2> points, float tolerance) {
  if (points.size() <= 2) return {points.begin(), points.end()};
  std::vector<Vec2> kept = {points.front()};
  for (std::vector pending = {points}; !pending.empty();) {
    const std::span<const Vec2> run = pending.back();
    pending.pop_back();
    if (const auto [corner, distance] = furthest_from_chord(run); corner > 0 && distance > tolerance) {
      pending.push_back(run.subspan(corner));
      pending.push_back(run.first(corner + 1));
    } else {
      kept.push_back(run.back());
    }
  }
  return kept;
}

}  // namespace qeb
