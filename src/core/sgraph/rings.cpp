#include "core/sgraph/rings.h"

#include <algorithm>

namespace qeb {
namespace {

IVec2 vector_of(PlanCorner corner) { return {corner.first, corner.second}; }

// Removes the edge from a corner that turns furthest left from `heading`, and returns where it leads.
PlanCorner take_edge(PlanEdges& edges, PlanCorner from, IVec2 heading) {
  std::vector<PlanCorner>& ends = edges.at(from);
  const auto chosen = std::ranges::max_element(ends, {}, [&](PlanCorner to) {
    const IVec2 step = vector_of(to) - vector_of(from);
    return heading.x * step.y - heading.y * step.x;
  });
  const PlanCorner to = *chosen;
  ends.erase(chosen);
  if (ends.empty()) edges.erase(from);
  return to;
}

}  // namespace

double ring_area(std::span<const Vec2> ring) {
  double twice = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const DVec2 from = ring[i];
    const DVec2 to = ring[(i + 1) % ring.size()];
    twice += from.x * to.y - to.x * from.y;
  }
  return twice / 2;
}

double ring_length(std::span<const Vec2> ring) {
  double length = 0;
  for (size_t i = 0; i < ring.size(); ++i) length += glm::distance(ring[i], ring[(i + 1) % ring.size()]);
  return length;
}

bool ring_contains(std::span<const Vec2> ring, Vec2 point) {
  bool inside = false;
  for (size_t i = 0, previous = ring.size() - 1; i < ring.size(); previous = i++) {
    const Vec2 a = ring[i];
    const Vec2 b = ring[previous];
    if ((point.y < a.y) != (point.y < b.y)) inside ^= point.x < a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x);
  }
  return inside;
}

std::vector<Ring> trace_rings(PlanEdges edges) {
  std::vector<std::pair<double, Ring>> traced;
  while (!edges.empty()) {
    const PlanCorner start = edges.begin()->first;
    Ring ring;
    IVec2 heading{};
    for (PlanCorner corner = start; ring.empty() || corner != start;) {
      ring.emplace_back(vector_of(corner));
      const PlanCorner next = take_edge(edges, corner, heading);
      heading = vector_of(next) - vector_of(corner);
      corner = next;
    }
    const double area = ring_area(ring);
    traced.emplace_back(area, std::move(ring));
  }
  std::ranges::stable_sort(traced, std::greater(), [](const auto& entry) { return entry.first; });
  std::vector<Ring> rings;
  rings.reserve(traced.size());
  for (auto& [area, ring] : traced) rings.push_back(std::move(ring));
  return rings;
}

Ring simplify_ring(const Ring& ring, float tolerance) {
  size_t far = 0;
  for (size_t i = 1; i < ring.size(); ++i) {
    if (length_squared(ring[i] - ring[0]) >= length_squared(ring[far] - ring[0])) far = i;
  }
  Ring closed = ring;
  closed.push_back(ring.front());
  Ring simple = simplify_polyline(std::span(closed).first(far + 1), tolerance);
  const Ring way_back = simplify_polyline(std::span(closed).subspan(far), tolerance);
  simple.insert(simple.end(), way_back.begin() + 1, way_back.end() - 1);
  return simple.size() > 2 ? simple : ring;
}

}  // namespace qeb
